/*
 * Keeps the list of style names in step with the files in the folder "style", relative to the
 * current directory. LoadNames fills the list from the disk; Save and Delete check the name, act
 * on the file first and change the list only when that worked.
 */
#include "SaveStyleDlgModel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "KelvoPrompt.h"
#include "Kelvo_FileItem.h"
#include "Kelvo_FindFiles.h"
#include "OsFiles.h"

SaveStyleDlgModel::SaveStyleDlgModel(std::function<bool(const char*)> save, KelvoPrompt* prompt)
    : m_save(std::move(save)), m_pPrompt(prompt) {}

void SaveStyleDlgModel::LoadNames() {
  m_names.clear();
  Kelvo_FindFiles find;
  find.Find("style/*.dat");
  for (Kelvo_FileItem* item = find.FindFirst(); item != nullptr; item = find.FindNext()) {
    if (item->IsDir()) continue;
    std::string name = item->GetName();
    // The lower bound keeps the subtraction below from wrapping; "blue.dat" is listed as "blue".
    if (name.size() >= 256 || name.size() < 4) continue;
    name.resize(name.size() - 4);
    m_names.push_back(name);
  }
}

bool SaveStyleDlgModel::IsDeleteEnabled(const std::string& text) const {
  return std::find(m_names.begin(), m_names.end(), text) != m_names.end();
}

std::string SaveStyleDlgModel::CheckName(const std::string& name) {
  if (name.empty()) return "请输入风格名称";
  if (name.size() > kMaxNameBytes) return "风格名称不能超过64个字节";
  if (name == "." || name.find("..") != std::string::npos) return "风格名称不能包含\"..\"";
  // The bytes are read as unsigned, since GBK bytes from 0x80 up could otherwise be negative and
  // be refused as control characters.
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return "风格名称不能包含/、\\或控制字符";
  return std::string();
}

bool SaveStyleDlgModel::Save(const std::string& name) {
  const std::string refusal = CheckName(name);
  if (!refusal.empty()) {
    if (m_pPrompt != nullptr) m_pPrompt->Warning(refusal.c_str(), "提示");
    return false;
  }
  // The result is ignored because the folder usually exists; if it is really absent, the save
  // below reports the failure.
  OsLayer::MakeFolder("style", 0755);
  if (!m_save || !m_save(PathOf(name).c_str())) {
    if (m_pPrompt != nullptr) m_pPrompt->Warning(("保存风格失败: " + PathOf(name)).c_str(), "提示");
    return false;
  }
  if (!IsDeleteEnabled(name)) m_names.push_back(name);
  return true;
}

bool SaveStyleDlgModel::Delete(const std::string& name, std::string& next) {
  next.clear();
  if (!CheckName(name).empty()) return false;
  if (OsLayer::RemoveFile(PathOf(name).c_str()) != 0) {
    if (m_pPrompt != nullptr)
      m_pPrompt->Warning(("删除风格失败: " + PathOf(name) + " (" + std::strerror(errno) + ")").c_str(), "提示");
    return false;
  }
  const auto found = std::find(m_names.begin(), m_names.end(), name);
  if (found == m_names.end()) return true;
  const size_t index = static_cast<size_t>(found - m_names.begin());
  // Chosen before the erase: from A, B, C, deleting B selects C and deleting C wraps to A.
  if (m_names.size() > 1) next = m_names[index + 1 < m_names.size() ? index + 1 : 0];
  m_names.erase(found);
  return true;
}
