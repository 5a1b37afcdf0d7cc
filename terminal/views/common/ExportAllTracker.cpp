/*
 * Follows an export of all panes from Start to its last mark. Each SetExported call sets one mark
 * and either adds a progress line or, once the marks are complete, ends the export with the final
 * message. Views may finish in any order.
 */
#include "ExportAllTracker.h"

#include "KelvoPrompt.h"

namespace {

// Indexed by mark - 1, so the order must match the Mark enum; marks 11 to 13 are the empty ones.
const char* const kProgressLines[ExportAllTracker::kMarkCount] = {
    "已导完操作账户资金", "已导完资金账户资金", "已导完持仓筛选", "已导完报单审核",
    "已导完操作账户总持仓", "已导完资金账户总持仓", "已导完产品", "已导完本地报单",
    "已导完风控方案", "已导完当前持仓", "", "", "", "已导完消息", "已导完行情数据",
    "已导完资金账户持仓量监控", "已导完资金账户周成交量监控", "已导完资金账户申报费监控",
};

}  // namespace

ExportAllTracker::ExportAllTracker(KelvoPrompt* prompt) : m_pPrompt(prompt) {}

void ExportAllTracker::Start(const std::string& folder) {
  m_bExportingAll = true;
  m_strExportDir = folder;
  m_marks.fill(false);
  m_progressLines.clear();
  m_failedFiles.clear();
}

void ExportAllTracker::AppendExportMessage(const std::string& text) {
  if (!m_bExportingAll) return;
  m_progressLines.push_back(text);
  if (m_progressSink) m_progressSink(text);
}

void ExportAllTracker::SetExported(int mark) {
  if (mark < 1 || mark > kMarkCount) return;
  m_marks[static_cast<size_t>(mark - 1)] = true;
  // Tested before the progress line, so the mark that completes the set adds no line of its own.
  if (IsExportFinished()) {
    EndExportAll();
    return;
  }
  const char* line = ProgressLine(mark);
  if (*line != '\0') AppendExportMessage(line);
}

bool ExportAllTracker::IsMarkSet(int mark) const {
  return mark >= 1 && mark <= kMarkCount && m_marks[static_cast<size_t>(mark - 1)];
}

bool ExportAllTracker::IsExportFinished() const {
  for (bool set : m_marks)
    if (!set) return false;
  return true;
}

const char* ExportAllTracker::ProgressLine(int mark) {
  return mark >= 1 && mark <= kMarkCount ? kProgressLines[mark - 1] : "";
}

std::string ExportAllTracker::FinalMessage() const {
  std::string text = "完成导出";
  if (m_failedFiles.empty()) return text;
  text += "\n以下文件未能写入:";
  for (const std::string& path : m_failedFiles) text += "\n" + path;
  return text;
}

void ExportAllTracker::EndExportAll() {
  // Built before the end handler runs, so the text keeps this export's failed files even if the
  // handler changes the list.
  const std::string message = FinalMessage();
  m_bExportingAll = false;
  if (m_endHandler) m_endHandler();
  m_marks.fill(false);
  if (m_pPrompt != nullptr) m_pPrompt->Information(message.c_str(), "");
}
