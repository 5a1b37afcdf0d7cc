// A frame with two docked report grids of sample rows: accounts in virtual
// mode over a ReportTable (sorted by header clicks), positions in record mode
// with tree children and a total row. With --screenshot <file> it saves a
// picture of its window once it is drawn and quits.
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "CKelvoCommandBars.h"
#include "CKelvoDockingPane.h"
#include "CKelvoDockingPaneLayout.h"
#include "CKelvoDockingPaneManager.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CKelvoStatusBar.h"
#include "ColorRef.h"
#include "CommandRegistry.h"
#include "KelvoApplication.h"
#include "ReportAlignment.h"
#include "ReportCell.h"
#include "ReportColumnTable.h"
#include "ReportGridWidget.h"
#include "ReportRecord.h"
#include "ReportRow.h"
#include "ReportTable.h"

namespace {

// One sample account. The text fields point at string literals, so they need no freeing. Equity is
// the divisor of the risk percentage, so a new row must not have zero equity.
struct AccountRow {
  const char* id;
  const char* name;
  double equity;
  double margin;
  double profit;
};

// The values reach the branches of the cell formatting: only A1004 and A1010 have a margin above
// 80% of equity, and A1006 has a profit of exactly zero, which is coloured like a gain.
const AccountRow kAccounts[] = {
    {"A1001", "趋势一号", 1250300.50, 820150.00, 35210.00},  {"A1002", "套利二号", 980200.00, 310500.20, -12030.50},
    {"A1003", "稳健三号", 3020150.80, 990300.00, 8120.00},   {"A1004", "量化四号", 450600.00, 402100.00, -40500.00},
    {"A1005", "期权五号", 1800900.30, 650800.00, 15090.90},  {"A1006", "对冲六号", 2200000.00, 1200000.00, 0.00},
    {"A1007", "商品七号", 760500.00, 520300.00, 22800.00},   {"A1008", "股指八号", 5100300.00, 2900100.00, -88200.00},
    {"A1009", "国债九号", 640200.00, 100300.00, 3100.00},    {"A1010", "黑色十号", 1330000.00, 1100300.00, -55300.00},
};

// Formats with two decimals and no thousands separators, so 820150 becomes "820150.00". The buffer
// holds 64 bytes and snprintf cuts off anything longer.
std::string Amount(double value) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.2f", value);
  return text;
}

// The accounts pane: columns declared in a table, rows in a ReportTable.
struct AccountsPane {
  // The order matters: cells are stored under column pointers, so the columns come first. The grid
  // is given the row count after the table is filled, and the header clicks come last, once the
  // sort handler is in place.
  AccountsPane() {
    columns = AddColumns(grid, {{"账号", 80},
                                {"名称", 90},
                                {"动态权益", 110, kAlignRight | kAlignVCenter, kAlignRight},
                                {"保证金", 110, kAlignRight | kAlignVCenter, kAlignRight},
                                {"浮动盈亏", 100, kAlignRight | kAlignVCenter, kAlignRight},
                                {"风险度", 80, kAlignRight | kAlignVCenter, kAlignRight}});
    table.SetColumnCount(static_cast<int>(columns.size()));
    for (const AccountRow& account : kAccounts) {
      auto* row = new ReportRow();
      // For A1004 this is 402100 / 450600 * 100, shown as "89.24%".
      const double risk = account.margin / account.equity * 100.0;
      // Same order as the columns declared above, because the loop pairs texts[c] with columns[c].
      // A new column needs a text at the same index, and the index tests below must follow.
      const std::string texts[] = {account.id, account.name, Amount(account.equity), Amount(account.margin),
                                   Amount(account.profit), Amount(risk) + "%"};
      for (size_t c = 0; c < columns.size(); ++c) {
        auto* cell = new ReportCell();
        cell->SetText(texts[c]);
        // A loss is green and a gain is red; zero counts as a gain. The key carries the plain
        // number, since the formatted text orders differently: "1250300.50" comes before
        // "980200.00" as a string.
        if (c == 4) {
          cell->SetForeColor(account.profit < 0 ? MakeColorRef(0, 128, 0) : MakeColorRef(255, 0, 0));
          cell->SetDoubleKey(account.profit);
        }
        if (c == 5) {
          cell->SetDoubleKey(risk);
          // The key stays the unrounded percentage. The limit is exclusive: A1010 at 82.73 is
          // highlighted, while exactly 80 would stay plain.
          if (risk > 80.0) {
            cell->SetBackColor(MakeColorRef(255, 200, 200));
            cell->SetBold(true);
          }
        }
        if (c == 2 || c == 3) cell->SetDoubleKey(c == 2 ? account.equity : account.margin);
        row->SetCell(columns[c], cell);
      }
      table.AddRow(row);
    }
    grid.InitialSelectionEnable(false);
    grid.GetPaintManager()->SetGridStyle(false, CKelvoReportPaintManager::kGridNoLines);
    grid.GetPaintManager()->m_clrSecondBack.SetCustomValue(MakeColorRef(245, 248, 252));
    // A click with a column but no row is taken as a header click; clicks on rows are ignored. The
    // handler captures this, so the pane must stay at its address while the grid can notify.
    grid.SetNotifyHandler([this](const ReportNotify& n) {
      if (n.code == NM_CLICK && n.pRow == nullptr && n.pColumn != nullptr) table.Sort(n.pColumn);
    });
    // The record reads from the table through its address, and the row count is the one at this
    // moment, so rows added to the table later are not in the number passed here.
    grid.SetVirtualMode(new ReportRecord(&table, static_cast<int>(columns.size())), table.GetRowCount());
    grid.Populate();
    grid.OnHeaderClick(columns[5]);  // sorted by risk degree, then descending
    grid.OnHeaderClick(columns[5]);
  }
  CKelvoReportControl grid;
  ReportTable table;
  // In display order, matching the texts of a row. These are plain pointers; destroying the vector
  // does not delete the columns.
  std::vector<CKelvoReportColumn*> columns;
};

// The positions pane: products with their accounts under them, and a total row.
struct PositionsPane {
  PositionsPane() {
    const char* captions[] = {"合约", "方向", "持仓", "开仓均价", "浮动盈亏"};
    const int widths[] = {110, 50, 60, 90, 100};
    // The index c also serves as the column's item index, so captions, widths and the texts given
    // to AddRecord share one order. Columns 2 and up hold numbers and align right; column 0
    // carries the tree.
    for (int c = 0; c < 5; ++c) {
      CKelvoReportColumn* column = grid.AddColumn(new CKelvoReportColumn(c, captions[c], widths[c]));
      if (c >= 2) column->SetAlignment(kAlignRight | kAlignVCenter);
      if (c == 0) column->SetTreeColumn(true);
    }
    // The volumes in accounts add up to the product's volume, as 8 + 4 = 12 for IF2406. Nothing
    // checks this, so keep both in step when editing the samples.
    struct Position {
      const char* instrument;
      bool buy;
      int volume;
      double price;
      double profit;
      std::vector<std::pair<const char*, int>> accounts;
    };
    const Position positions[] = {{"IF2406", true, 12, 3581.2, 25200.0, {{"A1001", 8}, {"A1008", 4}}},
                                  {"rb2410", false, 300, 3720.0, -9300.0, {{"A1010", 200}, {"A1007", 100}}},
                                  {"au2408", true, 6, 552.30, 4140.0, {{"A1003", 6}}}};
    for (const Position& p : positions) {
      CKelvoReportRecord* record = AddRecord(grid.GetRecords(), {p.instrument, p.buy ? "买" : "卖", std::to_string(p.volume),
                                                                 Amount(p.price), Amount(p.profit)});
      // Item 1 is the direction: buying is red, selling green. Item 4 below is the profit, with
      // the same colours as in the accounts pane.
      record->GetItem(1)->SetTextColor(p.buy ? MakeColorRef(255, 0, 0) : MakeColorRef(0, 128, 0));
      record->GetItem(4)->SetTextColor(p.profit < 0 ? MakeColorRef(0, 128, 0) : MakeColorRef(255, 0, 0));
      // Child rows fill just the account and its volume. The empty strings keep the volume at item
      // 2, under its column.
      for (const auto& account : p.accounts)
        AddRecord(record->GetChilds(), {account.first, "", std::to_string(account.second), "", ""});
      record->SetExpanded(true);
    }
    // The totals are written by hand: 12 + 300 + 6 = 318 lots and 25200 - 9300 + 4140 = 20040.
    // They have to be changed together with the positions.
    CKelvoReportRecord* total = AddRecord(grid.GetFooterRecords(), {"合计", "", "318", "", Amount(20040.0)});
    total->GetItem(0)->SetBold(true);
    grid.ShowFooterRows(true);
    grid.PinFooterRows(true);
    grid.InitialSelectionEnable(false);
    grid.Populate();
  }
  // Makes one item per text, in order, then hands the record to the collection. The returned
  // pointer lets the caller style items or add children; the caller does not delete it.
  static CKelvoReportRecord* AddRecord(CKelvoReportRecords* into, const std::vector<std::string>& texts) {
    auto* record = new CKelvoReportRecord();
    for (const std::string& text : texts) record->AddItem(new CKelvoReportRecordItem(text.c_str()));
    into->Add(record);
    return record;
  }
  CKelvoReportControl grid;
};

}  // namespace

int main(int argc, char** argv) {
  const char* screenshot = nullptr;
  // Stopping one short of argc keeps argv[i + 1] a real argument, so a trailing --screenshot
  // without a file is ignored. If it is given twice, the last one wins.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0) screenshot = argv[i + 1];
  }
  KelvoApplication app(argc, argv);
  QMainWindow frame;
  frame.setWindowTitle(QStringLiteral("Kelvo report grid demo"));
  frame.setCentralWidget(new QWidget());
  // Declared before the bars, which keep working with its address, so that it is destroyed after
  // them.
  CommandRegistry commands;
  commands.Add(32772, "配置", [] {});
  commands.Add(32777, "保存界面布局", [] {});
  commands.Add(32833, "全部自动调整列宽", [] {});
  commands.Add(32787, "退出", [&frame] { frame.close(); });
  CKelvoCommandBars bars(&frame, &commands);
  // An entry with id 0 is a separator. The others name commands registered above.
  bars.SetMenu({{0, "系统", {{32833, nullptr, {}}, {0, nullptr, {}}, {32787, nullptr, {}}}},
                {0, "设置", {{32772, nullptr, {}}, {32777, nullptr, {}}}}});
  bars.AddToolBar(1, "工具", {{32772, QString()}, {32777, QString()}});
  auto* status = new CKelvoStatusBar();
  frame.setStatusBar(status);
  status->AddIndicator(7, "内盘行情已连接")->SetTextColor(MakeColorRef(0, 0, 200));
  CKelvoStatusBarPane* server = status->AddIndicator(1, "服务器连接正常");
  server->SetTextColor(MakeColorRef(0, 255, 0));
  server->SetBackgroundColor(MakeColorRef(0, 0, 0));
  status->AddIndicator(5, "服务器时间:9:35:12")->SetBackgroundColor(MakeColorRef(255, 255, 255));

  // The grid widgets below are given the addresses of these grids, so both panes have to stay
  // alive while the event loop runs.
  AccountsPane accounts;
  PositionsPane positions;
  CKelvoDockingPaneManager panes(&frame);
  const QRect third(0, 0, 1100, 260);
  CKelvoDockingPane* accountPane = panes.CreatePane(1, third, CKelvoDockingPaneManager::kDockTop);
  accountPane->SetTitle("操作账户");
  panes.AttachView(accountPane, new ReportGridWidget(&accounts.grid));
  CKelvoDockingPane* positionPane = panes.CreatePane(4, third, CKelvoDockingPaneManager::kDockBottom);
  positionPane->SetTitle("当前持仓 账户:A1001");
  panes.AttachView(positionPane, new ReportGridWidget(&positions.grid));
  panes.HideClient(true);
  frame.resize(1100, 620);
  frame.show();

  if (screenshot != nullptr) {
    // Fires only once the event loop runs, giving the frame 300 ms to be drawn. Capturing by
    // reference works because main is still inside exec() then. The image format follows from the
    // file's suffix.
    QTimer::singleShot(300, [&] {
      const QImage image = frame.grab().toImage();
      const bool saved = image.save(QString::fromLocal8Bit(screenshot));
      std::printf("%s %s\n", saved ? "saved" : "could not save", screenshot);
      app.exit(saved ? 0 : 1);
    });
  }
  // In screenshot mode this returns the value given to exit(): 0 if the picture was saved, 1 if
  // not.
  return app.exec();
}
