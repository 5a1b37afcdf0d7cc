#pragma once
// The rows of the exception-message pane: how a server message, a local
// notice or an external order becomes a row (joined text, fields, codes,
// cells, colours, icons, sort keys), the keyword test that hides messages,
// and the lines of the export-all file. The view owns one and shows its
// table; the rows never repopulate the grid themselves.
// User-interface thread only.
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ExternalOrderRecord.h"

class CKelvoDockingPane;
class CKelvoReportColumn;
class CKelvoReportControl;
class ExportAllTracker;
class KelvoPrompt;
class Kelvo_Log;
class ReportRow;
class ReportTable;
struct RiskNoticeField;

// The five columns found by caption; a null one is not filled.
struct MonitorMessageColumns {
  CKelvoReportColumn* time = nullptr;
  CKelvoReportColumn* account = nullptr;
  CKelvoReportColumn* message = nullptr;
  CKelvoReportColumn* param = nullptr;
  CKelvoReportColumn* level = nullptr;
};

class MonitorMessageRows {
 public:
  static constexpr const char* kPaneTitle = "异常提示";
  static constexpr const char* kFlaggedTitle = "异常提示 *";
  static constexpr int32_t kFlagColor = 0x0000FF;
  static constexpr int32_t kCodedColor = 0x008000;
  static constexpr const char* kSystemAccount = "系统";
  static constexpr const char* kLocalAccount = "本地";
  static constexpr const char* kDoubleClickTip = "双击自动补单";
  static constexpr const char* kProcessedTip = "已经处理";
  static constexpr const char* kProcessedOrderTip = "已处理过的外部报单";

  // The grid's columns make each row's cells; rows go into table (both
  // borrowed). log may be null.
  MonitorMessageRows(CKelvoReportControl& grid, ReportTable& table, Kelvo_Log* log);
  ~MonitorMessageRows();
  MonitorMessageRows(const MonitorMessageRows&) = delete;
  MonitorMessageRows& operator=(const MonitorMessageRows&) = delete;

  void SetColumns(const MonitorMessageColumns& columns) { m_columns = columns; }
  const MonitorMessageColumns& GetColumns() const { return m_columns; }
  // The pane whose tab a new server row flags (borrowed; null: none).
  void SetPane(CKelvoDockingPane* pane) { m_pPane = pane; }
  std::vector<std::string>& GetKeywords() { return m_keywords; }

  // ---- texts ----
  // The message text: the first part, then the second, each up to its NUL
  // or its width.
  static std::string JoinedText(const RiskNoticeField& field);
  static std::vector<std::string> SplitFields(const std::string& text, char separator);
  // The sort key of a time "h:m:s" (times from 20:00 on sort before
  // midnight); false when the text is not three parts.
  static bool TimeKey(const std::string& text, int& key);
  static const char* OffsetTag(char offset, bool exercise);
  // The level cell's image and sort key.
  static void LevelImage(char level, int& image, int& key);
  // The label of a level-'A' code ("A" to "D"), null for any other message.
  static const char* CodeLabel(char level, const std::string& field1);
  // The message and parameter texts as the grid shows them.
  static void MessageTexts(char level, const std::vector<std::string>& fields, std::string& message,
                           std::string& param);
  // The keyword that hides the message, or null.
  const std::string* HidingKeyword(char level, const std::string& text, const std::vector<std::string>& fields) const;

  // ---- rows ----
  // Keyword test, then at most one row at the top; markNew makes it bold
  // and aged. Null when hidden or not a message.
  ReportRow* AddMonitorMsg(const RiskNoticeField& field, bool markNew);
  // A local notice "time|message" in the first text part; always new, never
  // filtered. Sets the dirty flag when it adds a row.
  ReportRow* AddLocalNotice(const RiskNoticeField& field);
  // Drops every row and the bold ages; the external orders lose their rows
  // but stay.
  void ClearRows();
  // One clock tick: the rows bold for 60 ticks turn plain. True when a row changed.
  bool AgeNewRows();
  // The proxy-order dialog sent an order for entry: its row turns plain with
  // the processed tooltip. False when the view does not hold the entry or
  // it has no row.
  bool MarkProcessed(const ExternalOrderRecord* entry);
  bool HoldsEntry(const ExternalOrderRecord* entry) const;

  const std::unordered_map<ReportRow*, int>& GetNewRows() const { return m_newRows; }
  void ClearNewRows() { m_newRows.clear(); }
  const std::vector<std::unique_ptr<ExternalOrderRecord>>& GetExternalOrders() const { return m_externalOrders; }
  bool IsDirty() const { return m_bDirty; }
  void SetDirty(bool dirty) { m_bDirty = dirty; }

  // ---- the export-all file ----
  // One line, or false for a message of fewer than two fields. Commas are
  // removed from every text; a plain message without parameter gives " ".
  static bool ExportLine(const RiskNoticeField& field, std::string& line);
  // The header and the lines, CR LF ended.
  static std::string ExportText(const std::vector<std::unique_ptr<RiskNoticeField>>& messages);
  // Writes the file into folder, named by local; a file that cannot be
  // written gets the busy box and is listed. Nothing when there is no
  // message ("<warn> no Msg"). False when nothing was written.
  static bool WriteExportFile(const std::vector<std::unique_ptr<RiskNoticeField>>& messages,
                              const std::string& folder, const std::tm& local, ExportAllTracker& tracker,
                              KelvoPrompt* prompt, Kelvo_Log* log);

 private:
  ReportRow* NewRowAtTop();
  void FlagTab();

  CKelvoReportControl& m_grid;
  ReportTable& m_table;
  Kelvo_Log* m_pLog;
  MonitorMessageColumns m_columns;
  CKelvoDockingPane* m_pPane = nullptr;
  std::vector<std::string> m_keywords;
  std::unordered_map<ReportRow*, int> m_newRows;
  std::vector<std::unique_ptr<ExternalOrderRecord>> m_externalOrders;
  bool m_bDirty = false;
};
