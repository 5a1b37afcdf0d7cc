/*
 * Fills the fixed face buffer and compares fonts field by field.
 */
#include "LogFont.h"

#include <cstring>

void LogFont::SetFaceName(const char* face) {
  // With the whole buffer zeroed and at most 31 bytes copied, byte 31 stays the terminator; a null
  // face leaves an empty name.
  std::memset(faceName, 0, sizeof(faceName));
  if (face != nullptr) std::strncpy(faceName, face, sizeof(faceName) - 1);
}

bool LogFont::operator==(const LogFont& other) const {
  return height == other.height && weight == other.weight && italic == other.italic && underline == other.underline &&
         strikeOut == other.strikeOut && charSet == other.charSet && std::strcmp(faceName, other.faceName) == 0;
}
