#pragma once
// An XML file's text as the XML library's parser is to be given it.
#include <cstddef>
#include <string>

// NUL bytes after the text. The parser steps over a multi-byte character by
// its lead byte's length without looking at the bytes it passes, so a file
// that ends in a lead byte would make it read past a single NUL.
inline constexpr size_t kXmlTextPadding = 8;

// The file's bytes with CR LF and lone CR made LF, as the XML library does
// when it reads a file itself, followed by kXmlTextPadding NUL bytes: parse
// text.c_str(). False when the file cannot be read.
bool ReadXmlText(const char* path, std::string& text);
