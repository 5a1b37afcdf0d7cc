#pragma once
// The update description product.ini (and the downloaded product.ini.tmp) as
// the terminal reads it: UTF-8 on the disk, a byte-order mark allowed, taken
// in as GBK text; the version of section "files", the update notes of section
// "updateinfo" and the skip flag of a last section "couldignore".
#include <string>

namespace ProductDescription {

// The file's text as GBK; false (and an empty text) when it cannot be read or
// holds more than a description may (HttpDownloader::kDescriptionLimit).
bool ReadText(const char* path, std::string& text);
// Section "files" key "version" of the text: at most 255 characters, empty when missing.
std::string VersionOf(const std::string& text);
// The file's version; empty when the file or the key is missing.
std::string ReadVersion(const char* path);
// The notes the text offers; notes when the text names none the way the
// server writes them.
std::string UpdateInfoOf(const std::string& text, const std::string& notes);
// True when the text holds a section "couldignore".
bool HasCouldIgnore(const std::string& text);
// The skip flag: "1" unless the last section is "couldignore", then its body.
std::string CouldIgnoreOf(const std::string& text);

}  // namespace ProductDescription
