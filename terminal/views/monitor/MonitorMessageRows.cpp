/*
 * Turns pipe-separated risk notices into rows at the top of a report table, and into
 * comma-separated export text. A notice is joined, split, tested against the hiding keywords and
 * worded by MessageTexts, which the export shares, so grid and file use the same wording. Two
 * collections point at rows without owning them: the new rows aged by AgeNewRows, and the external
 * order records reached through a row's bookmark. Both must let go of their rows when the table is
 * emptied, which ClearRows does.
 */
#include "MonitorMessageRows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "CKelvoDockingPane.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "ExportFileName.h"
#include "KVMonitorAccountRecords.h"
#include "Kelvo_Log.h"
#include "ReportAlignment.h"
#include "ReportCell.h"
#include "ReportPaneExport.h"
#include "ReportRow.h"
#include "ReportTable.h"

namespace {

// Counted in calls of AgeNewRows, not in seconds; the caller's timer sets the real duration.
constexpr int kBoldTicks = 60;

// The record's char arrays may be filled to the last byte without a terminator, so the length is
// capped at the array size.
std::string BoundedText(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

// Returns a reference into the vector, or to a static empty string past its end, so the vector
// must outlive the result.
const std::string& FieldAt(const std::vector<std::string>& fields, size_t i) {
  static const std::string empty;
  return i < fields.size() ? fields[i] : empty;
}

char FirstChar(const std::string& text) { return text.empty() ? '\0' : text[0]; }

// Export values are written without quoting, so a comma inside one would shift the columns after
// it: "1,234" becomes "1234".
std::string WithoutCommas(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ',') out += c;
  return out;
}

void SetCell(ReportRow* row, CKelvoReportColumn* column, const std::string& text, bool bold) {
  if (column == nullptr) return;
  ReportCell* cell = row->GetCell(column);
  if (cell == nullptr) return;
  cell->SetText(text);
  cell->SetBold(bold);
}

ReportCell* CellOf(ReportRow* row, CKelvoReportColumn* column) {
  return column != nullptr ? row->FindCell(column) : nullptr;
}

// Every cell of the row, whatever column it belongs to.
template <class Fn>
void ForEachCell(CKelvoReportControl& grid, ReportRow* row, Fn fn) {
  CKelvoReportColumns* columns = grid.GetColumns();
  if (columns == nullptr) return;
  for (int i = 0; i < columns->GetAddedCount(); ++i)
    if (ReportCell* cell = row->FindCell(columns->GetAdded(i))) fn(*cell);
}

}  // namespace

MonitorMessageRows::MonitorMessageRows(CKelvoReportControl& grid, ReportTable& table, Kelvo_Log* log)
    : m_grid(grid), m_table(table), m_pLog(log) {}

MonitorMessageRows::~MonitorMessageRows() = default;

// Nothing is put between the two arrays: a text that fills Message runs on into Time, and a field
// may straddle the boundary.
std::string MonitorMessageRows::JoinedText(const RiskNoticeField& field) {
  return BoundedText(field.Message, sizeof(field.Message)) + BoundedText(field.Time, sizeof(field.Time));
}

// Empty fields are kept, so positions stay fixed: "a||b" gives "a", "", "b". The result has at
// least one element even for empty text, which lets callers read fields[0] unchecked.
std::vector<std::string> MonitorMessageRows::SplitFields(const std::string& text, char separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    if (at == std::string::npos) {
      fields.push_back(text.substr(start));
      return fields;
    }
    fields.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// Builds a sort key that puts the evening, from 20:00, ahead of the following day. 21:05:30
// becomes hour -3 and key -29470, while 09:00:00 gives 90000. Without exactly three parts it
// returns false and leaves key untouched.
bool MonitorMessageRows::TimeKey(const std::string& text, int& key) {
  const std::vector<std::string> parts = SplitFields(text, ':');
  if (parts.size() != 3) return false;
  int h = std::atoi(parts[0].c_str());
  const int m = std::atoi(parts[1].c_str());
  const int s = std::atoi(parts[2].c_str());
  if (h > 19) h -= 24;
  key = h * 10000 + m * 100 + s;
  return true;
}

const char* MonitorMessageRows::OffsetTag(char offset, bool exercise) {
  switch (offset) {
    case '0': return "[开仓]";
    case '1': return "[平仓]";
    case '3': return "[平今]";
    case '4': return "[平昨]";
    case '5': return exercise ? "[强减]" : "[--]";
    default: return "[--]";
  }
}

// The image index and the sort key are independent: B sorts highest with 4, then A, C and
// everything else with 1.
void MonitorMessageRows::LevelImage(char level, int& image, int& key) {
  switch (level) {
    case 'A': image = 0; key = 3; break;
    case 'B': image = 1; key = 4; break;
    case 'C': image = 3; key = 2; break;
    default: image = 2; key = 1; break;
  }
}

// A non-null result is also the test for a coded order notice, on which wording, colour, level and
// export depend.
const char* MonitorMessageRows::CodeLabel(char level, const std::string& field1) {
  if (level != 'A') return nullptr;
  if (field1 == "A") return "外部报单";
  if (field1 == "B") return "已处理外部报单";
  if (field1 == "C") return "行权报单";
  if (field1 == "D") return "已处理行权报单";
  return nullptr;
}

// For code A, the fields from the third on are instrument, direction, offset, volume and price:
// "t|A|X1|0|1|2|3500" gives "[买][平仓][X1][2][3500]". Codes C and D carry no direction, so their
// offset sits one place earlier.
void MonitorMessageRows::MessageTexts(char level, const std::vector<std::string>& fields, std::string& message,
                                      std::string& param) {
  const std::string& code = FieldAt(fields, 1);
  const char* label = CodeLabel(level, code);
  if (label != nullptr) {
    message = label;
    if (code == "A" || code == "B") {
      param = FirstChar(FieldAt(fields, 3)) == '0' ? "[买]" : "[卖]";
      param += OffsetTag(FirstChar(FieldAt(fields, 4)), false);
      param += "[" + FieldAt(fields, 2) + "][" + FieldAt(fields, 5) + "][" + FieldAt(fields, 6) + "]";
    } else {
      param = OffsetTag(FirstChar(FieldAt(fields, 3)), true);
      param += "[" + FieldAt(fields, 2) + "][" + FieldAt(fields, 4) + "][" +
               (FieldAt(fields, 5) == "2" ? "放弃" : "执行") + "]";
    }
    return;
  }
  const size_t slash = code.find('\\');
  message = code.substr(0, slash);
  param.clear();
  // Only a single backslash splits off a parameter: "a\b" gives "a" and "b", but "a\b\c" gives "a"
  // and an empty parameter.
  if (slash != std::string::npos && code.find('\\', slash + 1) == std::string::npos) param = code.substr(slash + 1);
}

// The label is searched as well because the raw text holds only its one-letter code. The result
// points into m_keywords and is valid only until that list changes.
const std::string* MonitorMessageRows::HidingKeyword(char level, const std::string& text,
                                                     const std::vector<std::string>& fields) const {
  const char* label = CodeLabel(level, FieldAt(fields, 1));
  for (const std::string& keyword : m_keywords) {
    if (text.find(keyword) != std::string::npos) return &keyword;
    if (label != nullptr && std::strstr(label, keyword.c_str()) != nullptr) return &keyword;
  }
  return nullptr;
}

// Cells are created for every added column up front, so the later FindCell lookups have something
// to find.
ReportRow* MonitorMessageRows::NewRowAtTop() {
  auto* row = new ReportRow();
  if (CKelvoReportColumns* columns = m_grid.GetColumns())
    for (int i = 0; i < columns->GetAddedCount(); ++i) row->SetCell(columns->GetAdded(i), new ReportCell());
  m_table.InsertRow(0, row);
  return row;
}

void MonitorMessageRows::FlagTab() {
  if (m_pPane == nullptr || m_pPane->IsSelected()) return;
  m_pPane->SetTitle(kFlaggedTitle);
  m_pPane->SetItemColor(kFlagColor);
}

// Both rejections come before the row is created, so a hidden or malformed notice leaves table and
// tab untouched.
ReportRow* MonitorMessageRows::AddMonitorMsg(const RiskNoticeField& field, bool markNew) {
  const std::string text = JoinedText(field);
  const std::vector<std::string> fields = SplitFields(text, '|');
  if (const std::string* keyword = HidingKeyword(field.Kind, text, fields)) {
    if (m_pLog != nullptr) m_pLog->Trace(3, "<App> CMessageView::Select KeyWord %s", keyword->c_str());
    return nullptr;
  }
  if (fields.size() < 2) return nullptr;

  ReportRow* row = NewRowAtTop();
  if (markNew) m_newRows[row] = 0;

  SetCell(row, m_columns.time, fields[0], markNew);
  int key = 0;
  if (ReportCell* cell = CellOf(row, m_columns.time); cell != nullptr && TimeKey(fields[0], key)) cell->SetIntKey(key);
  const std::string account = BoundedText(field.AccountID, sizeof(field.AccountID));
  SetCell(row, m_columns.account, account.empty() ? kSystemAccount : account, markNew);

  std::string message;
  std::string param;
  MessageTexts(field.Kind, fields, message, param);
  const std::string& code = fields[1];
  char level = field.Kind;
  const bool coded = CodeLabel(level, code) != nullptr;
  // Unprocessed coded orders are bold whether new or not.
  const bool messageBold = coded ? (code == "A" || code == "C") : markNew;
  SetCell(row, m_columns.message, message, messageBold);
  if (coded)
    if (ReportCell* cell = CellOf(row, m_columns.message)) cell->SetForeColor(kCodedColor);
  SetCell(row, m_columns.param, param, markNew);
  // Processed orders drop to the default level, image 2 and key 1, and so sort below open ones.
  // This has to follow the computation of coded, which needs the original level.
  if (coded && (code == "B" || code == "D")) level = '\0';

  int image = 0;
  int levelKey = 0;
  LevelImage(level, image, levelKey);
  SetCell(row, m_columns.level, std::string(), markNew);
  if (ReportCell* cell = CellOf(row, m_columns.level)) {
    cell->SetIcon(image);
    cell->SetIntKey(levelKey);
    cell->SetAlignment(kAlignCenter | kAlignVCenter);
  }

  if (coded && code == "A") {
    auto entry = std::make_unique<ExternalOrderRecord>();
    const std::string& instrument = FieldAt(fields, 2);
    std::memcpy(entry->InstrumentID, instrument.data(), std::min<size_t>(instrument.size(), 30));
    entry->Direction = FirstChar(FieldAt(fields, 3));
    entry->OffsetFlag = FirstChar(FieldAt(fields, 4));
    entry->Volume = static_cast<int32_t>(std::atoi(FieldAt(fields, 5).c_str()));
    entry->LimitPrice = std::atof(FieldAt(fields, 6).c_str());
    entry->Row = row;
    // The bookmark is a plain pointer and m_externalOrders owns the record. Moving the unique_ptr,
    // or growing the vector, does not move the record itself.
    row->SetBookmark(entry.get());
    m_externalOrders.push_back(std::move(entry));
    ForEachCell(m_grid, row, [](ReportCell& cell) {
      cell.SetBold(true);
      cell.SetTooltip(kDoubleClickTip);
    });
  } else if (coded && code == "B") {
    ForEachCell(m_grid, row, [](ReportCell& cell) { cell.SetTooltip(kProcessedTip); });
  }
  FlagTab();
  return row;
}

// Reads Message alone and wants exactly a time and a text. Neither the hiding keywords nor the tab
// flag apply here.
ReportRow* MonitorMessageRows::AddLocalNotice(const RiskNoticeField& field) {
  const std::vector<std::string> fields = SplitFields(BoundedText(field.Message, sizeof(field.Message)), '|');
  if (fields.size() != 2) return nullptr;
  ReportRow* row = NewRowAtTop();
  m_newRows[row] = 0;
  SetCell(row, m_columns.time, fields[0], true);
  SetCell(row, m_columns.account, kLocalAccount, true);
  SetCell(row, m_columns.message, fields[1], true);
  SetCell(row, m_columns.level, std::string(), true);
  if (ReportCell* cell = CellOf(row, m_columns.level)) {
    // The same image and key that LevelImage gives for level A.
    cell->SetIcon(0);
    cell->SetIntKey(3);
    cell->SetAlignment(kAlignCenter | kAlignVCenter);
  }
  m_bDirty = true;
  return row;
}

void MonitorMessageRows::ClearRows() {
  m_newRows.clear();
  // The records outlive their rows, so a pointer to one still passes HoldsEntry; the null Row then
  // makes MarkProcessed return false instead of reaching a removed row.
  for (auto& entry : m_externalOrders) entry->Row = nullptr;
  m_table.Clear();
}

// Returns true when at least one row lost its bold in this call.
bool MonitorMessageRows::AgeNewRows() {
  bool changed = false;
  for (auto it = m_newRows.begin(); it != m_newRows.end();) {
    // Rows enter at 0 and are counted before the comparison, so 59 calls keep the bold and the
    // 60th removes it.
    if (++it->second < kBoldTicks) {
      ++it;
      continue;
    }
    ForEachCell(m_grid, it->first, [](ReportCell& cell) { cell.SetBold(false); });
    it = m_newRows.erase(it);
    changed = true;
  }
  return changed;
}

// Compares addresses without dereferencing entry, so it can be asked about a pointer whose record
// may be gone.
bool MonitorMessageRows::HoldsEntry(const ExternalOrderRecord* entry) const {
  for (const auto& held : m_externalOrders)
    if (held.get() == entry) return true;
  return false;
}

bool MonitorMessageRows::MarkProcessed(const ExternalOrderRecord* entry) {
  // HoldsEntry must come before the read of entry->Row, since only a held record may be
  // dereferenced.
  if (entry == nullptr || !HoldsEntry(entry) || entry->Row == nullptr) return false;
  ForEachCell(m_grid, entry->Row, [](ReportCell& cell) {
    cell.SetBold(false);
    cell.SetTooltip(kProcessedOrderTip);
  });
  return true;
}

bool MonitorMessageRows::ExportLine(const RiskNoticeField& field, std::string& line) {
  const std::vector<std::string> fields = SplitFields(JoinedText(field), '|');
  if (fields.size() < 2) return false;
  std::string message;
  std::string param;
  MessageTexts(field.Kind, fields, message, param);
  // An uncoded notice without a parameter exports a single space; coded ones have bracketed text
  // there already.
  if (param.empty() && CodeLabel(field.Kind, fields[1]) == nullptr) param = " ";
  const std::string account = BoundedText(field.AccountID, sizeof(field.AccountID));
  line = WithoutCommas(fields[0]) + "," + WithoutCommas(account.empty() ? kSystemAccount : account) + "," +
         WithoutCommas(message) + "," + WithoutCommas(param) + ",\r\n";
  return true;
}

// The hiding keywords are not consulted, so notices kept out of the grid are still exported. Null
// entries and those with fewer than two fields are skipped.
std::string MonitorMessageRows::ExportText(const std::vector<std::unique_ptr<RiskNoticeField>>& messages) {
  std::string text = "时间,账户,消息,参数\r\n";
  std::string line;
  for (const auto& message : messages)
    if (message != nullptr && ExportLine(*message, line)) text += line;
  return text;
}

bool MonitorMessageRows::WriteExportFile(const std::vector<std::unique_ptr<RiskNoticeField>>& messages,
                                         const std::string& folder, const std::tm& local, ExportAllTracker& tracker,
                                         KelvoPrompt* prompt, Kelvo_Log* log) {
  // Only an empty list stops the export; a list whose notices are all skipped still produces a
  // file text with just the heading line.
  if (messages.empty()) {
    if (log != nullptr) log->Trace(2, "<warn> no Msg");
    return false;
  }
  const std::string path = ExportFileName::NumberedPath(folder, std::string(), kPaneTitle, local);
  return ReportPaneExport::WriteExportAllFile(path, ExportText(messages), tracker, ReportPaneExport::NoticeMessageBox,
                                              prompt);
}
