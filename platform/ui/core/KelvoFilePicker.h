#pragma once
// File and folder pickers of the dialogs. Paths and texts are GBK; false
// when the user cancelled.
#include <string>
#include <vector>

class KelvoFilePicker {
 public:
  virtual ~KelvoFilePicker() = default;
  // filter: "描述 (*.xlsx *.csv)" style patterns, empty for all files.
  virtual bool PickOpenFile(const char* caption, const char* filter, std::string& path) = 0;
  virtual bool PickSaveFile(const char* caption, const char* filter, const char* suggested, std::string& path) = 0;
  virtual bool PickFolder(const char* caption, std::string& folder) = 0;
  // An open-file dialog that starts in folder; a picker without a folder of
  // its own starts where it always does.
  virtual bool PickOpenFileIn(const char* caption, const char* filter, const char* folder, std::string& path) {
    (void)folder;
    return PickOpenFile(caption, filter, path);
  }
};

// Hands out scripted paths in order (an empty one is a cancel).
class ScriptedFilePicker : public KelvoFilePicker {
 public:
  void AddPath(const std::string& path) { m_paths.push_back(path); }
  bool PickOpenFile(const char*, const char*, std::string& path) override { return Next(path); }
  bool PickSaveFile(const char*, const char*, const char*, std::string& path) override { return Next(path); }
  bool PickFolder(const char*, std::string& folder) override { return Next(folder); }
  bool PickOpenFileIn(const char*, const char* filter, const char* folder, std::string& path) override {
    m_starts.push_back({folder != nullptr ? folder : "", filter != nullptr ? filter : ""});
    return Next(path);
  }
  struct Start {
    std::string folder;
    std::string filter;
  };
  // The folders and filters of the PickOpenFileIn calls, in order.
  const std::vector<Start>& GetStarts() const { return m_starts; }

 private:
  std::vector<Start> m_starts;
  bool Next(std::string& out) {
    if (m_next >= m_paths.size() || m_paths[m_next].empty()) {
      ++m_next;
      return false;
    }
    out = m_paths[m_next++];
    return true;
  }
  std::vector<std::string> m_paths;
  size_t m_next = 0;
};
