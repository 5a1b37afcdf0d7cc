/*
 * Checks that one registered command drives its menu entry, toolbar button and direct execution
 * alike, and that status panes and popup menus show what they were given. The command test flips a
 * plain variable that an update handler reads, then watches the shared action follow. The popup
 * test needs timers, because tracking a menu blocks until the user picks or dismisses something.
 * Texts go in as GBK and are compared with Qt's strings through FromGbk.
 */
#include "CommandRegistry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <memory>
#include <vector>

#include "CKelvoCommandBars.h"
#include "CKelvoStatusBar.h"
#include "ColorRef.h"
#include "GbkText.h"
#include "PopupMenu.h"

namespace {

TEST(CommandRegistry, CommandsRunWhenEnabledAndMenusAndToolbarsShareThem) {
  QMainWindow frame;
  CommandRegistry commands;
  std::vector<int> ran;
  // The update handler reads this by reference, so assigning to it changes the answer without
  // telling the registry. '0' means enabled.
  char orderRight = '1';
  commands.Add(32798, "第三方报单", [&] { ran.push_back(32798); });
  commands.Add(32772, "配置", [&] { ran.push_back(32772); });
  commands.Add(32787, "退出", [&] { ran.push_back(32787); });
  commands.SetUpdateHandler(32798, [&] { return orderRight == '0'; });
  EXPECT_FALSE(commands.IsEnabled(32798));
  EXPECT_FALSE(commands.Execute(32798));  // greyed: nothing runs
  orderRight = '0';
  EXPECT_TRUE(commands.Execute(32798));  // the update handler runs first
  // Goes through the action itself, as a menu click would, and not through Execute. The refused
  // attempt above leaves no entry in ran.
  commands.Find(32772)->trigger();
  EXPECT_EQ(ran, (std::vector<int>{32798, 32772}));
  // An id that was never registered is refused in the same way as a disabled one.
  EXPECT_FALSE(commands.Execute(1));

  CKelvoCommandBars bars(&frame, &commands);
  bars.SetMenu({{0, "系统", {{32772, nullptr, {}}, {0, nullptr, {}}, {32787, nullptr, {}}}},
                {0, "功能", {{32798, nullptr, {}}}}});
  QToolBar* tools = bars.AddToolBar(1, "工具", {{32772, QString()}, {0, QString()}, {32798, QString()}});
  ASSERT_EQ(frame.menuBar()->actions().size(), 2);
  QMenu* system = frame.menuBar()->actions()[0]->menu();
  EXPECT_EQ(frame.menuBar()->actions()[0]->text(), FromGbk("系统"));
  ASSERT_EQ(system->actions().size(), 3);
  EXPECT_TRUE(system->actions()[1]->isSeparator());
  // Compares pointers: the menu holds the registry's own action, not a copy, so one change of its
  // enabled state shows in menu and toolbar.
  EXPECT_EQ(system->actions()[2], commands.Find(32787));
  EXPECT_EQ(tools->actions().size(), 3);
  EXPECT_EQ(tools->actions()[2], commands.Find(32798));
  EXPECT_EQ(bars.FindToolBar(1), tools);
  // A menu about to open refreshes the enabled states.
  orderRight = '1';
  QMenu* functions = frame.menuBar()->actions()[1]->menu();
  // Sends the signal without opening the menu, which would need a user. The action was still
  // enabled from the last Execute; the refresh is what applies the new value.
  emit functions->aboutToShow();
  EXPECT_FALSE(commands.Find(32798)->isEnabled());
}

TEST(CKelvoStatusBar, IndicatorPanesKeepTheirTextsAndColours) {
  CKelvoStatusBar bar;
  CKelvoStatusBarPane* market = bar.AddIndicator(7, "内盘行情未连接");
  market->SetTextColor(MakeColorRef(255, 0, 0));
  CKelvoStatusBarPane* server = bar.AddIndicator(1, "服务器连接正常");
  server->SetTextColor(MakeColorRef(0, 255, 0));
  server->SetBackgroundColor(MakeColorRef(0, 0, 0));
  // Adding an id that is already there returns the existing pane instead of making a second one.
  EXPECT_EQ(bar.AddIndicator(7, "again"), market);
  EXPECT_EQ(bar.FindPane(1), server);
  EXPECT_EQ(bar.FindPane(3), nullptr);
  market->SetText("内盘行情已连接");
  market->SetTextColor(MakeColorRef(0, 0, 200));
  EXPECT_EQ(market->GetText(), "内盘行情已连接");
  EXPECT_EQ(market->GetLabel()->palette().color(QPalette::WindowText), QColor(0, 0, 200));
  EXPECT_EQ(server->GetLabel()->palette().color(QPalette::Window), QColor(0, 0, 0));
  // Only a pane that was given a background fills it; the other one lets the bar show through.
  EXPECT_TRUE(server->GetLabel()->autoFillBackground());
  EXPECT_FALSE(market->GetLabel()->autoFillBackground());
  bar.SetMessage("就绪");
  EXPECT_EQ(bar.currentMessage(), FromGbk("就绪"));
}

TEST(PopupMenu, ItemsWithBitmapsAndTheChosenCommand) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::blue);
  // A real file is needed, since the item takes a path to its bitmap. It is removed at the end of
  // the test.
  const QString bitmap = QDir::temp().filePath("kelvo-menu-icon.png");
  image.save(bitmap);
  PopupMenu popup;
  popup.AppendItem(32815, "自动调整列宽", bitmap);
  popup.AppendSeparator();
  popup.AppendItem(32791, "文字与颜色", QString(), false);
  // Built without a parent, so the test has to delete the menu itself.
  std::unique_ptr<QMenu> menu(popup.Build(nullptr));
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_EQ(menu->actions()[0]->text(), FromGbk("自动调整列宽"));
  EXPECT_FALSE(menu->actions()[0]->icon().isNull());
  EXPECT_TRUE(menu->actions()[1]->isSeparator());
  EXPECT_FALSE(menu->actions()[2]->isEnabled());

  // Shown at a point; the user picks the first entry.
  auto shownMenu = [] () -> QMenu* {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* menu = qobject_cast<QMenu*>(widget);
      // The menu built above is a top-level widget too but was never shown, so visibility singles
      // out the one that Track opened.
      if (menu != nullptr && menu->isVisible()) return menu;
    }
    return nullptr;
  };
  // Queued before Track blocks, so it runs inside the menu's own event loop.
  QTimer::singleShot(0, [&] {
    if (QMenu* shown = shownMenu()) {
      shown->setActiveAction(shown->actions()[0]);
      QTest::keyClick(shown, Qt::Key_Return);
    }
  });
  EXPECT_EQ(popup.Track(nullptr, QPoint(50, 50)), 32815);
  // Closes the menu without a choice, which Track reports as 0.
  QTimer::singleShot(0, [&] {
    if (QMenu* shown = shownMenu()) shown->close();
  });
  EXPECT_EQ(popup.Track(nullptr, QPoint(50, 50)), 0);  // dismissed
  QFile::remove(bitmap);
}

}  // namespace
