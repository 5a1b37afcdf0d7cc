#pragma once
// The CSV text of a report grid over its table, and writing it to a file.
// Columns come in the grid's current order; each text is followed by ",",
// and the last comma of a line becomes the line end (CR LF, written as such,
// whatever the platform). No quoting, no byte-order mark: texts are GBK as
// they stand. The rules that differ between panes are in CsvExportRules.
#include <string>
#include <vector>

class CKelvoReportColumn;
class CKelvoReportControl;
class ReportTable;

struct CsvExportRules {
  enum LineEnd {
    // The last comma becomes the line end only when the line is longer than
    // one character (a lone "," stays as it is).
    EndWhenLonger = 0,
    // The last comma, whenever there is one, becomes the line end.
    EndAlways = 1,
  };
  LineEnd lineEnd = EndWhenLonger;
  // Hidden columns too (the export of all panes), else the shown ones.
  bool allColumns = false;
  // "/" in a cell becomes ":".
  bool replaceSlash = false;
  // Footer records (the total row) after the rows.
  bool footer = true;
  // Columns never written, by caption.
  std::vector<std::string> excludedCaptions;
  // A column whose cells show an image: written as text, imageText when the
  // cell shows image imageIcon, otherwiseText when it does not.
  std::string imageCaption;
  int imageIcon = -1;
  std::string imageText;
  std::string otherwiseText;
  // When set (not -1), a row cell of that column is written as imageText by
  // its double sort key instead of its image (a status whose image may not
  // tell it, as when every row shows one image).
  double imageKey = -1;
};

class ReportCsvExport {
 public:
  // Header, the table's rows in display order, then the grid's footer records.
  static std::string BuildText(const CKelvoReportControl& grid, ReportTable* table, const CsvExportRules& rules);
  // The columns the rules write, in the grid's order.
  static std::vector<CKelvoReportColumn*> ExportedColumns(const CKelvoReportControl& grid,
                                                          const CsvExportRules& rules);
  // A cell text as written: commas removed, "/" replaced when the rules say so.
  static std::string CellText(const std::string& text, const CsvExportRules& rules);
  // Ends a line of "text," items by the rules.
  static void EndLine(std::string& line, const CsvExportRules& rules);
  // The operation-account view's rules: "置顶" never written, "开仓状态" as
  // "允许开仓" (image 3) or "不允许开仓", "/" as ":", the last comma always the
  // line end; on a group platform eight more columns are left out.
  static CsvExportRules OperationAccountRules(bool allColumns, bool groupPlatform);
  // Creates or empties the file and writes text at once. False when it
  // cannot be opened or written.
  static bool WriteFile(const std::string& path, const std::string& text);
};
