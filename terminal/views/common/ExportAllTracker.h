#pragma once
// The state of one export of all panes: the exporting flag, the chosen
// folder, the eighteen finish marks (one per exporting view) with the
// progress line each adds, the progress lines shown so far and the files
// that could not be written. The last mark ends the export with one message
// that names every such file. User-interface thread only.
#include <array>
#include <functional>
#include <string>
#include <vector>

class KelvoPrompt;

class ExportAllTracker {
 public:
  static constexpr int kMarkCount = 18;
  // Marks by view, 1 to 18.
  enum Mark {
    VirtualAccount = 1, RealAccount, TotalPosSelect, Check, TotalVirtualPos, TotalRealPos, RealGroup,
    OrderInfo, RiskPlan, AccountInfo, TradeDetail, AccountOrder, PosDetail, Message, MarketInfo,
    RealPosFloatMonitor, RealTradeMonitor, DeclarationFee,
  };

  // prompt is borrowed; it shows the final message.
  explicit ExportAllTracker(KelvoPrompt* prompt);
  ExportAllTracker(const ExportAllTracker&) = delete;
  ExportAllTracker& operator=(const ExportAllTracker&) = delete;

  // Sets the flag and the folder, clears every mark and starts new lists of
  // progress lines and failed files (kept after the end until the next
  // start): an export after one that never finished waits for its own marks.
  void Start(const std::string& folder);
  bool IsExportingAll() const { return m_bExportingAll; }
  void SetExportingAll(bool exporting) { m_bExportingAll = exporting; }
  const std::string& GetExportDir() const { return m_strExportDir; }

  // A line of the progress window (also given to the progress sink).
  void AppendExportMessage(const std::string& text);
  void SetProgressSink(std::function<void(const std::string&)> sink) { m_progressSink = std::move(sink); }
  // Called at the end, after the flag is cleared and before the final message.
  void SetEndHandler(std::function<void()> handler) { m_endHandler = std::move(handler); }
  const std::vector<std::string>& GetProgressLines() const { return m_progressLines; }

  // A file of this export that could not be written; named by the final message.
  void AddFailedFile(const std::string& path) { m_failedFiles.push_back(path); }
  const std::vector<std::string>& GetFailedFiles() const { return m_failedFiles; }

  // The finishing operation of a mark: sets it, then ends the export when all
  // are set, else adds the mark's progress line.
  void SetExported(int mark);
  bool IsMarkSet(int mark) const;
  bool IsExportFinished() const;
  // The progress line of a mark ("" for the views that add their own lines).
  static const char* ProgressLine(int mark);
  // "完成导出", followed by the files that could not be written.
  std::string FinalMessage() const;
  // The prompt of the final message, for a view's box of a busy file (may be null).
  KelvoPrompt* GetPrompt() const { return m_pPrompt; }

 private:
  void EndExportAll();

  KelvoPrompt* m_pPrompt;
  bool m_bExportingAll = false;
  std::string m_strExportDir;
  std::array<bool, kMarkCount> m_marks{};
  std::vector<std::string> m_progressLines;
  std::vector<std::string> m_failedFiles;
  std::function<void(const std::string&)> m_progressSink;
  std::function<void()> m_endHandler;
};
