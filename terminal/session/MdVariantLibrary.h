#pragma once
// The variant of the CTP market-data interface: a library the installation may
// carry beside the program, libKVThostMDClientApi.so, exporting
//   extern "C" CThostFtdcMdApi* CreateFtdcMdApi(const char* flowPath, bool udp);
// Only the installation folder is looked in, never the current folder.
#include "CThostFtdcMdApi.h"

class Kelvo_Log;

inline constexpr const char* MdVariantLibraryName = "libKVThostMDClientApi.so";

// Whether the installation folder holds the variant.
bool HasMdVariantLibrary();
// The variant's interface object. A variant that cannot be loaded or lacks the
// export ends the program with exit code -1, after a level-1 line with the
// loader's error. The library stays loaded for the rest of the run.
CThostFtdcMdApi* CreateVariantMdApi(Kelvo_Log* log, const char* flowPath);
