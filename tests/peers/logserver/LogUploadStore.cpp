/*
 * Keeps the pieces of each file in an index-ordered map and joins them when the piece flagged last
 * arrives and no index is missing. The result stays in memory and, with a folder set, also goes to
 * disk. AddPiece uses names as they come, so the caller must pass them through StoredName first.
 */
#include "LogUploadStore.h"

#include <cstdio>
#include <cstring>

std::string LogUploadStore::StoredName(const char* fileName, size_t size) {
  if (fileName == nullptr) return std::string();
  const void* end = std::memchr(fileName, '\0', size);
  const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - fileName) : size;
  std::string name(fileName, length);
  // Both separators: the terminal's names may come from either kind of system.
  const size_t cut = name.find_last_of("/\\");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  if (name == "." || name == "..") name.clear();
  return name;
}

void LogUploadStore::SetFolder(const std::string& folder) { m_folder = folder; }

bool LogUploadStore::AddPiece(const std::string& name, int32_t index, const std::string& payload, bool isLast) {
  if (name.empty() || index < 0) return false;
  Upload& upload = m_uploads[name];
  // This also reopens a completed file: its old bytes are dropped at once.
  if (index == 0) upload = Upload();
  if (upload.complete) return false;  // a late piece after the last one
  upload.pieces[index] = payload;
  if (!isLast) return false;
  std::string bytes;
  int32_t expected = 0;
  // The last flag is not remembered: after pieces 0 and 2 (last), index 2 meets expected 1 and
  // fails. Piece 1 arriving then returns false too, and piece 2 flagged last again completes the
  // file.
  for (const auto& [at, piece] : upload.pieces) {
    if (at != expected++) return false;  // a piece is missing
    bytes += piece;
  }
  if (upload.pieces.rbegin()->first != index) return false;  // pieces after the last one
  upload.complete = true;
  upload.bytes = bytes;
  upload.pieces.clear();
  // A failed write does not undo completion; LastWritten tells of it.
  if (!m_folder.empty()) Write(name, upload.bytes);
  return true;
}

bool LogUploadStore::Completed(const std::string& name, std::string& bytes) const {
  const auto found = m_uploads.find(name);
  if (found == m_uploads.end() || !found->second.complete) return false;
  bytes = found->second.bytes;
  return true;
}

std::vector<std::string> LogUploadStore::CompletedNames() const {
  std::vector<std::string> names;
  for (const auto& [name, upload] : m_uploads) {
    if (upload.complete) names.push_back(name);
  }
  return names;
}

bool LogUploadStore::Write(const std::string& name, const std::string& bytes) {
  const std::string path = m_folder + "/" + name;
  // Written under a temporary name and renamed, so the final name never shows a half-written file.
  const std::string part = path + ".part";
  FILE* file = std::fopen(part.c_str(), "wb");
  bool written = file != nullptr;
  if (written) {
    written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the expression so that the file is closed even after a short write.
    written = std::fclose(file) == 0 && written;
  }
  written = written && std::rename(part.c_str(), path.c_str()) == 0;
  if (!written) std::remove(part.c_str());
  m_lastWritten = written ? path : "cannot write " + path;
  return written;
}
