#pragma once
// One key of an INI file read or written by the rules of the Windows profile
// functions, which existing installations' files were written for: section
// and key names match without regard to ASCII case, the first section and the
// first key of a name win, names and values are trimmed, one pair of matching
// enclosing quotes (" or ') is removed, and nothing after '=' is a comment (so
// "addr=http://h:8080/p" reads whole). Lines end in LF or CR LF. Bytes are
// kept as they are (GBK). Files are reached through the base library's file
// layer.
#include <string>

class PrivateProfile {
 public:
  // The value of section/key, else defaultText (null: ""), copied into out:
  // at most size - 1 bytes and a terminating NUL. The bytes copied; 0 and
  // nothing written when out is null or size is not positive. A missing file,
  // section or key gives the default.
  static int GetString(const char* section, const char* key, const char* defaultText, char* out, int size,
                       const char* file);
  // The same over the text of a file already read.
  static int GetStringFromText(const char* section, const char* key, const char* defaultText, char* out, int size,
                               const std::string& text);

  // Sets section/key to value, replacing the key's first line or adding the
  // key at the end of the section's first occurrence (or a new section at the
  // end of the file); a null value removes the key's first line. Other lines
  // stay byte for byte; new lines end as the file's first line does (CR LF in
  // a new file). The file is replaced whole, so a failed write leaves it as it
  // was. False on failure or without section or key.
  static bool WriteString(const char* section, const char* key, const char* value, const char* file);
};
