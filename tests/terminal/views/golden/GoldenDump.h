#pragma once
// The golden comparison of the report panes' models. A run dumps, snapshot by
// snapshot, every grid of a pane (its columns, every row of its table in
// display order with every cell under every column, the footer records) and
// the lines a test adds (what the pane posted to other windows and called on
// its neighbours). Objects appear by name, never by address.
//
// The dump is compared with a file in this folder: the whole text for a small
// book, or for a large one a SHA-256 per section with its line and row counts
// and the first and last rows of the last snapshot's grids. A mismatch names
// the first line that differs and leaves the whole dump beside the test
// program (golden-actual/<file>.dump) to diff against a dump of the code
// before the change; KELVO_GOLDEN_DUMP=1 leaves that dump on a match too, for
// making the one to diff against.
//
// KELVO_GOLDEN_WRITE=1 in the environment writes the golden files anew from
// the code as it is, e.g.
//   KELVO_GOLDEN_WRITE=1 ctest --test-dir build/release -R golden
// and the tests pass; check the files' diff before committing them.
//
// Texts are GBK bytes, as the panes hold them (iconv -f GBK to read them).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CKelvoReportControl;
class ReportRow;
class ReportTable;

namespace golden {

// The names of the objects a bookmark or a message's integer points at.
class ObjectNames {
 public:
  void Add(const void* object, const std::string& name) { m_names[object] = name; }
  // What names an object the map lacks; "?" without one.
  void SetFallback(std::function<std::string(const void*)> fallback) { m_fallback = std::move(fallback); }
  // "-" for null.
  std::string Of(const void* object) const;
  // A named object's name, else the number.
  std::string OfValue(intptr_t value) const;

 private:
  std::map<const void*, std::string> m_names;
  std::function<std::string(const void*)> m_fallback;
};

// What a pane's own code says of a row beyond its bookmark ("" for nothing).
using RowKind = std::function<std::string(const ReportRow&)>;

class ModelDump {
 public:
  // The sections that follow belong to this snapshot.
  void Snapshot(const std::string& name) { m_snapshot = name; }
  // The grid's columns and shown rows, every row of the table and the footer
  // records, in three sections: <name>.grid, <name>.rows and <name>.footer.
  void Grid(const std::string& name, CKelvoReportControl& grid, const ReportTable& table, const ObjectNames& names,
            const RowKind& kind = nullptr);
  // A section of lines the test made.
  void Lines(const std::string& name, const std::vector<std::string>& lines);

  // Everything, one line per cell.
  std::string Text() const;
  // Per section its counts and digest, then the first and last rows of the
  // last snapshot's row sections, one line per row.
  std::string Digest(size_t excerptRows = 20) const;

 private:
  struct Section {
    std::string snapshot;
    std::string name;
    std::vector<std::string> lines;
    // Each row's header line and one line per cell; empty outside row sections.
    std::vector<std::vector<std::string>> rows;
  };
  static std::string SectionText(const Section& section);

  std::string m_snapshot;
  std::vector<Section> m_sections;
};

// Compares text with the golden file of that name (in this folder); with
// KELVO_GOLDEN_WRITE=1 writes it instead. dump, when given, makes what is
// left beside the program on a mismatch instead of text itself.
void ExpectGolden(const std::string& file, const std::string& text, const std::function<std::string()>& dump = nullptr);

// The hexadecimal SHA-256 of the bytes.
std::string Sha256(const std::string& bytes);

}  // namespace golden
