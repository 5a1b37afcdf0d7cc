/*
 * Runs a single grid's export from file picker to written file, and handles a pane's part in the
 * export of all panes. There, files go through WriteExportAllFile, while the begin line, mark and
 * end line frame the work.
 */
#include "ReportPaneExport.h"

#include "ExportAllTracker.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "Kelvo_Log.h"

namespace {

// Only a dot after the last slash counts: "/a.b/out" has no extension and gets ".csv", while
// "/a/out.txt" stays as it is.
bool HasExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

}  // namespace

bool ReportPaneExport::ExportRecords(const CKelvoReportControl& grid, ReportTable* table, const CsvExportRules& rules,
                                     KelvoFilePicker& picker, KelvoPrompt& prompt) {
  std::string path;
  if (!picker.PickSaveFile("", kFilter, "", path)) return false;
  if (!HasExtension(path)) path += ".csv";
  if (!ReportCsvExport::WriteFile(path, ReportCsvExport::BuildText(grid, table, rules))) {
    prompt.Warning(kFileBusyText, "");
    return false;
  }
  return true;
}

bool ReportPaneExport::WriteExportAllFile(const std::string& path, const std::string& text, ExportAllTracker& tracker,
                                          FailureNotice notice, KelvoPrompt* prompt) {
  if (ReportCsvExport::WriteFile(path, text)) return true;
  // Listed whichever notice is chosen. A message box without a prompt falls back to the progress
  // line.
  tracker.AddFailedFile(path);
  if (notice == NoticeMessageBox && prompt != nullptr)
    prompt->Warning(kFileBusyText, "");
  else
    tracker.AppendExportMessage("未能写入 " + path);
  return false;
}

void ReportPaneExport::LogExportBegin(Kelvo_Log* log, const char* tag) {
  if (log != nullptr) log->Trace(3, "[UI] ALLEXP begin %s", tag);
}

void ReportPaneExport::FinishExportAll(Kelvo_Log* log, const char* tag, ExportAllTracker& tracker, int mark) {
  tracker.SetExported(mark);
  if (log != nullptr) log->Trace(3, "[UI] ALLEXP end   %s", tag);
}

void ReportPaneExport::RunExportAll(Kelvo_Log* log, const char* tag, ExportAllTracker& tracker, int mark,
                                    const std::function<void()>& body) {
  LogExportBegin(log, tag);
  // The body must finish its writing before it returns, because the mark is set straight after it.
  if (body) body();
  FinishExportAll(log, tag, tracker, mark);
}
