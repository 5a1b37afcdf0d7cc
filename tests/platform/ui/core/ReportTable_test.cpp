/*
 * Checks a table of report rows: the order rows are shown in, adding, moving and removing them,
 * the cells a row keeps per column, and sorting by one column. Small helpers build rows, the tests
 * pass them to a table, and DisplayTexts reads the result back in display order. The sorting tests
 * describe rows as keys first, and call CompareRows directly only after Sort has been given the
 * column. The tests never delete a row that they have added to a table.
 */
#include "ReportTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "CKelvoReportColumn.h"
#include "ReportCell.h"
#include "ReportRow.h"

namespace {

// Rows are given the column's address, so helpers and tests must share this one object. As a
// global it outlives the rows that refer to it.
CKelvoReportColumn g_column(0, "col", 50);
CKelvoReportColumn g_other(1, "other", 50);

ReportRow* RowWithText(const char* text) {
  auto* row = new ReportRow();
  auto* cell = new ReportCell();
  cell->SetText(text);
  row->SetCell(&g_column, cell);
  return row;
}

std::vector<std::string> DisplayTexts(const ReportTable& table) {
  std::vector<std::string> out;
  for (int i = 0; i < table.GetRowCount(); ++i) {
    ReportCell* cell = table.GetRow(i)->FindCell(&g_column);
    out.push_back(cell != nullptr ? cell->GetText() : "<none>");
  }
  return out;
}

TEST(ReportTable, DisplayIndexesRunFromTheBackWhenDescending) {
  ReportTable table;
  ReportRow* a = RowWithText("a");
  ReportRow* b = RowWithText("b");
  ReportRow* c = RowWithText("c");
  table.AddRow(a);
  table.AddRow(b);
  table.AddRow(c);
  EXPECT_EQ(a->GetTable(), &table);
  // The vector stays a, b, c and only the reading of indexes turns round: display index i is
  // vector index count - 1 - i, so 0 gives c and a has 2.
  table.SetAscending(false);
  EXPECT_EQ(table.GetRow(0), c);
  EXPECT_EQ(a->GetIndex(), 2);  // display index, not vector index
  // In descending order 3 and -1 would map to vector indexes -1 and 3, both outside the three
  // rows.
  EXPECT_EQ(table.GetRow(3), nullptr);
  EXPECT_EQ(table.GetRow(-1), nullptr);

  table.InsertRow(0, RowWithText("x"));  // shown first: the end of the vector
  EXPECT_EQ(DisplayTexts(table), (std::vector<std::string>{"x", "c", "b", "a"}));
  table.InsertRow(1, RowWithText("y"));  // before c in display order
  EXPECT_EQ(DisplayTexts(table), (std::vector<std::string>{"x", "y", "c", "b", "a"}));
  // Last on display is the front of the vector while descending, which now holds z, a, b, c, y, x.
  table.InsertRow(99, RowWithText("z"));  // beyond the end: shown last
  EXPECT_EQ(DisplayTexts(table), (std::vector<std::string>{"x", "y", "c", "b", "a", "z"}));

  // The target is a display index, so a goes to the end of the vector: z, b, c, y, x, a. That is
  // the order seen below once ascending is on again.
  table.MoveRow(0, a);
  EXPECT_EQ(DisplayTexts(table), (std::vector<std::string>{"a", "x", "y", "c", "b", "z"}));
  ReportRow stranger;
  table.MoveRow(0, &stranger);  // not held: nothing changes
  EXPECT_EQ(DisplayTexts(table), (std::vector<std::string>{"a", "x", "y", "c", "b", "z"}));
  EXPECT_EQ(stranger.GetIndex(), -1);
  EXPECT_FALSE(table.Contains(&stranger));
  // A row that is not held is answered with the row count, 6 here, not with -1 as GetIndex does.
  EXPECT_EQ(table.RemoveRow(&stranger), table.GetRowCount());

  table.SetAscending(true);
  EXPECT_EQ(DisplayTexts(table), (std::vector<std::string>{"z", "b", "c", "y", "x", "a"}));
  // b leaves vector index 1 and c moves into it, so a loop could go on from the returned index.
  EXPECT_EQ(table.RemoveRow(b), 1);  // the vector index after it
  table.RemoveAt(0);                 // vector index
  table.RemoveAt(17);                // ignored
  EXPECT_EQ(DisplayTexts(table), (std::vector<std::string>{"c", "y", "x", "a"}));
  table.Clear();
  table.RemoveAt(0);
  EXPECT_EQ(table.GetRowCount(), 0);
}

TEST(ReportTable, RemoveRowsDropsThePickedRowsInOnePassAndKeepsTheOthersInOrder) {
  struct Case {
    const char* drop;  // the texts of the rows picked
    std::vector<std::string> ascending;
    std::vector<std::string> descending;
  } cases[] = {
      {"", {"a", "b", "c", "d", "e"}, {"e", "d", "c", "b", "a"}},
      {"bd", {"a", "c", "e"}, {"e", "c", "a"}},  // from the middle
      {"ae", {"b", "c", "d"}, {"d", "c", "b"}},  // both ends
      {"bcd", {"a", "e"}, {"e", "a"}},           // a run
      {"abcde", {}, {}},
  };
  for (const Case& c : cases) {
    ReportTable table;
    for (const char* text : {"a", "b", "c", "d", "e"}) table.AddRow(RowWithText(text));
    int asked = 0;
    const std::string drop = c.drop;
    const int removed = table.RemoveRows([&](const ReportRow* row) {
      ++asked;
      // Row texts are single letters, so find works as a set test: "bd" picks b and d and leaves
      // a, c and e.
      return drop.find(row->FindCell(&g_column)->GetText()) != std::string::npos;
    });
    EXPECT_EQ(asked, 5) << c.drop;  // each row once
    EXPECT_EQ(removed, static_cast<int>(drop.size())) << c.drop;
    EXPECT_EQ(DisplayTexts(table), c.ascending) << c.drop;
    table.SetAscending(false);
    EXPECT_EQ(DisplayTexts(table), c.descending) << c.drop;
    // The table goes on from what stayed.
    table.SetAscending(true);
    table.AddRow(RowWithText("f"));
    EXPECT_EQ(DisplayTexts(table).back(), "f") << c.drop;
    // Five rows, less the removed ones, plus f: 4 for "bd", and f alone after "abcde".
    EXPECT_EQ(table.GetRowCount(), 6 - removed) << c.drop;
  }
}

TEST(ReportTable, CellSlotsAndBookmarks) {
  ReportRow row;
  EXPECT_EQ(row.GetCell(&g_other), nullptr);
  EXPECT_EQ(row.GetCellCount(), 1);  // the look-up left an empty slot
  auto* first = new ReportCell();
  row.SetCell(&g_column, first);
  row.SetCell(&g_column, new ReportCell());  // the earlier cell is deleted, not leaked
  // One empty slot under g_other and one under g_column, since the second cell took over the slot
  // of the first.
  EXPECT_EQ(row.GetCellCount(), 2);
  row.SetBackColor(0x123456);
  EXPECT_EQ(row.GetCell(&g_column)->GetBackColor(), 0x123456);
  int data = 5;
  row.SetBookmark(&data);
  EXPECT_EQ(row.GetBookmark(), &data);
  row.DeleteCells();
  EXPECT_EQ(row.GetCellCount(), 0);

  ReportCell cell;
  EXPECT_EQ(cell.GetForeColor(), -1);
  EXPECT_EQ(cell.GetBackColor(), -1);
  EXPECT_EQ(cell.GetDrawStyle(), -1);
  // These two defaults matter for sorting: a cell with no key set is compared as -1 and -1.0.
  EXPECT_EQ(cell.GetIntKey(), -1);
  EXPECT_EQ(cell.GetDoubleKey(), -1.0);
  EXPECT_EQ(cell.GetIcon(), -1);
  EXPECT_FALSE(cell.IsBold());
}

// Cells set in any order are found one by one and many at once, a column
// without a cell giving null.
TEST(ReportTable, CellsAreFoundAloneAndInOneWalk) {
  CKelvoReportColumn columns[8] = {{0, "a", 10}, {1, "b", 10}, {2, "c", 10}, {3, "d", 10},
                                   {4, "e", 10}, {5, "f", 10}, {6, "g", 10}, {7, "h", 10}};
  ReportRow row;
  std::vector<ReportCell*> cells(8, nullptr);
  for (int i : {5, 0, 7, 2, 3}) {
    cells[i] = new ReportCell();
    row.SetCell(&columns[i], cells[i]);
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(row.FindCell(&columns[i]), cells[i]) << i;
  std::vector<const CKelvoReportColumn*> asked;
  for (auto& column : columns) asked.push_back(&column);
  // FindCells is handed the columns in address order. std::less gives a total order even for
  // unrelated pointers, which a bare < does not promise.
  std::sort(asked.begin(), asked.end(), std::less<const CKelvoReportColumn*>());
  std::vector<ReportCell*> found(asked.size());
  row.FindCells(asked.data(), static_cast<int>(asked.size()), found.data());
  for (size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(found[i], row.FindCell(asked[i])) << i;
}

// Describes one row for the sorting tests. RowWithKey sets only the key that kind names and
// ignores the other number; for the last two kinds it ignores the text too.
struct Key {
  enum Kind { kText, kInt, kDouble, kNoCell, kNullCell } kind;
  const char* text;
  int32_t intKey;
  double doubleKey;
};

ReportRow* RowWithKey(const Key& key) {
  auto* row = new ReportRow();
  // There are two ways to lack a cell: no slot at all, as here, or a slot holding null, as below.
  // Sorting has to treat both alike.
  if (key.kind == Key::kNoCell) return row;
  if (key.kind == Key::kNullCell) {
    row->GetCell(&g_column);  // a slot without a cell
    return row;
  }
  auto* cell = new ReportCell();
  cell->SetText(key.text);
  if (key.kind == Key::kInt) cell->SetIntKey(key.intKey);
  if (key.kind == Key::kDouble) cell->SetDoubleKey(key.doubleKey);
  row->SetCell(&g_column, cell);
  return row;
}

// The int key decides first, then the double key, then the text. With ints -7, unset, 0 and 5, the
// unset row lands between -7 and 0 whatever its text is. '1' is a smaller byte than '9', so "10"
// precedes "9"; bytes from 0x80 up would be negative as signed chars and come before "zz".
TEST(ReportTable, SortOrdersByIntThenDoubleKeyThenTextBytes) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::vector<std::string> sorted;
  };
  for (const Case& c : std::vector<Case>{
           {"text compares bytes: 10 before 9",
            {{Key::kText, "9", -1, -1}, {Key::kText, "10", -1, -1}, {Key::kText, "", -1, -1}},
            {"", "10", "9"}},
           {"unset int keys sort as -1, before positive ones",
            {{Key::kInt, "5", 5, -1}, {Key::kText, "unset", -1, -1}, {Key::kInt, "0", 0, -1}, {Key::kInt, "-7", -7, -1}},
            {"-7", "unset", "0", "5"}},
           {"double keys, unset as -1.0",
            {{Key::kDouble, "2.5", -1, 2.5}, {Key::kText, "unset", -1, -1}, {Key::kDouble, "-3", -1, -3.0}},
            {"-3", "unset", "2.5"}},
           {"GBK bytes are unsigned: Chinese text after ASCII",
            {{Key::kText, "卖", -1, -1}, {Key::kText, "zz", -1, -1}, {Key::kText, "买", -1, -1}},
            {"zz", "买", "卖"}},
       }) {
    ReportTable table;
    for (const Key& key : c.keys) table.AddRow(RowWithKey(key));
    table.Sort(&g_column);
    EXPECT_EQ(table.GetSortColumn(), &g_column);
    EXPECT_EQ(DisplayTexts(table), c.sorted) << c.what;
  }
}

// Rows without the sort cell, null cells and NaN keys count as unset keys with
// an empty text, so the order is a strict weak one that std::sort can use.
TEST(ReportTable, RowsWithoutTheSortCellNullCellsAndNaNKeysSortAsUnsetAndEmpty) {
  // Compared as it is, a NaN would be equivalent to both -9.5 and 0.5, which are not equivalent to
  // each other, so the order would break.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Key> kinds = {{Key::kNoCell, "", -1, -1},      {Key::kNullCell, "", -1, -1},
                                  {Key::kDouble, "", -1, nan},     {Key::kText, "", -1, -1},
                                  {Key::kText, "b", -1, -1},       {Key::kInt, "3", 3, -1},
                                  {Key::kInt, "-2", -2, -1},       {Key::kDouble, "0.5", -1, 0.5},
                                  {Key::kDouble, "-9.5", -1, -9.5}};
  // Irreflexive, asymmetric and transitive over every triple, equivalence transitive too.
  std::vector<ReportRow*> rows;
  ReportTable table;
  for (const Key& k : kinds) {
    // rows keeps the order of kinds while the table reorders its own list, so rows[i] still
    // belongs to kinds[i] after the sort.
    rows.push_back(RowWithKey(k));
    table.AddRow(rows.back());
  }
  // Int -2 comes first, then the rows with an unset int by double key: -9.5, the four unset and
  // empty ones, "b", 0.5. Int 3 is last.
  table.Sort(&g_column);
  auto less = [](const ReportRow* a, const ReportRow* b) { return ReportTable::CompareRows(a, b); };
  for (ReportRow* a : rows) {
    EXPECT_FALSE(less(a, a));
    for (ReportRow* b : rows) {
      if (less(a, b)) {
        EXPECT_FALSE(less(b, a));
      }
      for (ReportRow* c : rows) {
        if (less(a, b) && less(b, c)) {
          EXPECT_TRUE(less(a, c));
        }
        const bool ab = !less(a, b) && !less(b, a);
        const bool bc = !less(b, c) && !less(c, b);
        if (ab && bc) {
          EXPECT_TRUE(!less(a, c) && !less(c, a));
        }
      }
    }
  }
  // The four "unset and empty" rows are equivalent to one another.
  EXPECT_FALSE(less(rows[0], rows[1]) || less(rows[1], rows[0]));
  EXPECT_FALSE(less(rows[2], rows[3]) || less(rows[3], rows[2]));
  EXPECT_TRUE(less(rows[0], rows[4]));  // "" before "b"
  EXPECT_TRUE(less(rows[6], rows[0]));  // int -2 before unset (-1)
  EXPECT_TRUE(less(rows[0], rows[5]));  // unset before int 3

  // A large shuffled table of such rows sorts without fault and in order.
  std::mt19937 random(7);
  ReportTable big;
  for (int i = 0; i < 2000; ++i) big.AddRow(RowWithKey(kinds[random() % kinds.size()]));
  big.Sort(&g_column);
  // Neighbours may be equal, so the later row must merely not be less than the earlier one.
  for (int i = 1; i < big.GetRowCount(); ++i) EXPECT_FALSE(less(big.GetRow(i), big.GetRow(i - 1)));
}

}  // namespace
