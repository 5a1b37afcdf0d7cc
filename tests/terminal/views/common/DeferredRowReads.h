#pragma once
// What the account panes' tests of rows written when read share: a read of
// rows as a paint reads them, and the comparison of a run that leaves pushed
// rows stale with the same run writing them at once.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"

class CKelvoReportColumn;

// The text and colours of every cell under columns (null ones skipped) of the
// rows at display indexes [first, first + count). Not the sort keys: a column
// written on a marked change keeps the value of that change, a row written
// later the value at its write, and the two differ by less than the marking
// tolerance, never in the text.
inline std::string ReadShownRows(const ReportTable& table, int first, int count,
                                 const std::vector<CKelvoReportColumn*>& columns) {
  std::ostringstream out;
  for (int i = first; i < first + count && i < table.GetRowCount(); ++i) {
    const ReportRow* row = table.GetRow(i);
    out << "row " << i << ":";
    for (CKelvoReportColumn* column : columns) {
      const ReportCell* cell = column != nullptr ? row->FindCell(column) : nullptr;
      if (cell != nullptr)
        out << " [" << cell->GetText() << "|" << cell->GetForeColor() << "|" << cell->GetBackColor() << "]";
    }
    out << "\n";
  }
  return out.str();
}

// steps random steps of a pane: step(random) does one (a push, a flash end,
// an answer) or returns false, and then a random screenful of the rowCount
// rows is read; last every row is read. What each read saw.
inline std::vector<std::string> RunStepsAndReads(int steps, int rowCount, std::mt19937& random,
                                                 const std::function<bool(std::mt19937&)>& step,
                                                 const std::function<std::string(int, int)>& read) {
  std::vector<std::string> seen;
  for (int i = 0; i < steps; ++i) {
    if (step(random)) continue;
    const int first = static_cast<int>(random() % rowCount);
    seen.push_back(read(first, 30));
  }
  seen.push_back(read(0, rowCount));
  return seen;
}

// run(defer, flick) makes a fresh book and pane and returns what each of its
// reads saw; with flashing on and off, the run with pushed rows left stale
// sees what the run writing them at once sees.
inline void ExpectDeferredRowsReadAsWritten(const std::function<std::vector<std::string>(bool, bool)>& run) {
  for (bool flick : {true, false}) {
    SCOPED_TRACE(flick ? "flashing" : "not flashing");
    const std::vector<std::string> written = run(false, flick);
    const std::vector<std::string> deferred = run(true, flick);
    ASSERT_EQ(deferred.size(), written.size());
    ASSERT_GT(written.size(), 2u);
    for (size_t i = 0; i < written.size(); ++i) EXPECT_EQ(deferred[i], written[i]) << "read " << i;
  }
}
