#pragma once
// The program's one text conversion: GBK bytes (every text inside the
// system) to QString for display, what a user types back to GBK, and UTF-8
// files (the update server's descriptions) into GBK.
#include <QString>
#include <string>

// Bytes that are not GBK show as U+FFFD.
QString FromGbk(const char* text);
QString FromGbk(const char* text, size_t length);
QString FromGbk(const std::string& text);
// A GBK path as Qt opens it: Qt hands file names to the system as UTF-8, and
// "\" separates folders as "/" does, as in the base library's file layer
// (OsFiles.h), so both name the same file.
QString FromGbkPath(const char* path);
QString FromGbkPath(const std::string& path);
// Characters GBK lacks become '?'.
std::string ToGbk(const QString& text);
// The same, and *lost (when given) tells whether any character became '?'
// that way: a file name must not be used then, it names another file.
std::string ToGbk(const QString& text, bool* lost);
// UTF-8 bytes as GBK: invalid bytes and characters GBK lacks become '?'.
std::string Utf8ToGbk(const char* text, size_t length);
std::string Utf8ToGbk(const std::string& text);
