/*
 * Turns report grids and noted lines into repeatable text and holds that text against a stored
 * file. ModelDump's Grid and Lines append sections stamped with the current snapshot name, so
 * Snapshot has to be called before the sections it should label. Text and Digest read those
 * sections without changing them, and both render a section through SectionText, so a digest can
 * be checked against the full dump. ObjectNames replaces pointers by names, because addresses
 * change from run to run and would break the comparison. ExpectGolden then either writes the file
 * or compares with it, leaving a dump for a diff when they disagree.
 */
#include "GoldenDump.h"

#include <gtest/gtest.h>
#include <nettle/sha2.h>

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRows.h"
#include "LogFont.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"

namespace golden {

namespace {

// Formats into a stack buffer first and repeats the call only when the text did not fit. snprintf
// returns the full length without the terminator, so 255 characters fit the 256 bytes while 256
// need the second pass. That pass passes size() + 1 because the terminator lands on the string's
// own closing zero. A failed format (negative length) gives an empty string.
template <class... Values>
std::string Format(const char* format, Values... values) {
  char text[256];
  const int length = std::max(std::snprintf(text, sizeof text, format, values...), 0);
  if (length < static_cast<int>(sizeof text)) return std::string(text, static_cast<size_t>(length));
  std::string longer(static_cast<size_t>(length), '\0');
  std::snprintf(longer.data(), longer.size() + 1, format, values...);
  return longer;
}

// Text in quotes with the line breaks the detail cells hold made visible.
std::string Quoted(const std::string& text) {
  // Backslashes are escaped too, so a real line break (\n in the dump) stays distinct from a
  // backslash followed by an n in the text.
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (char c : text) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '"' || c == '\\')
      out += std::string("\\") + c;
    else
      out += c;
  }
  return out + "\"";
}

// Keys are rounded to twelve digits (as "%.12g" would): a sum taken in
// another order may differ in its last bits, which sorts alike and shows alike.
std::string Number(double value) {
  char text[32];
  // to_chars writes no terminating zero, so the string must be cut at end.ptr. It also ignores the
  // locale, which keeps the decimal point the same on every machine.
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 12);
  return std::string(text, end.ptr);
}

// At least six hexadecimal digits, 0x00BBGGRR as the panes write them.
std::string Colour(const char* name, int32_t colour) {
  // -1 means no colour is set and leaves no trace in the line. Other values go through uint32_t so
  // that the shift brings in zeros and the loop ends: 255 gives 0000FF, padded by the size test,
  // and -2 gives the eight digits FFFFFFFE.
  if (colour == -1) return std::string();
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (uint32_t rest = static_cast<uint32_t>(colour); rest != 0 || hex.size() < 6; rest >>= 4)
    hex.insert(hex.begin(), kDigits[rest & 0xF]);
  return std::string(" ") + name + "=" + hex;
}

// The index is the column's position in the grid's list. It keeps columns with equal captions
// apart and ties a cell line to its column line in the .grid section.
std::string ColumnLabel(const CKelvoReportColumn* column, int index) {
  return std::to_string(index) + " " + column->GetCaption();
}

// What a table cell and a footer item both carry; extra is what only one kind has.
std::string LookLine(const std::string& text, int32_t fore, int32_t back, bool bold, int32_t icon,
                     const std::string& extra, const std::string& tooltip) {
  // Attributes at their default are left out, so a plain cell is just its quoted text, and a newly
  // set attribute shows up as an added word in the diff.
  std::string line = Quoted(text) + Colour("fg", fore) + Colour("bg", back) + (bold ? " bold" : "");
  if (icon != -1) line += " icon=" + std::to_string(icon);
  line += extra;
  return tooltip.empty() ? line : line + " tip=" + Quoted(tooltip);
}

// A missing cell reads none without quotes, whereas a cell with empty text reads "". Style and
// keys equal to -1 count as unset and are not printed.
std::string CellLine(const ReportCell* cell) {
  if (cell == nullptr) return "none";
  std::string extra;
  if (cell->GetDrawStyle() != -1) extra += " style=" + std::to_string(cell->GetDrawStyle());
  if (cell->GetIntKey() != -1) extra += " int=" + std::to_string(cell->GetIntKey());
  if (cell->GetDoubleKey() != -1.0) extra += " key=" + Number(cell->GetDoubleKey());
  return LookLine(cell->GetText(), cell->GetForeColor(), cell->GetBackColor(), cell->IsBold(), cell->GetIcon(), extra,
                  cell->GetTooltip());
}

// Follows CellLine's convention for footer items: none for a missing item, and only what departs
// from the default. The checked state is printed only for an item that has a checkbox.
std::string ItemLine(const CKelvoReportRecordItem* item) {
  if (item == nullptr) return "none";
  std::string extra;
  if (item->GetAlignment() != -1) extra += Format(" align=%d", item->GetAlignment());
  if (!item->IsEditable()) extra += " readonly";
  if (item->GetSortPriority() != -1) extra += Format(" priority=%d", item->GetSortPriority());
  if (item->GetHasCheckbox()) extra += item->IsChecked() ? " checked" : " unchecked";
  return LookLine(item->GetCaption(), item->GetTextColor(), item->GetBackgroundColor(), item->IsBold(),
                  item->GetIconIndex(), extra, item->GetTooltip());
}

std::string FontLine(const char* name, const LogFont& font) {
  return Format("%s font %s %d %d%s%s%s", name, font.faceName, font.height, font.weight, font.italic ? " italic" : "",
                font.underline ? " underline" : "", font.strikeOut ? " strikeout" : "");
}

// A row in one line: its header, then its cells.
std::string OneLine(const std::vector<std::string>& row) {
  // Relies on the layout Grid builds: element 0 is the header, and each later element starts with
  // two spaces, which substr(2) removes. {"row 0 A", "  0 X: none", "  1 Y: none"} becomes "row 0
  // A :: | 0 X: none | 1 Y: none".
  std::string line;
  for (size_t i = 0; i < row.size(); ++i) {
    if (i == 1) line += " ::";
    line += i == 0 ? row[i] : " | " + row[i].substr(2);
  }
  return line;
}

}  // namespace

// The map wins over the fallback, so a name given with Add overrides what the fallback would say.
std::string ObjectNames::Of(const void* object) const {
  if (object == nullptr) return "-";
  auto found = m_names.find(object);
  if (found != m_names.end()) return found->second;
  return m_fallback ? m_fallback(object) : "?";
}

// The integer serves only as a lookup key and is never dereferenced, since it may be a plain
// number. The fallback is not asked for the same reason: it expects a pointer to an object.
std::string ObjectNames::OfValue(intptr_t value) const {
  auto found = m_names.find(reinterpret_cast<const void*>(value));
  return found != m_names.end() ? found->second : Format("%" PRIdPTR, value);
}

void ModelDump::Grid(const std::string& name, CKelvoReportControl& grid, const ReportTable& table,
                     const ObjectNames& names, const RowKind& kind) {
  CKelvoReportColumns* columns = grid.GetColumns();
  CKelvoReportRecord* virtualRecord = grid.GetVirtualRecord();

  Section head{m_snapshot, name + ".grid", {}, {}};
  CKelvoReportRows* shown = grid.GetRows();
  // Stays -1 when no shown row is the focused one. The index counts the grid's shown rows, not the
  // table's rows listed in the .rows section.
  int focused = -1;
  for (int i = 0; i < shown->GetCount(); ++i)
    if (shown->GetAt(i) == grid.GetFocusedRow()) focused = i;
  head.lines.push_back(Format("table rows=%d shown=%d focused=%d footer=%s", table.GetRowCount(), shown->GetCount(),
                              focused, grid.IsFooterRowsVisible() ? "shown" : "hidden"));
  const CKelvoReportColumn* sorted = table.GetSortColumn();
  head.lines.push_back(std::string("sort ") + (sorted != nullptr ? sorted->GetCaption() : std::string("-")) +
                       (table.IsAscending() ? " ascending" : " descending") +
                       (grid.GetReportHeader()->IsAllowColumnSort() ? " header-sorts" : " header-fixed"));
  CKelvoReportPaintManager* paint = grid.GetPaintManager();
  head.lines.push_back(Format("row height %d", paint->GetRowHeight()));
  head.lines.push_back(FontLine("text", paint->GetTextFont()));
  head.lines.push_back(FontLine("caption", paint->GetCaptionFont()));
  for (int i = 0; i < columns->GetCount(); ++i) {
    CKelvoReportColumn* column = columns->GetAt(i);
    std::string line = "column " + ColumnLabel(column, i) +
                       Format(" item=%d width=%d align=%d header=%d%s%s", column->GetItemIndex(), column->GetWidth(),
                              column->GetAlignment(), column->GetHeaderAlignment(),
                              column->IsVisible() ? "" : " hidden", column->IsSortable() ? "" : " unsortable");
    // The tooltip every row shows on the column.
    CKelvoReportRecordItem* item = virtualRecord != nullptr ? virtualRecord->GetItem(column) : nullptr;
    // The virtual record and its item may both be absent, so a column without a tooltip simply
    // gets no tip.
    if (item != nullptr && !item->GetTooltip().empty()) line += " tip=" + Quoted(item->GetTooltip());
    head.lines.push_back(line);
  }
  m_sections.push_back(std::move(head));

  Section rows{m_snapshot, name + ".rows", {}, {}};
  for (int r = 0; r < table.GetRowCount(); ++r) {
    const ReportRow* row = table.GetRow(r);
    std::string header = Format("row %d ", r) + names.Of(row->GetBookmark());
    if (kind) {
      const std::string said = kind(*row);
      if (!said.empty()) header += " " + said;
    }
    // The header must stay first and the cells must keep their two-space indent, as OneLine
    // depends on both.
    std::vector<std::string> lines{header};
    for (int i = 0; i < columns->GetCount(); ++i) {
      CKelvoReportColumn* column = columns->GetAt(i);
      // Cells are looked up by column instead of being listed from the row, so each row has one
      // line per column and a missing cell shows as none.
      lines.push_back("  " + ColumnLabel(column, i) + ": " + CellLine(row->FindCell(column)));
    }
    rows.rows.push_back(std::move(lines));
  }
  m_sections.push_back(std::move(rows));

  Section footer{m_snapshot, name + ".footer", {}, {}};
  CKelvoReportRecords* records = grid.GetFooterRecords();
  for (int r = 0; r < records->GetCount(); ++r) {
    CKelvoReportRecord* record = records->GetAt(r);
    // The item count is noted separately because the loop below reaches only items that belong to
    // a column.
    footer.lines.push_back(Format("record %d ", r) + names.Of(record->GetBookmark()) +
                           Format(" items=%d", record->GetItemCount()));
    for (int i = 0; i < columns->GetCount(); ++i) {
      CKelvoReportColumn* column = columns->GetAt(i);
      footer.lines.push_back("  " + ColumnLabel(column, i) + ": " + ItemLine(record->GetItem(column)));
    }
  }
  m_sections.push_back(std::move(footer));
}

// These sections have no rows, so Digest counts and hashes them but never excerpts them.
void ModelDump::Lines(const std::string& name, const std::vector<std::string>& lines) {
  m_sections.push_back({m_snapshot, name, lines, {}});
}

std::string ModelDump::SectionText(const Section& section) {
  std::string text;
  for (const std::string& line : section.lines) text += line + "\n";
  for (const auto& row : section.rows)
    for (const std::string& line : row) text += line + "\n";
  return text;
}

std::string ModelDump::Text() const {
  std::string text;
  std::string snapshot;
  for (const Section& section : m_sections) {
    // A heading appears when the snapshot name changes. The empty test gives the first section its
    // heading even if no snapshot was named.
    if (section.snapshot != snapshot || text.empty()) text += "#### " + section.snapshot + "\n";
    snapshot = section.snapshot;
    text += "== " + section.name + "\n" + SectionText(section);
  }
  return text;
}

std::string ModelDump::Digest(size_t excerptRows) const {
  std::string text;
  for (const Section& section : m_sections) {
    const std::string body = SectionText(section);
    size_t lines = 0;
    for (char c : body) lines += c == '\n' ? 1 : 0;
    text += Format("%s/%s lines=%zu rows=%zu sha256=", section.snapshot.c_str(), section.name.c_str(), lines,
                   section.rows.size()) +
            Sha256(body) + "\n";
  }
  // Taken from the last section, so a Snapshot call with no section after it does not count.
  const std::string last = m_sections.empty() ? std::string() : m_sections.back().snapshot;
  for (const Section& section : m_sections) {
    if (section.snapshot != last || section.rows.empty()) continue;
    const size_t count = section.rows.size();
    text += "== " + section.snapshot + "/" + section.name + Format(", the first and last %zu rows\n", excerptRows);
    for (size_t i = 0; i < count; ++i) {
      // Skips the middle rows and marks the gap once. With 20 excerpt rows of 5000, rows 0 to 19
      // and 4980 to 4999 are printed; with 40 rows or fewer nothing is skipped.
      if (i >= excerptRows && i + excerptRows < count) {
        if (i == excerptRows) text += "...\n";
        continue;
      }
      text += OneLine(section.rows[i]) + "\n";
    }
  }
  return text;
}

std::string Sha256(const std::string& bytes) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  std::string hex;
  // The two-digit padding keeps leading zeros, so the result is always 64 characters.
  for (uint8_t byte : digest) hex += Format("%02x", byte);
  return hex;
}

// The ASSERT macros return from this function only, so the calling test goes on after a failure
// here.
void ExpectGolden(const std::string& file, const std::string& text, const std::function<std::string()>& dump) {
  const std::string path = std::string(KELVO_GOLDEN_FOLDER) + "/" + file;
  const char* write = std::getenv("KELVO_GOLDEN_WRITE");
  if (write != nullptr && std::string(write) == "1") {
    // Binary mode on writing and reading keeps the bytes untouched, as the comparison is byte for
    // byte.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
    std::printf("golden file written: %s\n", path.c_str());
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << path << " is missing; KELVO_GOLDEN_WRITE=1 writes it";
  const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const char* keep = std::getenv("KELVO_GOLDEN_DUMP");
  const bool keepDump = keep != nullptr && std::string(keep) == "1";
  if (golden == text && !keepDump) return;
  const std::string folder = std::string(KELVO_GOLDEN_ACTUAL_FOLDER);
  std::filesystem::create_directories(folder);
  const std::string left = folder + "/" + file + ".dump";
  {
    // The enclosing block closes the file before the failure is reported. dump is called only
    // here, so a matching run does not pay for building the full text.
    std::ofstream out(left, std::ios::binary | std::ios::trunc);
    out << (dump ? dump() : text);
  }
  if (golden == text) return;

  // The first line that differs, and the whole dump for a diff.
  std::istringstream expected(golden);
  std::istringstream actual(text);
  std::string want;
  std::string got;
  int line = 0;
  for (;;) {
    ++line;
    const bool moreWanted = static_cast<bool>(std::getline(expected, want));
    const bool moreGot = static_cast<bool>(std::getline(actual, got));
    if (!moreWanted) want = "<end of file>";
    if (!moreGot) got = "<end of dump>";
    if (want != got || (!moreWanted && !moreGot)) break;
  }
  // For a digest, the line found names the section whose counts or hash changed; the cell itself
  // has to be looked up in the dump.
  ADD_FAILURE() << "the model differs from " << path << " at line " << line << "\n  golden: " << want
                << "\n  now:    " << got << "\nthe whole dump is in " << left;
}

}  // namespace golden
