// The report grid under a live feed: 10,000 rows of 40 columns in virtual
// mode over a ReportTable, one cell of every row changed per 500 ms batch.
// Measured: applying a batch to the table, and applying it plus repainting
// the rows the grid shows (offscreen, a 1200 x 800 grid).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QTreeView>
#include <cstdio>
#include <memory>
#include <vector>

#include "CKelvoReportColumn.h"
#include "CKelvoReportControl.h"
#include "ColorRef.h"
#include "ReportCell.h"
#include "ReportGridWidget.h"
#include "ReportRecord.h"
#include "ReportRow.h"
#include "ReportTable.h"

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 40;

QApplication& App() {
  static int argc = 1;
  static char name[] = "grid_model_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

struct Grid {
  Grid() {
    App();
    char text[32];
    for (int c = 0; c < kColumns; ++c) {
      std::snprintf(text, sizeof(text), "列%d", c);
      columns.push_back(control.AddColumn(new CKelvoReportColumn(c, text, 70)));
    }
    table.SetColumnCount(kColumns);
    for (int r = 0; r < kRows; ++r) {
      auto* row = new ReportRow();
      for (int c = 0; c < kColumns; ++c) {
        auto* cell = new ReportCell();
        std::snprintf(text, sizeof(text), "%d.%02d", r * 7 + c, c);
        cell->SetText(text);
        row->SetCell(columns[c], cell);
      }
      table.AddRow(row);
    }
    control.SetVirtualMode(new ReportRecord(&table, kColumns), kRows);
    control.Populate();
    widget = std::make_unique<ReportGridWidget>(&control);
    widget->resize(1200, 800);
    widget->show();
    QApplication::processEvents();
  }
  // One batch: every row gets a new price in its own column, red or green.
  void ApplyBatch(int batch) {
    char text[32];
    for (int r = 0; r < kRows; ++r) {
      ReportCell* cell = table.GetRow(r)->GetCell(columns[(r + batch) % kColumns]);
      std::snprintf(text, sizeof(text), "%d.%02d", r + batch, batch % 100);
      cell->SetText(text);
      cell->SetForeColor(batch % 2 ? MakeColorRef(255, 0, 0) : MakeColorRef(0, 128, 0));
    }
  }
  void Repaint() {
    control.RedrawControl();
    widget->GetTreeView()->viewport()->repaint();
  }
  CKelvoReportControl control;
  ReportTable table;
  std::vector<CKelvoReportColumn*> columns;
  std::unique_ptr<ReportGridWidget> widget;
};

Grid& TheGrid() {
  static Grid grid;
  return grid;
}

void BM_ApplyBatch(benchmark::State& state) {
  Grid& grid = TheGrid();
  int batch = 0;
  for (auto _ : state) grid.ApplyBatch(++batch);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ApplyBatch)->Unit(benchmark::kMillisecond);

void BM_RepaintVisibleRows(benchmark::State& state) {
  Grid& grid = TheGrid();
  for (auto _ : state) grid.Repaint();
}
BENCHMARK(BM_RepaintVisibleRows)->Unit(benchmark::kMillisecond);

void BM_ApplyBatchAndRepaint(benchmark::State& state) {
  Grid& grid = TheGrid();
  int batch = 0;
  for (auto _ : state) {
    grid.ApplyBatch(++batch);
    grid.Repaint();
  }
}
BENCHMARK(BM_ApplyBatchAndRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
