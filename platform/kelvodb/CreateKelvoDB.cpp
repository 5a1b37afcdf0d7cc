// The one symbol libkelvodb.so exports; everything else is reached through the
// object it returns.
#include <new>

#include "KelvoDB.h"
#include "SqliteDB.h"

extern "C" __attribute__((visibility("default"))) KelvoDB* CreateKelvoDB() { return new (std::nothrow) SqliteDB(); }
