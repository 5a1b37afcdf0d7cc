#pragma once
// A file read or replaced as a whole, through the base library's file layer.
#include <string>

// The file's bytes. False, with bytes empty, when the file is missing, cannot
// be opened or reads short of its size.
bool ReadWholeFile(const char* path, std::string& bytes);

// Writes bytes to a new file beside path and renames it over path, so a
// failed write or rename leaves the old file as it was (and no new file).
// 0 when replaced, -1 on failure.
int ReplaceWholeFile(const char* path, const std::string& bytes);
