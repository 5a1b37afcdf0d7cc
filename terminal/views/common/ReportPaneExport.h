#pragma once
// The export commands every report pane shares: "导出记录" of one grid, and a
// pane's share of the export of all panes (its log lines, its files and its
// finish mark).
#include <functional>
#include <string>

#include "ReportCsvExport.h"

class CKelvoReportControl;
class ExportAllTracker;
class KelvoFilePicker;
class KelvoPrompt;
class Kelvo_Log;
class ReportTable;

class ReportPaneExport {
 public:
  static constexpr const char* kFileBusyText = "文件已被其它程序打开，请先关闭再导出";
  static constexpr const char* kFilter = "记录文件(*.csv)|*.csv||";

  // How a pane tells that a file of the export of all panes cannot be written.
  enum FailureNotice {
    NoticeMessageBox = 0,    // the message box kFileBusyText
    NoticeProgressLine = 1,  // a progress line naming the file
  };

  // Asks for a file (".csv" added to a name without one) and writes the grid
  // with the rules. False when cancelled, or when the file cannot be written
  // (the message box kFileBusyText; nothing is written).
  static bool ExportRecords(const CKelvoReportControl& grid, ReportTable* table, const CsvExportRules& rules,
                            KelvoFilePicker& picker, KelvoPrompt& prompt);

  // One file of the export of all panes. A file that cannot be written is
  // told as notice says and listed for the export's final message.
  static bool WriteExportAllFile(const std::string& path, const std::string& text, ExportAllTracker& tracker,
                                 FailureNotice notice, KelvoPrompt* prompt);

  // "[UI] ALLEXP begin <tag>" at level 3.
  static void LogExportBegin(Kelvo_Log* log, const char* tag);
  // Sets the pane's finish mark, then "[UI] ALLEXP end   <tag>" at level 3.
  static void FinishExportAll(Kelvo_Log* log, const char* tag, ExportAllTracker& tracker, int mark);
  // A pane that writes at once: the begin line, body, the mark and the end
  // line, whatever body managed to write.
  static void RunExportAll(Kelvo_Log* log, const char* tag, ExportAllTracker& tracker, int mark,
                           const std::function<void()>& body);
};
