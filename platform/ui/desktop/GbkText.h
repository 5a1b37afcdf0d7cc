#pragma once
// The program's one text conversion: GBK bytes (every text inside the
// system) to QString for display, and what a user types back to GBK.
#include <QString>
#include <string>

// Bytes that are not GBK show as U+FFFD.
QString FromGbk(const char* text);
QString FromGbk(const char* text, size_t length);
QString FromGbk(const std::string& text);
// Characters GBK lacks become '?'.
std::string ToGbk(const QString& text);
