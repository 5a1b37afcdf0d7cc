// The settings dialog and its pages on Qt's offscreen platform, over a copy
// of the upgraded config.dat.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "CConfigDlg.h"
#include "CConfigDlgWidget.h"
#include "CForceCloseModeDlgWidget.h"
#include "CGradientButton.h"
#include "CMsgFilterSetDlgWidget.h"
#include "CPriceTypeEditDlgWidget.h"
#include "CPriceTypeSetDlgWidget.h"
#include "CSetSoundNoticeDlgWidget.h"
#include "CSystemSetDlgWidget.h"
#include "CTipSoundManager.h"
#include "RecordingSoundPlayer.h"
#include "DigitEditWidget.h"
#include "GbkText.h"
#include "SettingsTestSupport.h"

namespace {

// Drives the settings dialog through its real widgets. Each dialog test builds a CConfigDlg model
// on the fixture's host, wraps it in a CConfigDlgWidget, then works the tree and the page widgets
// that PageOf returns. The start item has to be set on the model before the widget is constructed,
// since the opening page is already chosen by then, even without show(). Outcomes are read from
// the widgets, from the config database through Int, and from the notices the host recorded.
class CConfigDlgWidgetTest : public SettingsTest {
 protected:
  // The held cu2409 is the one instrument the price type test later finds in its grid, so renaming
  // it here breaks that test.
  void SetUp() override {
    SettingsTest::SetUp();
    host->instruments.AddInstrument(MakeFutures("cu2409", "cu", "SHFE", 10));
    host->held = {"cu2409"};
  }
};

TEST_F(CConfigDlgWidgetTest, OpenWalkTheTreeAndApplyOnTwoPages) {
  CConfigDlg model(*host);
  model.SetStartItem(3);
  CConfigDlgWidget dialog(model);
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(dialog.windowTitle(), FromGbk("配置"));
  EXPECT_EQ(dialog.GetShownPage(), CConfigDlg::kListStyle);
  EXPECT_EQ(dialog.Tree()->currentItem(), dialog.ItemOf(3));
  EXPECT_EQ(dialog.Tree()->topLevelItemCount(), 5);

  // Walks the whole item table, so an item added there is covered here without touching the test.
  for (const CConfigDlg::Item& item : CConfigDlg::Items()) {
    SCOPED_TRACE(item.id);
    dialog.Tree()->setCurrentItem(dialog.ItemOf(item.id));
    EXPECT_EQ(dialog.GetShownPage(), item.page);
  }

  dialog.Tree()->setCurrentItem(dialog.ItemOf(21));
  auto* forceClose = static_cast<CForceCloseModeDlgWidget*>(dialog.PageOf(CConfigDlg::kForceCloseMode));
  forceClose->AutomaticButton()->setChecked(true);
  QTest::mouseClick(forceClose->ApplyButton(), Qt::LeftButton);
  EXPECT_EQ(Int("select value from systemconfig where id=14"), 1);
  EXPECT_EQ(host->LastNotice(), " 设置完成");

  dialog.Tree()->setCurrentItem(dialog.ItemOf(31));
  auto* keywords = static_cast<CMsgFilterSetDlgWidget*>(dialog.PageOf(CConfigDlg::kMessageKeywords));
  // The grid may already hold keywords from the config database, so the test compares against this
  // count instead of a fixed number.
  const int before = keywords->Grid()->rowCount();
  keywords->KeywordEdit()->setText(FromGbk("行权"));
  QTest::mouseClick(keywords->AddButton(), Qt::LeftButton);
  EXPECT_EQ(keywords->Grid()->rowCount(), before + 1);
  QTest::mouseClick(keywords->ApplyButton(), Qt::LeftButton);
  EXPECT_EQ(Int("select count(*) from riskmessage where message='行权'"), 1);
  EXPECT_EQ(host->LastNotice(), " 设置完成");
}

TEST_F(CConfigDlgWidgetTest, TheSoundNoticePageShowsWhenTheFrameHasASoundManager) {
  {
    // The host has no sound manager yet, so the model makes no sound page. The dynamic_cast gives
    // null both for a missing page and for one of another type, so either passes.
    CConfigDlg model(*host);
    CConfigDlgWidget dialog(model);
    EXPECT_EQ(model.GetSoundNoticeDlg(), nullptr);
    EXPECT_EQ(dynamic_cast<CSetSoundNoticeDlgWidget*>(dialog.PageOf(CConfigDlg::kSoundNotices)), nullptr);
  }
  // Declared before the manager, which is given its address, so that the player is destroyed after
  // it.
  RecordingSoundPlayer player;
  CTipSoundManager manager(m_db.get(), m_log.get(), &player);
  manager.LoadConfig();
  host->sounds = &manager;
  CConfigDlg model(*host);
  model.SetStartItem(15);
  CConfigDlgWidget dialog(model);
  ASSERT_NE(model.GetSoundNoticeDlg(), nullptr);
  EXPECT_NE(dynamic_cast<CSetSoundNoticeDlgWidget*>(dialog.PageOf(CConfigDlg::kSoundNotices)), nullptr);
  EXPECT_EQ(dialog.GetShownPage(), CConfigDlg::kSoundNotices);
}

TEST_F(CConfigDlgWidgetTest, EnterKeepsTheDialogOpenAndEscapeClosesWithoutStoring) {
  // Row 0 starts at a known 0, and the reload lets the host see it before the model is built.
  Exec("update systemconfig set value=0 where id=0");
  ReloadHost();
  CConfigDlg model(*host);
  model.SetStartItem(11);
  CConfigDlgWidget dialog(model);
  dialog.show();
  QApplication::processEvents();
  auto* system = static_cast<CSystemSetDlgWidget*>(dialog.PageOf(CConfigDlg::kSystem));
  EXPECT_EQ(dialog.GetShownPage(), CConfigDlg::kSystem);
  EXPECT_EQ(dialog.Tree()->currentItem(), dialog.ItemOf(11));
  // Ticked but never applied: the row still being 0 and the empty notice list at the end show that
  // Escape discarded the change.
  system->CheckBoxOf(0)->setChecked(true);
  // Return goes to a field inside a page and Enter to the dialog itself, because a QDialog
  // normally answers both keys by pressing its default button.
  QTest::keyClick(system->LockMinutesEdit(), Qt::Key_Return);
  QTest::keyClick(&dialog, Qt::Key_Enter);
  EXPECT_TRUE(dialog.isVisible());
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Int("select value from systemconfig where id=0"), 0);
  EXPECT_TRUE(host->Notices().empty());
}

TEST_F(CConfigDlgWidgetTest, LockMinutesTakeSixTypedDigitsAndNoPaste) {
  DigitEditWidget edit(6);
  edit.show();
  // The letter is dropped, 1 to 6 fill the six places, and 7 no longer fits.
  QTest::keyClicks(&edit, "12a34567");
  EXPECT_EQ(edit.text(), "123456");
  edit.clear();
  // The clipboard holds digits the field would accept if typed, so an empty field afterwards means
  // the paste itself was refused, not its characters.
  QApplication::clipboard()->setText("42");
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
  QTest::mouseClick(&edit, Qt::MiddleButton);
  EXPECT_EQ(edit.text(), "");
  EXPECT_EQ(edit.contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(CConfigDlgWidgetTest, PriceTypeGridFillsOnTheAnswerAndTheEditorSetsACell) {
  CConfigDlg model(*host);
  model.SetStartItem(24);
  CConfigDlgWidget dialog(model);
  dialog.show();
  auto* page = static_cast<CPriceTypeSetDlgWidget*>(dialog.PageOf(CConfigDlg::kPriceTypes));
  // Must be checked before Pump, which delivers the answer that fills the grid.
  EXPECT_EQ(page->Grid()->topLevelItemCount(), 0);
  Pump();
  ASSERT_EQ(page->Grid()->topLevelItemCount(), 1);
  QTreeWidgetItem* instrument = page->Grid()->topLevelItem(0)->child(0);
  EXPECT_EQ(instrument->text(0), "cu2409");
  page->ClickCell(instrument, 1);
  EXPECT_TRUE(page->Editor()->isVisible());
  EXPECT_EQ(page->Editor()->List()->count(), 6);
  // Emits the combo box's signal directly, as a user's choice would; setCurrentIndex does not emit
  // activated. Index 2 becomes the cell text 今结算 and, after Apply, the stored PriceType 2.
  page->Editor()->List()->activated(2);
  Pump();
  EXPECT_FALSE(page->Editor()->isVisible());
  EXPECT_EQ(instrument->text(1), FromGbk("今结算"));
  QTest::mouseClick(page->ApplyButton(), Qt::LeftButton);
  EXPECT_EQ(Int("select PriceType from TryRiskPriceConfig where Instrument='cu2409'"), 2);
}

}  // namespace
