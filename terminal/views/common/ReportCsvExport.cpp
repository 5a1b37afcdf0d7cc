/*
 * Turns a report grid and its table into CSV text and writes such text to a file. BuildText picks
 * the columns once, then writes the header, rows and footer through that same list, so the items
 * of each line stay aligned. Every item is followed by a comma, which EndLine relies on to finish
 * the line.
 */
#include "ReportCsvExport.h"

#include <algorithm>
#include <cstdio>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "OsFiles.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"

namespace {

const char kLineEnd[] = "\r\n";

}  // namespace

std::vector<CKelvoReportColumn*> ReportCsvExport::ExportedColumns(const CKelvoReportControl& grid,
                                                                  const CsvExportRules& rules) {
  std::vector<CKelvoReportColumn*> out;
  const CKelvoReportColumns* columns = grid.GetColumns();
  for (int i = 0; i < columns->GetCount(); ++i) {
    CKelvoReportColumn* column = columns->GetAt(i);
    if (!rules.allColumns && !column->IsVisible()) continue;
    // Captions are compared whole and exactly, so renaming a column in the stored layout also ends
    // its exclusion.
    if (std::find(rules.excludedCaptions.begin(), rules.excludedCaptions.end(), column->GetCaption()) !=
        rules.excludedCaptions.end())
      continue;
    out.push_back(column);
  }
  return out;
}

std::string ReportCsvExport::CellText(const std::string& text, const CsvExportRules& rules) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    // A lead byte takes the next byte with it unchecked, so the pair is never split or altered. A
    // lead byte at the very end has no partner and is copied alone below.
    if (byte >= 0x81 && byte <= 0xFE && i + 1 < text.size()) {
      // A GBK character: its second byte is never a comma or a slash.
      out.push_back(text[i]);
      out.push_back(text[++i]);
      continue;
    }
    // With replaceSlash, "1,234/5" comes out as "1234:5": a comma is dropped, not replaced, since
    // an unquoted one would start a new column.
    if (byte == ',') continue;
    out.push_back(rules.replaceSlash && byte == '/' ? ':' : text[i]);
  }
  return out;
}

void ReportCsvExport::EndLine(std::string& line, const CsvExportRules& rules) {
  // With no columns to write the line is empty and gets no line end, so nothing is added to the
  // text.
  if (line.empty() || line.back() != ',') return;
  if (rules.lineEnd == CsvExportRules::EndWhenLonger && line.size() <= 1) return;
  line.pop_back();
  line += kLineEnd;
}

std::string ReportCsvExport::BuildText(const CKelvoReportControl& grid, ReportTable* table,
                                       const CsvExportRules& rules) {
  const std::vector<CKelvoReportColumn*> columns = ExportedColumns(grid, rules);
  std::string text;
  std::string line;
  for (const CKelvoReportColumn* column : columns) line += column->GetCaption() + ",";
  EndLine(line, rules);
  text += line;

  const auto isImageColumn = [&rules](const CKelvoReportColumn* column) {
    return !rules.imageCaption.empty() && column->GetCaption() == rules.imageCaption;
  };
  // Without a table the text still has its header and any footer lines.
  const int rowCount = table != nullptr ? table->GetRowCount() : 0;
  for (int i = 0; i < rowCount; ++i) {
    ReportRow* row = table->GetRow(i);
    line.clear();
    for (const CKelvoReportColumn* column : columns) {
      const ReportCell* cell = row->FindCell(column);
      if (isImageColumn(column)) {
        // A missing cell counts as not shown and gets otherwiseText. With imageKey set the icon is
        // not looked at.
        const bool shown = rules.imageKey != -1 ? cell != nullptr && cell->GetDoubleKey() == rules.imageKey
                                                : cell != nullptr && cell->GetIcon() == rules.imageIcon;
        line += shown ? rules.imageText : rules.otherwiseText;
      } else if (cell != nullptr)
        line += CellText(cell->GetText(), rules);
      line += ",";
    }
    EndLine(line, rules);
    text += line;
  }

  const CKelvoReportRecords* footer = grid.GetFooterRecords();
  const int footerCount = rules.footer && footer != nullptr ? footer->GetCount() : 0;
  for (int i = 0; i < footerCount; ++i) {
    const CKelvoReportRecord* record = footer->GetAt(i);
    line.clear();
    for (const CKelvoReportColumn* column : columns) {
      // Footer items are judged by their icon alone; imageKey applies to table rows only.
      const CKelvoReportRecordItem* item = record->GetItem(column);
      if (isImageColumn(column))
        line += item != nullptr && item->GetIconIndex() == rules.imageIcon ? rules.imageText : rules.otherwiseText;
      else if (item != nullptr)
        line += CellText(item->GetCaption(), rules);
      line += ",";
    }
    EndLine(line, rules);
    text += line;
  }
  return text;
}

CsvExportRules ReportCsvExport::OperationAccountRules(bool allColumns, bool groupPlatform) {
  CsvExportRules rules;
  rules.lineEnd = CsvExportRules::EndAlways;
  rules.allColumns = allColumns;
  rules.replaceSlash = true;
  rules.excludedCaptions = {"置顶"};
  // The group platform's captions are added to the pinned one, which stays excluded on both
  // platforms.
  if (groupPlatform) {
    for (const char* caption :
         {"单位净值", "总净值", "最大回撤", "最大回撤(相对昨日)", "利润", "利润率", "敞口市值", "份额"})
      rules.excludedCaptions.push_back(caption);
  }
  rules.imageCaption = "开仓状态";
  rules.imageIcon = 3;
  rules.imageText = "允许开仓";
  rules.otherwiseText = "不允许开仓";
  return rules;
}

bool ReportCsvExport::WriteFile(const std::string& path, const std::string& text) {
  // Binary: the line ends are in the text already.
  std::FILE* file = std::fopen(OsLayer::ToSystemPath(path.c_str()).c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose stands first so the file is closed even after a short write. It also flushes buffered
  // bytes, so its failure means the text did not fully reach the file.
  return std::fclose(file) == 0 && written;
}
