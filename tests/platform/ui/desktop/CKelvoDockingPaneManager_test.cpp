/*
 * Runs the docking pane manager against real Qt main windows and checks what a user or the owning
 * program would notice. A shared fixture pairs a window with a manager and logs the manager's
 * notifications; a helper fills it with six panes that are docked, tabbed, floating or closed.
 * From there the tests save the arrangement to a file and load it into a fresh frame, feed in
 * damaged files, and tell a user's close from the program's. Further tests follow messages queued
 * for a pane's view and read back appearance settings. Since Qt defers part of the work, checks
 * often follow a processEvents call.
 */
#include "CKelvoDockingPaneManager.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CKelvoDockingPaneLayout.h"
#include "DockingPane.h"
#include "GbkText.h"
#include "PostWndMessage.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"

namespace {

// The window is declared before the manager, which takes its address on construction, so the
// window exists first and is destroyed last of the two.
struct Frame {
  Frame() : manager(&window) {
    window.setCentralWidget(new QWidget());
    window.resize(1000, 700);
    // Logs the pane's id instead of its pointer, so a test can compare notes with plain number
    // pairs.
    manager.SetNotifyHandler([this](int code, CKelvoDockingPane* pane) {
      notes.emplace_back(code, pane->GetID());
      return 0;
    });
  }
  // The arrangement a test compares: where each pane is and what it shows.
  struct Place {
    Qt::DockWidgetArea area;
    bool floating;
    QRect floatingRect;
    bool closed;
    std::string title;
    // Ids, not pointers, so that panes of two different frames can be compared; a set, so that tab
    // order does not count.
    std::set<int> tabbedWith;
    bool operator==(const Place& o) const {
      return area == o.area && floating == o.floating && floatingRect == o.floatingRect && closed == o.closed &&
             title == o.title && tabbedWith == o.tabbedWith;
    }
  };
  // The pane must exist, as the lookup is used unchecked. The rectangle is filled in only for a
  // floating pane: a docked pane's geometry comes from the window's layout and would make equal
  // arrangements differ.
  Place PlaceOf(int id) {
    DockingPane* pane = manager.FindDockingPane(id);
    Place place{window.dockWidgetArea(pane), pane->isFloating(), pane->isFloating() ? pane->geometry() : QRect(),
                pane->IsClosed(), pane->GetTitle(), {}};
    // The cast holds because the dock widgets in this window are made by the manager.
    for (QDockWidget* other : window.tabifiedDockWidgets(pane)) place.tabbedWith.insert(static_cast<DockingPane*>(other)->GetID());
    return place;
  }
  QMainWindow window;
  CKelvoDockingPaneManager manager;
  std::vector<std::pair<int, int>> notes;
};

// The arrangement of a small frame: left, right beside it, bottom with a tab
// group, one floating pane and one closed.
void BuildArrangement(Frame& frame) {
  const QRect rect(0, 0, 300, 200);
  CKelvoDockingPane* accounts = frame.manager.CreatePane(1, rect, CKelvoDockingPaneManager::kDockLeft);
  // The last argument names the pane to dock beside, here pane 1.
  frame.manager.CreatePane(2, rect, CKelvoDockingPaneManager::kDockRight, accounts);
  frame.manager.CreatePane(3, rect, CKelvoDockingPaneManager::kDockBottom);
  frame.manager.CreatePane(4, rect, CKelvoDockingPaneManager::kDockBottom);
  // Both panes were created at the bottom; this joins them into one tab group, so each reports the
  // other in tabbedWith.
  frame.window.tabifyDockWidget(frame.manager.FindDockingPane(3), frame.manager.FindDockingPane(4));
  CKelvoDockingPane* trial = frame.manager.CreatePane(19, rect, CKelvoDockingPaneManager::kDockTop);
  frame.manager.CreatePane(9, rect, CKelvoDockingPaneManager::kDockTop);
  // The two arrays run in parallel and must keep the same length and order. The titles are GBK
  // bytes, which is why the label text goes through FromGbk while SetTitle takes them as they are.
  const char* titles[] = {"操作账户", "资金账户", "出现风险账户", "当前持仓 账户:A1", "风险试算", "异常提示 *"};
  const int ids[] = {1, 2, 3, 4, 19, 9};
  for (int i = 0; i < 6; ++i) {
    frame.manager.FindPane(ids[i])->SetTitle(titles[i]);
    frame.manager.AttachView(frame.manager.FindPane(ids[i]), new QLabel(FromGbk(titles[i])));
  }
  // Two later checks rely on these options: that they survive a saved layout, and that this pane
  // shows no close button.
  frame.manager.FindPane(2)->SetOptions(CKelvoDockingPane::kNoCloseable | CKelvoDockingPane::kNoFloatable);
  frame.window.show();
  QApplication::processEvents();
  // Floating and closing come after the window is shown and its events are handled, so they act on
  // a laid-out frame. Pane 19 ends as the floating one, pane 9 as the closed one.
  frame.manager.FloatPane(trial, QRect(100, 120, 800, 400));
  frame.manager.ClosePane(9);
  QApplication::processEvents();
}

// The first frame lives in its own block and is gone before the second is built, so the file alone
// carries the arrangement across.
TEST(CKelvoDockingPaneManager, ALayoutSavedAndRestoredGivesTheSamePanesPlacesAndFloatingState) {
  QTemporaryDir dir;
  const std::string path = ToGbk(dir.filePath("style.dat"));
  std::vector<Frame::Place> before;
  const int ids[] = {1, 2, 3, 4, 19, 9};
  {
    Frame frame;
    BuildArrangement(frame);
    EXPECT_TRUE(frame.manager.FindPane(19)->IsFloating());
    EXPECT_TRUE(frame.manager.IsPaneClosed(9));
    EXPECT_FALSE(frame.manager.IsPaneClosed(1));
    // Recorded in the order of ids, which the comparison loop uses to match before[i] with the
    // same pane.
    for (int id : ids) before.push_back(frame.PlaceOf(id));
    std::unique_ptr<CKelvoDockingPaneLayout> layout = frame.manager.CreateLayout();
    frame.manager.GetLayout(layout.get());
    ASSERT_TRUE(layout->SaveToFile(path.c_str(), "config"));
    // Another section of the same file stays when one is written.
    ASSERT_TRUE(layout->SaveToFile(path.c_str(), "other"));
    // Makes the two sections differ: "config" keeps the first title and "other" gets the new one.
    // If writing a section disturbed its neighbour, the title checks at the end would show it.
    frame.manager.FindPane(1)->SetTitle("改过");
    frame.manager.GetLayout(layout.get());
    ASSERT_TRUE(layout->SaveToFile(path.c_str(), "other"));
  }
  // Starts with no panes, so the count of 6 below shows that SetLayout creates the panes it finds
  // in the layout.
  Frame restored;
  restored.window.show();
  CKelvoDockingPaneLayout layout;
  ASSERT_TRUE(layout.LoadFromFile(path.c_str(), "config"));
  EXPECT_TRUE(restored.manager.SetLayout(layout));
  QApplication::processEvents();
  EXPECT_EQ(restored.manager.GetPaneCount(), 6);
  for (size_t i = 0; i < 6; ++i) {
    const Frame::Place after = restored.PlaceOf(ids[i]);
    EXPECT_TRUE(after == before[i]) << "pane " << ids[i] << " area " << after.area << " vs " << before[i].area
                                    << " floating " << after.floating << " closed " << after.closed;
  }
  // Options are not part of Place, so they need a check of their own.
  EXPECT_EQ(restored.manager.FindPane(2)->GetOptions(), CKelvoDockingPane::kNoCloseable | CKelvoDockingPane::kNoFloatable);
  EXPECT_EQ(restored.manager.FindPane(1)->GetTitle(), "操作账户");
  CKelvoDockingPaneLayout other;
  ASSERT_TRUE(other.LoadFromFile(path.c_str(), "other"));
  EXPECT_EQ(ToGbk(other.FindPane(1)->title), "改过");
}

// Writes a good file first, derives the damaged ones from its bytes, and expects each to be
// refused. Each round then saves over the refused file and loads it again.
TEST(CKelvoDockingPaneManager, AStyleFileThatIsMissingDamagedOrForeignDoesNotLoad) {
  QTemporaryDir dir;
  const QString good = dir.filePath("good.dat");
  {
    Frame frame;
    BuildArrangement(frame);
    CKelvoDockingPaneLayout layout;
    frame.manager.GetLayout(&layout);
    ASSERT_TRUE(layout.SaveToFile(ToGbk(good).c_str(), "config"));
  }
  QFile in(good);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray text = in.readAll();
  in.close();
  struct Case {
    const char* what;
    QByteArray content;  // empty: no file at all
    const char* section;
  };
  QByteArray flipped = text;
  // "Layout=" has 7 characters, so this lands 13 characters into its value. The swap below writes
  // 'B' over an 'A' and 'A' over anything else, so the byte is sure to change while the length
  // stays the same.
  const int at = flipped.indexOf("Layout=") + 20;
  flipped[at] = flipped[at] == 'A' ? 'B' : 'A';
  QByteArray binary(4096, '\0');
  // Repeatable filler, starting 11, 48, 85. As 37 is odd, each run of 256 bytes contains every
  // byte value once, zeros and line breaks included.
  for (int i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 37 + 11) & 0xFF);
  for (const Case& c : std::vector<Case>{{"missing file", QByteArray(), "config"},
                                         {"another section", text, "layout"},
                                         {"one character changed", flipped, "config"},
                                         {"cut short", text.left(text.size() / 2), "config"},
                                         {"another program's binary layout", binary, "config"},
                                         {"an INI file of another format", "[config]\nPanes=25\nLayout=abc\n", "config"}}) {
    const QString path = dir.filePath("case.dat");
    // The cases share one path, so the previous round's file has to go first; otherwise the
    // missing-file case could find one.
    QFile::remove(path);
    if (!c.content.isEmpty()) {
      QFile out(path);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(c.content);
    }
    CKelvoDockingPaneLayout layout;
    EXPECT_FALSE(layout.LoadFromFile(ToGbk(path).c_str(), c.section)) << c.what;
    // The frame then builds its default arrangement, and saving over the bad file works.
    Frame frame;
    frame.manager.CreatePane(1, QRect(0, 0, 300, 200), CKelvoDockingPaneManager::kDockTop);
    // Reuses the layout object whose load just failed, so a failed load must not keep it from
    // being filled and saved.
    frame.manager.GetLayout(&layout);
    EXPECT_TRUE(layout.SaveToFile(ToGbk(path).c_str(), "config")) << c.what;
    CKelvoDockingPaneLayout again;
    EXPECT_TRUE(again.LoadFromFile(ToGbk(path).c_str(), "config")) << c.what;
  }
}

TEST(CKelvoDockingPaneManager, TheOwnerHearsOfAUsersCloseAndOfActivationButNotOfTabbingOrTheProgramsClose) {
  Frame frame;
  BuildArrangement(frame);
  // Building the arrangement may already have produced notes; clearing them leaves what the steps
  // below cause.
  frame.notes.clear();
  // Tabbing between panes 3 and 4 closes nothing.
  frame.manager.ShowPane(4, false);
  frame.manager.ShowPane(3, false);
  QApplication::processEvents();
  // Other notes, such as activations, are allowed here; just the close code is ruled out.
  for (const auto& note : frame.notes) EXPECT_NE(note.first, CKelvoDockingPaneManager::kPaneClosed);
  // Pane 3 was shown last and is the selected tab. Pane 4 lies hidden behind it, which must count
  // as neither selected nor closed.
  EXPECT_TRUE(frame.manager.FindPane(3)->IsSelected());
  EXPECT_FALSE(frame.manager.FindPane(4)->IsSelected());
  EXPECT_FALSE(frame.manager.FindPane(4)->IsClosed());
  frame.notes.clear();

  frame.manager.ClosePane(1);  // the program's close
  EXPECT_TRUE(frame.notes.empty());
  EXPECT_TRUE(frame.manager.IsPaneClosed(1));
  frame.manager.ShowPane(1, true);
  // Stops the test before back() is called on an empty vector. Only the last note is compared, so
  // others may come before it.
  ASSERT_FALSE(frame.notes.empty());
  EXPECT_EQ(frame.notes.back(), std::make_pair(CKelvoDockingPaneManager::kPaneActivated, 1));
  frame.notes.clear();

  // The user's close: the pane's own close button.
  DockingPane* pane = frame.manager.FindDockingPane(1);
  // Qt gives a dock widget's close button this object name. Clicking it takes the user's path,
  // which ClosePane does not.
  auto* button = pane->findChild<QAbstractButton*>("qt_dockwidget_closebutton");
  ASSERT_NE(button, nullptr);
  button->click();
  QApplication::processEvents();
  // Compares the whole list, so a second close note or a stray activation would fail too.
  EXPECT_EQ(frame.notes, (std::vector<std::pair<int, int>>{{CKelvoDockingPaneManager::kPaneClosed, 1}}));
  EXPECT_TRUE(frame.manager.IsPaneClosed(1));
  EXPECT_NE(pane->GetView(), nullptr);  // the view lives on
  // A pane without the close option has no close button to press.
  auto* noClose = frame.manager.FindDockingPane(2)->findChild<QAbstractButton*>("qt_dockwidget_closebutton");
  EXPECT_TRUE(noClose == nullptr || !noClose->isVisible());

  frame.manager.LockSplitters(true);
  EXPECT_TRUE(frame.manager.IsSplittersLocked());
  // Set through one lookup and read through the other, so both have to reach the same pane.
  frame.manager.FindPane(3)->SetItemColor(0x0000FF);
  EXPECT_EQ(frame.manager.FindDockingPane(3)->GetItemColor(), 0x0000FF);
}

// A report view as the panes hold them: registered from creation to destruction.
class RecordingView : public QWidget, public WndReceiver {
 public:
  // The registration ties a handle to this object for as long as the member lives, so destroying
  // the view also ends the registration.
  RecordingView() : m_registration(this) {}
  // Keeps the message number alone and releases the attached record at once, so the view holds on
  // to no payload.
  void OnWndMessage(WndMessage& message) override {
    received.push_back(message.message);
    message.record.Reset();
  }
  WndHandle Handle() const { return m_registration.GetHandle(); }
  std::vector<uint32_t> received;

 private:
  WndRegistration m_registration;
};

// Adds one to an outside counter on destruction, which makes the moment a record is freed visible.
// The counter must outlive each instance.
struct Counted {
  explicit Counted(int* freed) : freed(freed) {}
  ~Counted() { ++*freed; }
  int* freed;
};

// Closing a pane leaves its view registered and reachable. Deleting the view does not: its queued
// records are freed when the queue is next pumped, and new posts are refused.
TEST(CKelvoDockingPaneManager, AClosedPanesViewKeepsItsMessagesAndADestroyedViewsAreFreed) {
  Frame frame;
  CKelvoDockingPane* pane = frame.manager.CreatePane(9, QRect(0, 0, 300, 200), CKelvoDockingPaneManager::kDockTop);
  auto* view = new RecordingView();
  frame.manager.AttachView(pane, view);
  frame.window.show();
  frame.manager.ClosePane(9);
  ASSERT_TRUE(PostWndMessage(view->Handle(), UM_RtnEvent, 0, 0));
  QApplication::processEvents();  // the event loop pumps
  EXPECT_EQ(view->received, (std::vector<uint32_t>{UM_RtnEvent}));

  int freed = 0;
  // Copied out now because the view is deleted before the handle is used for the last time.
  const WndHandle handle = view->Handle();
  for (int i = 0; i < 3; ++i) {
    auto record = std::make_unique<Counted>(&freed);
    // A successful post takes the record over, so the sender no longer frees it.
    ASSERT_TRUE(PostWndMessage(handle, UM_RtnOrder, record));
  }
  delete view;  // messages still queued for it
  // Deleting the view leaves its three records in the queue. They are freed when the event loop
  // reaches them, as the next two lines show.
  EXPECT_EQ(freed, 0);
  QApplication::processEvents();
  EXPECT_EQ(freed, 3);
  auto late = std::make_unique<Counted>(&freed);
  EXPECT_FALSE(PostWndMessage(handle, UM_RtnOrder, late));
  EXPECT_NE(late, nullptr);  // still the sender's
  late.reset();
  // Three records freed by the queue plus the refused one, which the sender had to free itself.
  EXPECT_EQ(freed, 4);
  EXPECT_EQ(WndSystem::Queue().GetPendingCount(), 0u);
}

}  // namespace

namespace {

// Most settings are just read back. The tab position and the client margin are also checked on the
// Qt window, after InstallDockingPanes has run.
TEST(CKelvoDockingPaneManager, TheFramesAppearanceIsKeptAndTabsAndClientMarginTakeEffect) {
  Frame frame;
  CKelvoDockingPaneManager& manager = frame.manager;
  manager.SetTheme(9);
  manager.SetAlphaDockingContext(true);
  manager.SetShowDockingContextStickers(true);
  manager.SetStickyFloatingFrames(true);
  manager.SetThemedFloatingFrames(true);
  manager.SetSideDockingMargin(QRect(2, 2, 2, 2));
  manager.EnableSideDocking(true);
  manager.SetClientMargin(5);
  manager.SetTabPosition(1);
  manager.SetTabFont("Arial", 15, 500);
  manager.SetFrameColor(0, 0x00DCDCDCu);
  manager.SetFrameColor(7, 1);  // no such place: ignored
  manager.InstallDockingPanes();
  EXPECT_EQ(manager.GetTheme(), 9);
  EXPECT_TRUE(manager.IsAlphaDockingContext());
  EXPECT_TRUE(manager.IsShowDockingContextStickers());
  EXPECT_TRUE(manager.IsStickyFloatingFrames());
  EXPECT_TRUE(manager.IsThemedFloatingFrames());
  EXPECT_EQ(manager.GetSideDockingMargin(), QRect(2, 2, 2, 2));
  EXPECT_TRUE(manager.IsSideDockingEnabled());
  EXPECT_EQ(manager.GetFrameColor(0), 0x00DCDCDCu);
  // A place that does not exist reads as 0 instead of the 1 passed in above.
  EXPECT_EQ(manager.GetFrameColor(7), 0u);
  // Position 1 corresponds to tabs along the top edge.
  EXPECT_EQ(frame.window.tabPosition(Qt::LeftDockWidgetArea), QTabWidget::North);
  // The single client margin is applied to all four sides of the central widget.
  EXPECT_EQ(frame.window.centralWidget()->contentsMargins(), QMargins(5, 5, 5, 5));
  // Panes made afterwards still dock and are found by id.
  CKelvoDockingPane* pane = manager.CreatePane(7, QRect(0, 0, 200, 200), CKelvoDockingPaneManager::kDockLeft);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(manager.FindPane(7), pane);
}

}  // namespace
