/*
 * Reads the active sheet of an .xlsx package into displayed GBK texts. XlsxWorkbook::Read opens
 * the zip as a Package and gives it to an XlsxReader, which goes from the workbook part through
 * its relationships to the shared strings, the styles and the sheet. That order matters, because
 * cells hold only indexes into the string and style tables. Package unpacks each part under a size
 * limit, TinyXML parses it, and elements are matched by local name. A failure ends the read with
 * the reason in the caller's error string.
 */
#include "XlsxWorkbook.h"

#include <minizip/unzip.h>
#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "NumberFormat.h"
#include "OsFiles.h"
#include "OsText.h"

namespace {

// The element's name without its namespace prefix.
const char* LocalName(const TiXmlElement* element) {
  const char* name = element->Value();
  const char* colon = std::strrchr(name, ':');
  return colon != nullptr ? colon + 1 : name;
}

bool Is(const TiXmlElement* element, const char* name) { return std::strcmp(LocalName(element), name) == 0; }

// A null parent gives null, so lookups can be nested without checking whether the outer element
// exists.
const TiXmlElement* FirstChild(const TiXmlNode* parent, const char* name) {
  if (parent == nullptr) return nullptr;
  for (const TiXmlElement* child = parent->FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
    if (Is(child, name)) return child;
  return nullptr;
}

// Passes over siblings with other names, so a foreign element between two rows or cells does not
// end a loop.
const TiXmlElement* NextSibling(const TiXmlElement* element, const char* name) {
  for (const TiXmlElement* next = element->NextSiblingElement(); next != nullptr; next = next->NextSiblingElement())
    if (Is(next, name)) return next;
  return nullptr;
}

// An attribute by its name without prefix ("id" finds "r:id").
const char* AttributeOf(const TiXmlElement* element, const char* name) {
  for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
    const char* attributeName = a->Name();
    const char* colon = std::strrchr(attributeName, ':');
    if (std::strcmp(colon != nullptr ? colon + 1 : attributeName, name) == 0) return a->Value();
  }
  return nullptr;
}

// True only when the whole text is a number. Null or empty text leaves out untouched, but "12a"
// returns false with out already set to 12, so a caller that goes on after a failure must not rely
// on out. A sign is accepted, which is why callers check the range themselves.
bool ParseInt(const char* text, long& out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return *end == '\0';
}

// The texts of an element's <t> children and of its runs' <t>, in order;
// phonetic runs (<rPh>) are not part of the text.
void CollectText(const TiXmlElement* parent, std::string& out) {
  for (const TiXmlElement* child = parent->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    if (Is(child, "t")) {
      // GetText gives null for an element without text.
      if (const char* text = child->GetText()) out += text;
    } else if (Is(child, "r")) {
      // Two runs holding "ab" and "cd" give "abcd".
      CollectText(child, out);
    }
  }
}

// Owns the zip handle, and is not copyable because two owners would close it twice. IsOpen has to
// be checked before ReadPart is used.
class Package {
 public:
  explicit Package(const std::string& path) {
    OsLayer::SystemPath system(path.c_str());
    m_zip = unzOpen64(system.c_str());
    while (m_zip == nullptr && system.NextForm()) m_zip = unzOpen64(system.c_str());
  }
  ~Package() {
    if (m_zip != nullptr) unzClose(m_zip);
  }
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;
  bool IsOpen() const { return m_zip != nullptr; }

  // Missing leaves error untouched, so the caller decides whether the part was required; Broken
  // comes with the reason in error.
  enum Result { Found, Missing, Broken };
  // The unpacked bytes of one entry; part names compare without case.
  Result ReadPart(const std::string& name, std::string& out, std::string& error) {
    out.clear();
    if (unzLocateFile(m_zip, name.c_str(), 2) != UNZ_OK) return Missing;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
      error = "cannot read the entry " + name;
      return Broken;
    }
    // Refuses an oversized entry before memory is reserved for it.
    if (info.uncompressed_size > XlsxWorkbook::kMaxPartBytes) {
      error = "the entry " + name + " is over 64 MiB unpacked";
      return Broken;
    }
    if (unzOpenCurrentFile(m_zip) != UNZ_OK) {
      error = "cannot unpack the entry " + name;
      return Broken;
    }
    out.reserve(static_cast<size_t>(info.uncompressed_size));
    char block[65536];
    bool ok = true;
    for (;;) {
      const int n = unzReadCurrentFile(m_zip, block, sizeof block);
      if (n < 0) {
        error = "the entry " + name + " is damaged";
        ok = false;
        break;
      }
      if (n == 0) break;
      // The stored size may lie: the limit holds for what is unpacked.
      if (out.size() + static_cast<size_t>(n) > XlsxWorkbook::kMaxPartBytes) {
        error = "the entry " + name + " is over 64 MiB unpacked";
        ok = false;
        break;
      }
      out.append(block, static_cast<size_t>(n));
    }
    // A CRC mismatch shows here.
    if (unzCloseCurrentFile(m_zip) != UNZ_OK && ok) {
      error = "the entry " + name + " fails its check";
      ok = false;
    }
    return ok ? Found : Broken;
  }

 private:
  unzFile m_zip = nullptr;
};

bool ParseXml(const std::string& bytes, const std::string& name, TiXmlDocument& document, std::string& error) {
  // The encoding is fixed to UTF-8 because the texts are later converted to GBK from UTF-8.
  document.Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (document.Error() || document.RootElement() == nullptr) {
    error = "the part " + name + " is not well-formed XML";
    return false;
  }
  return true;
}

// The part a relationship's target names, relative to the folder of the part
// whose relationships they are ("xl/"), or from the package root with a "/".
std::string ResolveTarget(const std::string& folder, const char* target) {
  if (target[0] == '/') return target + 1;
  // With folder "xl/", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml" and "../a.xml"
  // becomes "a.xml".
  std::string path = folder + target;
  // "../" steps out of the folder.
  std::vector<std::string> parts;
  size_t start = 0;
  // After the last piece start is size + 1, which ends the loop.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(start, slash - start);
    if (part == "..") {
      // A ".." at the package root is ignored.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : "/") + part;
  return out;
}

// The target is stored already resolved to a part name that ReadPart accepts.
struct Relationship {
  std::string type;
  std::string target;
};

// Fills one sheet from one package and is meant for a single Read, since the tables and m_lastRow
// carry on from whatever they hold. It keeps references only, so the package, sheet and error
// string must outlive it.
class XlsxReader {
 public:
  XlsxReader(Package& package, Worksheet& sheet, std::string& error)
      : m_package(package), m_sheet(sheet), m_error(error) {}

  bool Read() {
    std::string bytes;
    switch (m_package.ReadPart("xl/workbook.xml", bytes, m_error)) {
      case Package::Missing:
        m_error = "no workbook part (xl/workbook.xml)";
        return false;
      case Package::Broken:
        return false;
      case Package::Found:
        break;
    }
    TiXmlDocument workbook;
    if (!ParseXml(bytes, "xl/workbook.xml", workbook, m_error)) return false;
    std::map<std::string, Relationship> relationships;
    if (!ReadRelationships("xl/_rels/workbook.xml.rels", relationships)) return false;

    const TiXmlElement* root = workbook.RootElement();
    long activeTab = 0;
    if (const TiXmlElement* view = FirstChild(FirstChild(root, "bookViews"), "workbookView")) {
      const char* tab = view->Attribute("activeTab");
      // ParseInt may have stored a partial number, so a bad value is set back to the first tab.
      if (tab != nullptr && (!ParseInt(tab, activeTab) || activeTab < 0)) activeTab = 0;
    }
    std::vector<std::string> sheetIds;
    for (const TiXmlElement* s = FirstChild(FirstChild(root, "sheets"), "sheet"); s != nullptr; s = NextSibling(s, "sheet")) {
      // Finds "r:id", the key into the relationships; "sheetId" does not match, because the whole
      // local name is compared.
      const char* id = AttributeOf(s, "id");
      // A sheet without an id still takes its place, or activeTab would count to the wrong sheet.
      sheetIds.push_back(id != nullptr ? id : "");
    }
    if (sheetIds.empty()) {
      m_error = "the workbook has no sheet";
      return false;
    }
    // A tab past the last sheet falls back to the first one.
    if (activeTab >= static_cast<long>(sheetIds.size())) activeTab = 0;
    auto sheetRelation = relationships.find(sheetIds[static_cast<size_t>(activeTab)]);
    if (sheetRelation == relationships.end()) {
      m_error = "the active sheet has no part";
      return false;
    }
    // The usual part names serve when no relationship names these parts.
    std::string sharedStringsPart = "xl/sharedStrings.xml", stylesPart = "xl/styles.xml";
    for (const auto& [id, relation] : relationships) {
      // Only the end of the type is compared, because the transitional and strict forms of the
      // format use different prefixes.
      if (EndsWith(relation.type, "/sharedStrings")) sharedStringsPart = relation.target;
      if (EndsWith(relation.type, "/styles")) stylesPart = relation.target;
    }
    // The sheet comes last because its cells look up both tables; the first failure skips the
    // rest.
    return ReadSharedStrings(sharedStringsPart) && ReadStyles(stylesPart) && ReadSheet(sheetRelation->second.target);
  }

 private:
  static bool EndsWith(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
  }

  // A missing optional part is fine; a broken one is not.
  bool ReadOptional(const std::string& name, TiXmlDocument& document, bool& found) {
    std::string bytes;
    const Package::Result result = m_package.ReadPart(name, bytes, m_error);
    found = result == Package::Found;
    if (result == Package::Broken) return false;
    return !found || ParseXml(bytes, name, document, m_error);
  }

  bool ReadRelationships(const std::string& name, std::map<std::string, Relationship>& out) {
    TiXmlDocument document;
    bool found = false;
    if (!ReadOptional(name, document, found)) return false;
    // Here a missing part is an error, because the sheet's part is reached only through a
    // relationship.
    if (!found) {
      m_error = "the workbook has no relationships part";
      return false;
    }
    for (const TiXmlElement* r = FirstChild(document.RootElement(), "Relationship"); r != nullptr;
         r = NextSibling(r, "Relationship")) {
      const char* id = r->Attribute("Id");
      const char* target = r->Attribute("Target");
      const char* type = r->Attribute("Type");
      if (id == nullptr || target == nullptr) continue;
      // When an id occurs twice, the later entry wins.
      out[id] = {type != nullptr ? type : "", ResolveTarget("xl/", target)};
    }
    return true;
  }

  bool ReadSharedStrings(const std::string& name) {
    TiXmlDocument document;
    bool found = false;
    if (!ReadOptional(name, document, found)) return false;
    // A workbook without shared strings is valid, for example one holding only numbers.
    if (!found) return true;
    for (const TiXmlElement* si = FirstChild(document.RootElement(), "si"); si != nullptr; si = NextSibling(si, "si")) {
      std::string text;
      CollectText(si, text);
      // Empty strings are added too, because cells refer to entries by position.
      m_sharedStrings.push_back(OsLayer::Utf8TextToGbk(text.data(), text.size()));
    }
    return true;
  }

  bool ReadStyles(const std::string& name) {
    TiXmlDocument document;
    bool found = false;
    if (!ReadOptional(name, document, found)) return false;
    if (!found) return true;
    const TiXmlElement* root = document.RootElement();
    std::map<long, NumberFormat> custom;
    for (const TiXmlElement* f = FirstChild(FirstChild(root, "numFmts"), "numFmt"); f != nullptr; f = NextSibling(f, "numFmt")) {
      long id = 0;
      const char* code = f->Attribute("formatCode");
      // Entries without a usable id or code are skipped; a code NumberFormat cannot shape is still
      // stored, as the unshaped format.
      if (ParseInt(f->Attribute("numFmtId"), id) && code != nullptr) custom[id] = NumberFormat::FromCode(code);
    }
    for (const TiXmlElement* xf = FirstChild(FirstChild(root, "cellXfs"), "xf"); xf != nullptr; xf = NextSibling(xf, "xf")) {
      // Without a numFmtId the id stays 0, for which BuiltIn gives the unshaped format.
      long id = 0;
      ParseInt(xf->Attribute("numFmtId"), id);
      auto found = custom.find(id);
      // One format is added per entry, because a cell's "s" is a position in this list. The file's
      // own formats are looked up first, so they win over a built-in one with the same id.
      m_cellFormats.push_back(found != custom.end() ? found->second : NumberFormat::BuiltIn(static_cast<int>(id)));
    }
    return true;
  }

  bool ReadSheet(const std::string& name) {
    std::string bytes;
    const Package::Result result = m_package.ReadPart(name, bytes, m_error);
    // ReadPart sets no message for a missing part, so it is set here.
    if (result == Package::Missing) m_error = "the active sheet's part " + name + " is missing";
    if (result != Package::Found) return false;
    TiXmlDocument document;
    if (!ParseXml(bytes, name, document, m_error)) return false;
    // The document keeps its own copies, so the unpacked text, up to 64 MiB, is released before
    // the cells are built.
    bytes.clear();
    bytes.shrink_to_fit();
    const TiXmlElement* root = document.RootElement();
    for (const TiXmlElement* row = FirstChild(FirstChild(root, "sheetData"), "row"); row != nullptr;
         row = NextSibling(row, "row")) {
      // A row without a number follows the previous one: after row 5 comes row 6.
      long rowNumber = m_lastRow + 1;
      if (const char* r = row->Attribute("r")) {
        if (!ParseInt(r, rowNumber) || rowNumber < 1 || rowNumber > Worksheet::kMaxRow) {
          m_error = std::string("a row number beyond the sheet: ") + r;
          return false;
        }
      }
      m_lastRow = static_cast<int>(rowNumber);
      int column = 0;
      for (const TiXmlElement* c = FirstChild(row, "c"); c != nullptr; c = NextSibling(c, "c")) {
        int cellRow = m_lastRow;
        if (const char* reference = c->Attribute("r")) {
          // The reference also sets column, so a cell without one continues from there: after "C5"
          // it lands in column 4. The reference's row applies to this cell alone; m_lastRow stays
          // with the row element.
          if (!XlsxWorkbook::ParseCellReference(reference, cellRow, column)) {
            m_error = std::string("a cell reference beyond XFD1048576: ") + reference;
            return false;
          }
        } else if (++column > Worksheet::kMaxColumn) {
          m_error = "a cell beyond column XFD";
          return false;
        }
        std::string text = CellText(c);
        if (!text.empty()) m_sheet.SetCell(cellRow, column, std::move(text));
      }
    }
    const TiXmlElement* dimension = FirstChild(root, "dimension");
    const char* ref = dimension != nullptr ? dimension->Attribute("ref") : nullptr;
    if (ref == nullptr) {
      // The bounding box is complete only now, after the last cell has been stored.
      m_sheet.UseCellBounds();
      return true;
    }
    const std::string range(ref);
    const size_t colon = range.find(':');
    int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
    // Without a colon substr takes the whole text, so "B2" parses as one corner; "B2:D9" gives
    // rows 2 to 9 and columns 2 to 4.
    if (!XlsxWorkbook::ParseCellReference(range.substr(0, colon).c_str(), firstRow, firstColumn) ||
        (colon != std::string::npos &&
         !XlsxWorkbook::ParseCellReference(range.substr(colon + 1).c_str(), lastRow, lastColumn))) {
      m_error = "a used range beyond XFD1048576: " + range;
      return false;
    }
    // A single reference is a range of one cell.
    if (colon == std::string::npos) {
      lastRow = firstRow;
      lastColumn = firstColumn;
    }
    m_sheet.SetUsedRange(firstRow, firstColumn, lastRow, lastColumn);
    return true;
  }

  // Gives the displayed text of one cell, "" when there is nothing to show. The type decides how
  // the value is read; a missing type or "n" means a number, shown under the cell's format.
  std::string CellText(const TiXmlElement* c) {
    const char* type = c->Attribute("t");
    const TiXmlElement* v = FirstChild(c, "v");
    const char* value = v != nullptr && v->GetText() != nullptr ? v->GetText() : "";
    std::string text;
    // Tested before the empty-value return below, because an inline string keeps its text in "is"
    // and not in "v".
    if (type != nullptr && std::strcmp(type, "inlineStr") == 0) {
      if (const TiXmlElement* is = FirstChild(c, "is")) CollectText(is, text);
      return OsLayer::Utf8TextToGbk(text.data(), text.size());
    }
    if (*value == '\0') return text;
    if (type != nullptr && std::strcmp(type, "s") == 0) {
      long index = -1;
      // An index outside the table leaves the cell empty and does not fail the read.
      if (ParseInt(value, index) && index >= 0 && static_cast<size_t>(index) < m_sharedStrings.size())
        return m_sharedStrings[static_cast<size_t>(index)];
      return text;
    }
    if (type != nullptr && std::strcmp(type, "b") == 0) return std::strcmp(value, "0") == 0 ? "FALSE" : "TRUE";
    if (type != nullptr && std::strcmp(type, "n") != 0) {
      // "str" (a formula's text), "e" (an error such as "#DIV/0!"), "d" (an ISO date): the text as stored.
      return OsLayer::Utf8TextToGbk(value, std::strlen(value));
    }
    char* end = nullptr;
    const double number = std::strtod(value, &end);
    // A value that is not a number to its very end is shown as stored.
    if (end == value || *end != '\0') return OsLayer::Utf8TextToGbk(value, std::strlen(value));
    long style = 0;
    // A missing, malformed or out-of-range style falls back to the unshaped format. With a style
    // of format 10, the value 0.1234 shows as "12.34%".
    const NumberFormat format = ParseInt(c->Attribute("s"), style) && style >= 0 &&
                                        static_cast<size_t>(style) < m_cellFormats.size()
                                    ? m_cellFormats[static_cast<size_t>(style)]
                                    : NumberFormat();
    return format.Render(number);
  }

  Package& m_package;
  Worksheet& m_sheet;
  std::string& m_error;
  std::vector<std::string> m_sharedStrings;
  std::vector<NumberFormat> m_cellFormats;
  int m_lastRow = 0;
};

}  // namespace

// Accepts references such as "B7", "$B$7" or "b7". row and column are written only on success, so
// a caller's values survive a failure.
bool XlsxWorkbook::ParseCellReference(const char* text, int& row, int& column) {
  if (text == nullptr) return false;
  const char* p = text;
  if (*p == '$') ++p;
  long c = 0;
  int letters = 0;
  for (; (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'); ++p) {
    if (++letters > 3) return false;
    // Letters are digits in base 26 counted from 1: "XFD" gives 24, then 24 * 26 + 6 = 630, then
    // 630 * 26 + 4 = 16384, the last column.
    c = c * 26 + ((*p | 0x20) - 'a' + 1);
  }
  if (*p == '$') ++p;
  long r = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // The caps on letters and digits keep the numbers far from overflow before the range is
    // checked below.
    if (++digits > 7) return false;
    r = r * 10 + (*p - '0');
  }
  if (*p != '\0' || letters == 0 || digits == 0) return false;
  if (c < 1 || c > Worksheet::kMaxColumn || r < 1 || r > Worksheet::kMaxRow) return false;
  row = static_cast<int>(r);
  column = static_cast<int>(c);
  return true;
}

std::unique_ptr<Workbook> XlsxWorkbook::Read(const std::string& path, std::string& error) {
  Package package(path);
  if (!package.IsOpen()) {
    error = "not a zip archive or cannot be opened: " + path;
    return nullptr;
  }
  std::unique_ptr<XlsxWorkbook> book(new XlsxWorkbook);
  // The reader writes straight into the new book's sheet; if it fails, the half-filled book is
  // dropped and null is returned.
  XlsxReader reader(package, book->m_sheet, error);
  if (!reader.Read()) return nullptr;
  return book;
}
