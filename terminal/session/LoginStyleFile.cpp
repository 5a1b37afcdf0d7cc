/*
 * Maps a login style name to its layout path; null counts as default.
 */
#include "LoginStyleFile.h"

#include <cstring>

#include "CLoginDlg.h"

std::string LoginStyleFile(const char* styleName) {
  if (styleName == nullptr || std::strcmp(styleName, CLoginDlg::kDefaultStyle) == 0) return "style.dat";
  return std::string("style\\") + styleName + ".dat";
}
