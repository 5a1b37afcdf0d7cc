#include "ProductDescription.h"

#include <cstring>

#include "GbkText.h"
#include "Kelvo_StringArray.h"
#include "PrivateProfile.h"
#include "WholeFile.h"

namespace ProductDescription {

namespace {

bool Holds(const char* text, const char* part) { return text != nullptr && std::strstr(text, part) != nullptr; }

}  // namespace

bool ReadText(const char* path, std::string& text) {
  text.clear();
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  size_t start = 0;
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
  text = Utf8ToGbk(bytes.data() + start, bytes.size() - start);
  return true;
}

std::string VersionOf(const std::string& text) {
  char version[256];
  PrivateProfile::GetStringFromText("files", "version", "", version, sizeof(version), text);
  return version;
}

std::string ReadVersion(const char* path) {
  std::string text;
  ReadText(path, text);
  return VersionOf(text);
}

// The server's files put the notes in the body of "updateinfo", which is the
// last section or the one before "couldignore"; the pieces between brackets
// find that body without an INI parser, as the server expects.
std::string UpdateInfoOf(const std::string& text, const std::string& notes) {
  Kelvo_StringArray pieces;
  if (HasCouldIgnore(text)) {
    pieces.Split(text.c_str(), ']');
    Kelvo_String* beforeLast = pieces.GetAt(pieces.GetSize() - 2);
    if (beforeLast == nullptr) return notes;
    Kelvo_StringArray parts;
    parts.Split(beforeLast->c_str(), '[');
    Kelvo_String* body = parts.GetAt(0);
    if (body == nullptr || Holds(body->c_str(), "updateinfo")) return notes;
    return body->c_str();
  }
  if (text.find("[updateinfo]") != std::string::npos) {
    pieces.Split(text.c_str(), ']');
    Kelvo_String* last = pieces.GetAt(pieces.GetSize() - 1);
    if (last == nullptr || Holds(last->c_str(), "updateinfo")) return notes;
    return last->c_str();
  }
  return notes;
}

bool HasCouldIgnore(const std::string& text) { return text.find("[couldignore]") != std::string::npos; }

std::string CouldIgnoreOf(const std::string& text) {
  if (!HasCouldIgnore(text)) return "1";
  Kelvo_StringArray pieces;
  pieces.Split(text.c_str(), ']');
  Kelvo_String* last = pieces.GetAt(pieces.GetSize() - 1);
  if (last == nullptr || Holds(last->c_str(), "couldignore")) return "1";
  return last->c_str();
}

}  // namespace ProductDescription
