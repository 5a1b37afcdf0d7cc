#include "ProductDescription.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "GbkText.h"
#include "HttpDownloader.h"
#include "Kelvo_StringArray.h"
#include "OsFiles.h"
#include "PrivateProfile.h"

namespace ProductDescription {

namespace {

bool Holds(const char* text, const char* part) { return text != nullptr && std::strstr(text, part) != nullptr; }

// The file's bytes when it holds at most limit of them: a description is
// never taken in beyond the bound it was downloaded with.
bool ReadBoundedFile(const char* path, int64_t limit, std::string& bytes) {
  bytes.clear();
  if (path == nullptr || OsLayer::PathKind(path) != OsLayer::PathFile) return false;
  const int fd = OsLayer::Open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char block[4096];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (static_cast<int64_t>(bytes.size()) + n > limit) {
      ok = false;
      break;
    }
    bytes.append(block, static_cast<size_t>(n));
  }
  close(fd);
  if (!ok) bytes.clear();
  return ok;
}

}  // namespace

bool ReadText(const char* path, std::string& text) {
  text.clear();
  std::string bytes;
  if (!ReadBoundedFile(path, HttpDownloader::kDescriptionLimit, bytes)) return false;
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
