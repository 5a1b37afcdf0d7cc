// The exception-message pane as the frame drives it: creation over the
// upgrader's list 14, pushes and the 200 ms repopulation, queries and their
// request ids, the tab flag, sounds and flashes, double-clicks, the
// processed notice, keywords, ageing, the export of all panes and the layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRows.h"
#include "CacheCentreProbe.h"
#include "ExportAllTracker.h"
#include "KelvoFilePicker.h"
#include "LayoutWriter.h"
#include "MessageViewTestSupport.h"
#include "OsFiles.h"
#include "SessionObjects.h"

namespace messagetest {
namespace {

// Drives the exception-message view by handing it window messages and firing its timer by hand,
// then checks table, grid, log, database and files. A notice enters the table at once, which
// Rows() and Text() read, while the grid's own rows follow only at a repopulation, by a tick or by
// the end of an answer. Request ids decide where an answer goes: the current query's to the table,
// the export's to the file, other positive ones nowhere. Database rows that the view reads at
// creation must be written before MakeView, or be reloaded by hand.
TEST_F(MessageViewTest, CreationReadsListFourteenAndStartsTheTimer) {
  MakeView();
  std::vector<std::string> captions;
  CKelvoReportColumns* columns = m_view->GetGrid()->GetColumns();
  for (int i = 0; i < columns->GetCount(); ++i) captions.push_back(columns->GetAt(i)->GetCaption());
  // This is list 14's order, with the account first; the export-all file below uses an order of
  // its own.
  EXPECT_EQ(captions, (std::vector<std::string>{"账户", "时间", "消息", "等级", "参数"}));
  const MonitorMessageColumns& found = m_view->GetRows().GetColumns();
  for (CKelvoReportColumn* column : {found.time, found.account, found.message, found.param, found.level}) {
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->GetAlignment(), 4);
  }
  EXPECT_TRUE(m_timers.IsTimerSet(m_view->GetWnd(), CMessageView::kRepopulateTimer));
  EXPECT_EQ(LogCount("Msg View Init"), 2);  // the line and the end line
  EXPECT_EQ(LogCount("Msg View Init end"), 1);
  EXPECT_STREQ(CMessageView::kQueryText, "查询 ");
  // Called without a view, as the layout depends only on the size: the 20 pixel query strip is
  // taken from the height of 300, leaving 280 for the grid.
  const CMessageView::PaneLayout layout = CMessageView::OnSize(400, 300);
  EXPECT_EQ(layout.grid.height, 280);
  EXPECT_EQ(layout.query.y, 280);
  EXPECT_EQ(layout.query.width, 50);
  EXPECT_EQ(layout.query.height, 20);
}

TEST_F(MessageViewTest, AHundredPushesRepopulateOncePerTickNewestFirst) {
  MakeView();
  // A new view is already due for a repopulation, so this tick uses that one up before the count
  // is taken.
  Tick();
  const int before = m_view->GetRepopulateCount();
  for (int i = 0; i < 100; ++i) Push(Notice("8001", 'B', "10:00:" + std::to_string(i) + "|M" + std::to_string(i)));
  // Pushes change the table only; the grid waits for the tick, so a burst costs one repopulation.
  EXPECT_EQ(m_view->GetRepopulateCount(), before);
  EXPECT_EQ(Rows(), 100);
  Tick();
  EXPECT_EQ(m_view->GetRepopulateCount(), before + 1);
  Tick();
  EXPECT_EQ(m_view->GetRepopulateCount(), before + 1);  // nothing new: no repopulation
  EXPECT_EQ(m_view->GetGrid()->GetRows()->GetCount(), 100);
  // Order follows arrival, the last push being on top.
  EXPECT_EQ(Text(0, "消息"), "M99");
  EXPECT_EQ(Text(99, "消息"), "M0");
  EXPECT_TRUE(Cell(0, "消息")->IsBold());
}

TEST_F(MessageViewTest, PushesSoundFlashAndFlagTheHiddenTab) {
  MakeView();
  // Set before the push, since the tab is flagged only when it is not the selected one at that
  // moment.
  m_pane.selected = false;
  Push(Notice("8001", 'A', "10:00:00|M"));
  EXPECT_EQ(m_pane.title, "异常提示 *");
  EXPECT_EQ(m_pane.color, 0x0000FF);
  EXPECT_GE(m_sounds->GetQueuedCount(), 1u);
  EXPECT_EQ(m_frame.CountCalls("RequestFlash"), 1);
  // A hidden notice still sounds and flashes.
  m_db->Execute("insert into riskmessage(message) values('隐藏')");
  // The view read its keywords in MakeView, before the insert above, so it has to be told to read
  // them again.
  m_view->LoadKeyWords();
  Push(Notice("8001", 'A', "10:00:01|隐藏的"));
  // The keyword keeps the second notice out of the table, yet the flash count below still rises.
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(m_frame.CountCalls("RequestFlash"), 2);
  // The frame's flag is consulted at each push, so switching it off works on a view that already
  // exists.
  m_frame.flashEnabled = false;
  Push(Notice("8001", 'A', "10:00:02|M"));
  EXPECT_EQ(m_frame.CountCalls("RequestFlash"), 2);
}

// An answer is shown when its id is the current query's or is not positive; any other positive id
// is dropped as foreign.
TEST_F(MessageViewTest, QueryAnswersByRequestId) {
  MakeView();
  m_view->OnClickQuery();
  const int current = m_view->GetQueryRequestId();
  ASSERT_GT(current, 0);
  struct Case {
    int requestId;
    bool shown;
  };
  // The last case needs current to be at least 2, because an id of 0 would be shown.
  const Case cases[] = {{current, true}, {0, true}, {-3, true}, {current + 100, false}, {current - 1, false}};
  int expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requestId);
    Answer(Notice("8001", 'B', "10:00:00|M" + std::to_string(c.requestId)), c.requestId);
    if (c.shown) ++expected;
    EXPECT_EQ(Rows(), expected);
  }
  EXPECT_FALSE(Cell(0, "消息")->IsBold());  // answers are plain and not aged
  EXPECT_TRUE(m_view->GetRows().GetNewRows().empty());
  const unsigned long soundsBefore = m_sounds->GetQueuedCount();
  const int before = m_view->GetRepopulateCount();
  Finish(current + 100);  // every end repopulates and sounds
  EXPECT_EQ(m_view->GetRepopulateCount(), before + 1);
  EXPECT_GE(m_sounds->GetQueuedCount(), soundsBefore);
  // The three accepted answers: the current id, 0 and -3.
  EXPECT_EQ(m_view->GetGrid()->GetRows()->GetCount(), 3);
}

TEST_F(MessageViewTest, QueryDropsRowsAndBoldAgesAndSendsAnEmptyUser) {
  MakeView();
  Push(Notice("8001", 'B', "10:00:00|M"));
  Local("10:00:01|本地消息");
  ASSERT_EQ(Rows(), 2);
  // A local notice counts as a new row just as a push does, so both are waiting to age.
  ASSERT_EQ(m_view->GetRows().GetNewRows().size(), 2u);
  m_view->OnClickQuery();
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(m_view->GetRows().GetNewRows().empty());
  EXPECT_EQ(LogCount("MsgVew Qry"), 1);
  // Sends a second query, like the click before it, which gives the two requests checked below.
  m_view->ResetMsg();
  EXPECT_EQ(LogCount("<App> CMessageView::ResetMsg"), 1);
  // The requests have been waiting in the wrapper's queue; SentRequests logs in so that they reach
  // the recording client.
  const std::vector<ClientCall> sent = SentRequests("ReqQryMonitorMsg");
  ASSERT_EQ(sent.size(), 2u);
  // Each query replaces the current id, so only the later request matches it.
  EXPECT_EQ(sent[1].requestId, m_view->GetQueryRequestId());
  // The record is the 16-byte user field, all zero for an empty user.
  EXPECT_EQ(sent[0].record, std::string(16, '\0'));
}

TEST_F(MessageViewTest, ReLoginQueriesAgainAndAsksForTheUsersGroups) {
  MakeView();
  Push(Notice("8001", 'B', "10:00:00|M"));
  // The login message alone clears the rows and sends both queries; nobody clicks.
  Deliver(UM_RspUserLoginSuccess);
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(m_view->GetRows().GetNewRows().empty());
  std::vector<ClientCall> groups = SentRequests("ReqQryAccountGroup");
  ASSERT_EQ(groups.size(), 1u);
  std::string user(16, '\0');
  // The name takes 6 of the field's 16 bytes and the rest stay zero.
  user.replace(0, 6, "risk01");
  EXPECT_EQ(groups[0].record, user);
  // Read from the client that is already logged in, as a second SentRequests would connect and log
  // in again.
  EXPECT_EQ(m_clients.back()->Named("ReqQryMonitorMsg").size(), 1u);
}

// Only an unprocessed external order opens the order window, and only while the order right is
// '0'. Every other row, and a row number past the end, is ignored.
TEST_F(MessageViewTest, DoubleClicks) {
  MakeView();
  Answer(Notice("8001", 'A', "10:00:00|B|IF2501|0|0|1|3600"), 0);  // processed
  Answer(Notice("", 'B', "10:00:00|系统消息"), 0);                  // system
  Local("10:00:01|本地消息");                                       // local
  Answer(Notice("8001", 'A', "10:00:02|A|IF2501|0|3|5|3600"), 0);   // external order, on top
  ASSERT_EQ(Rows(), 4);
  // Newest first, these are the local, the system and the processed message; row 0 is the open
  // external order.
  for (int row = 1; row < 4; ++row) m_view->OnRowDoubleClicked(row);
  m_view->OnRowDoubleClicked(7);
  EXPECT_TRUE(m_frame.opened.empty());
  // The view asks for the right through a callback, so the change holds for the next double-click
  // without a new view.
  m_orderRight = '1';
  m_view->OnRowDoubleClicked(0);
  EXPECT_TRUE(m_frame.opened.empty());
  m_orderRight = '0';
  m_view->OnRowDoubleClicked(0);
  ASSERT_EQ(m_frame.opened.size(), 1u);
  // The frame receives the very record held as the row's bookmark, not a copy.
  EXPECT_EQ(m_frame.opened[0], m_view->GetTable()->GetRow(0)->GetBookmark());
  EXPECT_STREQ(m_frame.opened[0]->InstrumentID, "IF2501");
}

// The notice carries the entry's address in wParam and the outcome in lParam. The row changes only
// for a nonzero outcome and an entry the view itself holds and that still has a row.
TEST_F(MessageViewTest, ProcessedNoticeActsOnlyOnAHeldEntryWithARow) {
  MakeView();
  Answer(Notice("8001", 'A', "10:00:02|A|IF2501|0|3|5|3600"), 0);
  auto* entry = static_cast<ExternalOrderRecord*>(m_view->GetTable()->GetRow(0)->GetBookmark());
  ASSERT_NE(entry, nullptr);
  Deliver(UM_ExternalOrderProcessed, WndPayload(), reinterpret_cast<intptr_t>(entry), 0);
  // An outcome of 0 leaves the row as it was.
  EXPECT_TRUE(Cell(0, "消息")->IsBold());
  ExternalOrderRecord stranger;
  // Points at a real row, so the only thing that tells this record apart is that the view does not
  // hold it.
  stranger.Row = m_view->GetTable()->GetRow(0);
  Deliver(UM_ExternalOrderProcessed, WndPayload(), reinterpret_cast<intptr_t>(&stranger), 1);
  EXPECT_TRUE(Cell(0, "消息")->IsBold());
  // A null entry must be ignored without being read.
  Deliver(UM_ExternalOrderProcessed, WndPayload(), 0, 1);
  // The entry is marked before the notice is sent; the row's plain text and tooltip are then
  // checked.
  entry->Processed = 1;
  Deliver(UM_ExternalOrderProcessed, WndPayload(), reinterpret_cast<intptr_t>(entry), 1);
  EXPECT_FALSE(Cell(0, "消息")->IsBold());
  EXPECT_EQ(Cell(0, "时间")->GetTooltip(), "已处理过的外部报单");
  // After 查询 the entry stays, rowless, and the notice changes nothing.
  m_view->OnClickQuery();
  EXPECT_EQ(entry->Row, nullptr);
  Deliver(UM_ExternalOrderProcessed, WndPayload(), reinterpret_cast<intptr_t>(entry), 1);
  EXPECT_EQ(Rows(), 0);
}

TEST_F(MessageViewTest, KeywordsFromTheTableSkipEmptyOnesAndApplyToPushes) {
  m_db->Execute("insert into riskmessage(message) values('外部')");
  m_db->Execute("insert into riskmessage(message) values('')");
  m_db->Execute("insert into riskmessage(message) values('报单')");
  MakeView();
  EXPECT_EQ(m_view->GetKeywords(), (std::vector<std::string>{"外部", "报单"}));
  // The raw text holds neither keyword; the filter sees the message made from it, 外部报单.
  Push(Notice("8001", 'A', "10:00:00|A|IF2501|0|3|5|3600"));
  Push(Notice("8001", 'B', "10:00:00|普通"));
  // Contains both keywords and is still shown, because local notices are not filtered.
  Local("10:00:01|外部报单不一致");
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(LogCount("<App> CMessageView::Select KeyWord 外部"), 1);
}

TEST_F(MessageViewTest, UnreadableKeywordTableIsLogged) {
  MakeView();
  // Dropped after creation, so the failure comes from the explicit reload below and leaves an
  // empty list.
  m_db->Execute("drop table riskmessage");
  m_view->LoadKeyWords();
  EXPECT_TRUE(m_view->GetKeywords().empty());
  EXPECT_EQ(LogCount("<Error>Read Riskconfig fail"), 1);
}

TEST_F(MessageViewTest, PushedRowsAgeOnTheSixtiethTick) {
  MakeView();
  Push(Notice("8001", 'B', "10:00:00|M"));
  // Runs 59 times, one short of the limit, calling the ageing directly instead of waiting for a
  // timer.
  for (int tick = 1; tick < 60; ++tick) m_view->AgeNewRows();
  EXPECT_TRUE(Cell(0, "消息")->IsBold());
  m_view->AgeNewRows();
  EXPECT_FALSE(Cell(0, "消息")->IsBold());
  EXPECT_FALSE(Cell(0, "等级")->IsBold());
}

TEST_F(MessageViewTest, ExportAllTakesOnlyItsOwnAnswer) {
  MakeView();
  // std::tm counts years from 1900 and months from 0, so this is 1 January 2027, 9:05:07. The file
  // name below writes the parts without leading zeros.
  m_local.tm_year = 2027 - 1900;
  m_local.tm_mon = 0;
  m_local.tm_mday = 1;
  m_local.tm_hour = 9;
  m_local.tm_min = 5;
  m_local.tm_sec = 7;
  // The tracker is started before the view exports, as its marks are checked afterwards.
  m_frame.GetExportTracker().Start(root_);
  m_view->ExportAll(root_);
  const int exportId = m_view->GetExportRequestId();
  ASSERT_GT(exportId, 0);
  EXPECT_EQ(LogCount("[UI] ALLEXP begin Msg"), 1);
  // A 查询 during the export reaches the grid, not the file.
  m_view->OnClickQuery();
  const int queryId = m_view->GetQueryRequestId();
  Answer(Notice("8001", 'B', "10:00:00|查询的"), queryId);
  // The backslash parts message from parameter and commas are dropped, so a,b\c,d becomes the two
  // cells ab and cd.
  Answer(Notice("8001", 'B', "10:00:01|a,b\\c,d"), exportId);
  // The query's end refreshes the grid but must not finish the export, whose own end is still to
  // come.
  Finish(queryId);
  EXPECT_FALSE(m_frame.GetExportTracker().IsMarkSet(ExportAllTracker::Message));
  EXPECT_EQ(m_view->GetGrid()->GetRows()->GetCount(), 1);
  EXPECT_EQ(Text(0, "消息"), "查询的");
  Finish(exportId);
  EXPECT_TRUE(m_frame.GetExportTracker().IsMarkSet(ExportAllTracker::Message));
  EXPECT_EQ(LogCount("[UI] ALLEXP end   Msg"), 1);
  // The messages collected for the file are still held after the export has ended.
  EXPECT_EQ(m_view->GetExportMessages().size(), 1u);
  const std::string path = root_ + "/异常提示 2027-1-1 9-5-7.csv";
  std::ifstream in(OsLayer::ToSystemPath(path.c_str()).c_str(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file has no level column and puts the time first. Records end with a comma and the header
  // does not; the binary read keeps the \r\n pairs as written.
  EXPECT_EQ(bytes, "时间,账户,消息,参数\r\n10:00:01,8001,ab,cd,\r\n");
  // After the end, the export's id is foreign.
  Answer(Notice("8001", 'B', "10:00:02|late"), exportId);
  EXPECT_EQ(Rows(), 1);
}

TEST_F(MessageViewTest, ExportAllWithoutMessagesWritesNoFile) {
  MakeView();
  m_frame.GetExportTracker().Start(root_);
  m_view->ExportAll(root_);
  // The end arrives with no answer before it. The warning replaces the file, but the mark is still
  // set, so the frame is not left waiting for this pane.
  Finish(m_view->GetExportRequestId());
  EXPECT_EQ(LogCount("<warn> no Msg"), 1);
  EXPECT_TRUE(m_frame.GetExportTracker().IsMarkSet(ExportAllTracker::Message));
  for (const auto& entry : std::filesystem::directory_iterator(root_)) EXPECT_NE(entry.path().extension(), ".csv");
}

TEST_F(MessageViewTest, ApplyStyleMarksDirtyAndSaveLayoutWritesTheFixedFlash) {
  MakeView();
  // Clears the dirty state that a new view starts with, so that the later one can only come from
  // ApplyStyle.
  Tick();
  EXPECT_FALSE(m_view->IsDirty());
  ListStyle style = m_view->GetLayout().GetStyle();
  style.foreColor = 0x112233;
  style.rowHeight = 24;
  m_view->ApplyStyle(style);
  EXPECT_TRUE(m_view->IsDirty());
  // Changed behind the view's back to show what a save does: flickcolor and isflick are
  // overwritten with 0 and 1, while riskcolor keeps its 55.
  m_db->Execute("update lists set flickcolor=77,isflick=0,riskcolor=55 where listid=14");
  LayoutWriter writer(m_db.get(), m_log.get());
  EXPECT_TRUE(m_view->SaveLayout(writer));
  EXPECT_EQ(Int("select forecolor from lists where listid=14"), 0x112233);
  EXPECT_EQ(Int("select RowHeight from lists where listid=14"), 24);
  EXPECT_EQ(Int("select flickcolor from lists where listid=14"), 0);
  EXPECT_EQ(Int("select isflick from lists where listid=14"), 1);
  EXPECT_EQ(Int("select riskcolor from lists where listid=14"), 55);
}

TEST_F(MessageViewTest, MenuAndCommands) {
  MakeView();
  const PaneMenuItems& items = m_view->OnContextMenu();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(LogCount("MsgVew R Clk"), 1);
  Answer(Notice("8001", 'B', "10:00:00|a,b\\c/d"), 0);
  // The answer has reached only the table so far; the tick brings it into the grid.
  Tick();
  ScriptedFilePicker picker;
  // The picked path has no extension, and the file is read back as shown.csv.
  picker.AddPath(At("shown"));
  m_view->OnCommand(CMessageView::CmdExportRecords, picker, m_prompt);
  // Cells only lose their commas; the grid's order of list 14.
  std::ifstream in(At("shown.csv"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The level column is present but empty, and unlike the export-all file no record ends with a
  // comma.
  EXPECT_EQ(bytes, "账户,时间,消息,等级,参数\r\n8001,10:00:00,ab,,c/d\r\n");
  m_view->OnCommand(CMessageView::CmdTextAndColors, picker, m_prompt);
  EXPECT_EQ(m_frame.CountCalls("OpenSettings 10"), 1);
}

TEST_F(MessageViewTest, NoticesHeldBackBeforeReadinessArriveAsPushesAfterTheFirstRepopulation) {
  ASSERT_FALSE(IsAllWindowsReady());  // so the wrapper holds the notices back
  CacheCentreProbe probe;
  CTradeCacheCenter centre([] { return 1000u; });
  centre.Start(m_log.get());
  SetAppCacheCenter(&centre);
  // MakeView copies this pointer into the view's context, so it is set first.
  m_cacheCenter = &centre;
  m_db->Execute("insert into riskmessage(message) values('隐藏')");
  for (RiskNoticeField held : {Notice("8001", 'A', "09:00:00|早的"), Notice("8001", 'B', "09:00:01|隐藏的"),
                               Notice("8002", 'C', "09:00:02|M\\P")})
    m_api->OnRtnRiskNotice(&held);
  // Each of the three notices is logged while it is held back.
  EXPECT_EQ(LogCount("[Warn] messagewnd is null"), 3);
  MakeView();
  // Nothing is shown yet, but the first tick repopulates all the same.
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(m_view->IsDirty());
  const int before = m_view->GetRepopulateCount();
  Tick();
  EXPECT_EQ(m_view->GetRepopulateCount(), before + 1);
  EXPECT_FALSE(m_view->IsDirty());

  // At readiness they come through the cache centre as pushes.
  m_pane.selected = false;
  const unsigned long sounds = m_sounds->GetQueuedCount();
  // Releases the held notices, now that there is a view to receive them.
  m_api->PostRealRiskNotice();
  NextWindow next;
  // Posted after the notices through the same centre, so its arrival shows that they have been
  // handled.
  centre.PostToQueue(next.registration.GetHandle(), UM_RtnInvestorMoney, 0, 0);
  const bool followed = probe.PumpUntil(next);
  // Stopped and unregistered before the assertion, because a failing ASSERT returns at once and
  // would leave the global pointer on a destroyed local object.
  centre.Stop();
  SetAppCacheCenter(nullptr);
  ASSERT_TRUE(followed);
  // Of the three notices, the one with the keyword is left out of the table, though it still
  // counts for the sounds and flashes below.
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Text(0, "消息"), "M");
  EXPECT_EQ(Text(0, "参数"), "P");
  EXPECT_EQ(Text(1, "消息"), "早的");
  EXPECT_TRUE(Cell(0, "消息")->IsBold());
  EXPECT_TRUE(Cell(1, "时间")->IsBold());
  EXPECT_EQ(m_view->GetRows().GetNewRows().size(), 2u);
  EXPECT_EQ(LogCount("<App> CMessageView::Select KeyWord 隐藏"), 1);
  EXPECT_EQ(m_sounds->GetQueuedCount(), sounds + 3);  // the hidden one too
  EXPECT_EQ(m_frame.CountCalls("RequestFlash"), 3);
  EXPECT_EQ(m_pane.title, "异常提示 *");
  EXPECT_TRUE(m_view->IsDirty());
  Tick();
  EXPECT_EQ(m_view->GetGrid()->GetRows()->GetCount(), 2);
}

// The steps run in order on one view and build on each other. The sound count is taken afresh
// before each step, so each case states only what that step adds.
TEST_F(MessageViewTest, EveryPushAndEveryAnswersEndSoundOnceButLocalNoticesAndTheExportsEndDoNot) {
  MakeView();
  m_view->OnClickQuery();
  const int queryId = m_view->GetQueryRequestId();
  m_frame.GetExportTracker().Start(root_);
  m_view->ExportAll(root_);
  const int exportId = m_view->GetExportRequestId();
  struct Case {
    const char* step;
    std::function<void()> act;
    unsigned long sounds;
  };
  const Case cases[] = {
      {"a push", [&] { Push(Notice("8001", 'B', "10:00:00|M")); }, 1},
      {"an answer", [&] { Answer(Notice("8001", 'B', "10:00:01|M"), queryId); }, 0},
      {"its end", [&] { Finish(queryId); }, 1},
      {"a foreign end", [&] { Finish(queryId + 100); }, 1},
      {"a local notice", [&] { Local("10:00:02|本地消息"); }, 0},
      {"the export's answer and end", [&] {
         Answer(Notice("8001", 'B', "10:00:03|M"), exportId);
         Finish(exportId);
       }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const unsigned long before = m_sounds->GetQueuedCount();
    c.act();
    EXPECT_EQ(m_sounds->GetQueuedCount(), before + c.sounds);
  }
  EXPECT_TRUE(m_frame.GetExportTracker().IsMarkSet(ExportAllTracker::Message));
}

TEST_F(MessageViewTest, TheHeaderIsArialAtTwelveAndAHalfPointsOverListFourteensTextFont) {
  // Written before MakeView, since the view reads the list's style when it is created.
  m_db->Execute("update lists set facename='Tahoma',fontsize=-15,weight=700 where listid=14");
  struct Case {
    int pixelsPerInch;
    int height;
  } cases[] = {{96, 16}, {144, 25}};
  // Twelve and a half points at 96 pixels per inch are 12.5 * 96 / 72 = 16.67, cut to 16; at 144
  // they are exactly 25.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixelsPerInch);
    MakeView(c.pixelsPerInch);
    const CKelvoReportPaintManager* paint = m_view->GetGrid()->GetPaintManager();
    EXPECT_STREQ(paint->GetCaptionFont().faceName, "Arial");
    EXPECT_EQ(paint->GetCaptionFont().height, c.height);
    EXPECT_EQ(paint->GetCaptionFont().weight, 400);
    // The stored style is the rows' font, not the header's.
    EXPECT_STREQ(paint->GetTextFont().faceName, "Tahoma");
    EXPECT_EQ(paint->GetTextFont().height, -15);
    EXPECT_EQ(paint->GetTextFont().weight, 700);
  }
}

TEST_F(MessageViewTest, ABusyExportAllFileGetsTheBoxOfTheExportTrackersPrompt) {
  ScriptedPrompt trackerPrompt;
  ExportAllTracker tracker(&trackerPrompt);
  m_frame.tracker = &tracker;
  // With no prompt in the context the view falls back to the one of the frame's export tracker.
  m_contextPrompt = nullptr;
  MakeView();
  // A folder that is not there: the file cannot be opened.
  tracker.Start(root_ + "/no such folder");
  m_view->ExportAll(tracker.GetExportDir());
  Answer(Notice("8001", 'B', "10:00:00|M"), m_view->GetExportRequestId());
  Finish(m_view->GetExportRequestId());
  ASSERT_EQ(trackerPrompt.GetAsked().size(), 1u);
  EXPECT_EQ(trackerPrompt.GetAsked()[0].text, "文件已被其它程序打开，请先关闭再导出");
  // The fixture's own prompt was not given to the view, so nothing may be asked there.
  EXPECT_TRUE(m_prompt.GetAsked().empty());
  ASSERT_EQ(tracker.GetFailedFiles().size(), 1u);
  EXPECT_NE(tracker.GetFailedFiles()[0].find("异常提示 "), std::string::npos);
  // The frame is still told, and the end still logged.
  EXPECT_EQ(m_frame.CountCalls("SetExported " + std::to_string(ExportAllTracker::Message)), 1);
  EXPECT_EQ(LogCount("[UI] ALLEXP end   Msg"), 1);
  // The id returns to 0 although the file failed, so the export is over and does not stay pending.
  EXPECT_EQ(m_view->GetExportRequestId(), 0);
}

}  // namespace
}  // namespace messagetest
