#pragma once
// The docking-layout file of a style chosen at login: "style.dat" for the
// default style "默认风格", else "style\<name>.dat" (the file layer reads the
// backslash as a separator).
#include <cstring>
#include <string>

inline std::string LoginStyleFile(const char* styleName) {
  if (!styleName || std::strcmp(styleName, "默认风格") == 0) return "style.dat";
  return std::string("style\\") + styleName + ".dat";
}
