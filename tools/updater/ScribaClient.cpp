/*
 * Wraps one log handle of the trace-log library: the constructor splits the path and creates the
 * log, the print calls pass the handle on, and Release or the destructor destroys it. A null
 * handle stands both for a log that could not be made and for a released one, so one test covers
 * both.
 */
#include "ScribaClient.h"

#include <cstdio>

#include "FileReplace.h"
#include "ScribaLoader.h"

void ScribaClient::SplitPath(const std::string& path, std::string& folder, std::string& name) {
  if (!path.empty() && IsFolder(path)) {
    folder = path;
    name.clear();
    return;
  }
  // Either slash separates: "a\b.txt" gives "a\" and "b.txt", and a bare "log.txt" gives an empty
  // folder.
  const size_t at = path.find_last_of("/\\");
  folder = at == std::string::npos ? std::string() : path.substr(0, at + 1);
  name = at == std::string::npos ? path : path.substr(at + 1);
}

ScribaClient::ScribaClient(const char* path, int level, int sizeLimit) {
  const ScribaLoader::Functions& functions = ScribaLoader::Get();
  if (functions.createLog == nullptr) return;
  std::string folder, name;
  SplitPath(path != nullptr ? path : "", folder, name);
  m_handle = functions.createLog(folder.c_str(), name.c_str(), sizeLimit, level);
}

ScribaClient::~ScribaClient() { Release(); }

void ScribaClient::Release() {
  if (m_handle == nullptr) return;
  // Needs no null test: a handle comes from createLog, and the loader keeps both functions or
  // neither.
  ScribaLoader::Get().destroyLog(m_handle);
  m_handle = nullptr;
}

void ScribaClient::LogV(int level, const char* format, va_list args) {
  if (m_handle == nullptr || ScribaLoader::Get().print == nullptr) return;
  ScribaLoader::Get().print(m_handle, level, format, args);
}

void ScribaClient::LogText(int level, const char* text) { Print(level, "%s", text); }

void ScribaClient::Print(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(level, format, args);
  va_end(args);
}

void ScribaClient::Write(const char* format, ...) {
  if (m_handle == nullptr || ScribaLoader::Get().write == nullptr) return;
  // 1,025 bytes hold the blank, up to 1,023 characters and the terminator; vsnprintf cuts longer
  // text.
  char text[1025] = " ";
  va_list args;
  va_start(args, format);
  vsnprintf(text + 1, sizeof text - 1, format, args);
  va_end(args);
  ScribaLoader::Get().write(m_handle, text);
}

void ScribaClient::ChangeLevel(int level) {
  if (m_handle != nullptr && ScribaLoader::Get().changeLevel != nullptr) ScribaLoader::Get().changeLevel(m_handle, level);
}
