/*
 * Loads a file through ReadWholeFile and rewrites its line ends in one pass before adding the
 * padding.
 */
#include "XmlText.h"

#include "WholeFile.h"

bool ReadXmlText(const char* path, std::string& text) {
  std::string bytes;
  text.clear();
  if (!ReadWholeFile(path, bytes)) return false;
  text.reserve(bytes.size() + kXmlTextPadding);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r') {
      text += bytes[i];
    } else {
      text += '\n';
      // CR LF gives one LF, CR CR gives two.
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    }
  }
  text.append(kXmlTextPadding, '\0');
  return true;
}
