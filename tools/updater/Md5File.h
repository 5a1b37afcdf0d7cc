#pragma once
#include <string>

// The MD5 digest of a file as 32 lower-case hexadecimal digits; empty when the
// file cannot be read.
std::string Md5File(const char* path);
