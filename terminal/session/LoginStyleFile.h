#pragma once
// The docking-layout file of the style chosen at login: "style.dat" for the
// default style "默认风格", else "style\<name>.dat" (the file layer reads the
// backslash as a separator).
#include <string>

std::string LoginStyleFile(const char* styleName);
