#pragma once
// Workbook files made at test time: .xlsx by libxlsxwriter, .xls by the
// python3-xlwt script beside this header, and hand-made zip packages through
// minizip for the broken ones. Texts given as GBK are written as UTF-8, as
// the writers expect.
#include <iconv.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace workbookfixtures {

// GBK to UTF-8 for the writers (test code only).
inline std::string Utf8(const std::string& gbk) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  std::string out(gbk.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(gbk.data());
  size_t inLeft = gbk.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

using Rows = std::vector<std::vector<std::string>>;

// One sheet of GBK texts, each cell a string (an empty text leaves the cell
// out); constantMemory writes inline strings, otherwise shared ones.
inline bool WriteXlsxRows(const std::string& path, const Rows& rows, bool constantMemory = true) {
  lxw_workbook_options options = {};
  options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
  if (book == nullptr) return false;
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].empty())
        worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), Utf8(rows[r][c]).c_str(),
                               nullptr);
  return workbook_close(book) == LXW_NO_ERROR;
}

// The rows of a comma-separated GBK text as a one-sheet workbook.
inline Rows SplitLines(const std::vector<std::string>& lines) {
  Rows rows;
  for (const std::string& line : lines) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (;;) {
      const size_t comma = line.find(',', start);
      cells.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

// The .xls writer: each line of its input a row of tab-separated cells of the
// current sheet ("i:" an integer, "d:" a number, else text; "#sheet NAME"
// starts a sheet). KVTEST_XLS_SCRIPT names the script; Debian's python3 runs it,
// which has python3-xlwt.
inline bool WriteXls(const std::string& path, const std::string& utf8Script, const char* script) {
  const std::string input = path + ".in";
  std::FILE* f = std::fopen(input.c_str(), "wb");
  if (f == nullptr) return false;
  std::fwrite(utf8Script.data(), 1, utf8Script.size(), f);
  std::fclose(f);
  const std::string command = std::string("/usr/bin/python3 '") + script + "' '" + path + "' < '" + input + "'";
  const int status = std::system(command.c_str());
  std::remove(input.c_str());
  return status == 0;
}

inline bool WriteXlsRows(const std::string& path, const Rows& rows, const char* script) {
  std::string text = "#sheet Sheet1\n";
  for (const auto& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) text += (c != 0 ? "\t" : "") + Utf8(row[c]);
    text += '\n';
  }
  return WriteXls(path, text, script);
}

using Entries = std::vector<std::pair<std::string, std::string>>;

inline bool WriteZip(const std::string& path, const Entries& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  bool ok = true;
  for (const auto& [name, content] : entries) {
    zip_fileinfo info = {};
    ok = ok && zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     Z_DEFAULT_COMPRESSION, 1) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

inline Entries ReadZip(const std::string& path) {
  Entries entries;
  unzFile zip = unzOpen64(path.c_str());
  if (zip == nullptr) return entries;
  for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
    char name[512];
    unz_file_info64 info{};
    unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    std::string content(static_cast<size_t>(info.uncompressed_size), '\0');
    unzOpenCurrentFile(zip);
    if (!content.empty()) unzReadCurrentFile(zip, content.data(), static_cast<unsigned>(content.size()));
    unzCloseCurrentFile(zip);
    entries.emplace_back(name, std::move(content));
  }
  unzClose(zip);
  return entries;
}

// A package of one sheet with the given worksheet XML body (inside <sheetData>
// unless whole is set, then the whole sheet part).
inline Entries MinimalPackage(const std::string& sheetXml, bool whole = false) {
  const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  const std::string rns = "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  return {
      {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
      {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook " + ns + " " + rns +
                              "><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\"?><Relationships><Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
       "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml",
       whole ? sheetXml : "<?xml version=\"1.0\"?><worksheet " + ns + "><sheetData>" + sheetXml + "</sheetData></worksheet>"},
  };
}

}  // namespace workbookfixtures
