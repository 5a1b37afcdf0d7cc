// The force-close dialog's window on the offscreen platform, driven by keys
// and clicks: presets shown, typing and picking instruments, the arrows, the
// edits' filters, Enter, 下单 and a refusal from the engine.
#include "CForceCloseDlgWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "AccountStoresTestSupport.h"
#include "CGradientButton.h"
#include "CXTFlatComboBox.h"
#include "CloseOrderQueue.h"
#include "GbkText.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "KelvoPrompt.h"
#include "Kelvo_String.h"
#include "PostWndMessage.h"
#include "WndMessageIds.h"

namespace {

using R = CForceCloseDlg::Radio;

// Drives the force-close dialog from its presets to one order and catches that order in a queue
// that only records. The path runs from the presets through the model to the widget, then from
// keys and clicks back to the model, and on the order button into the queue. A refusal comes the
// other way, as a message posted to the model's window handle, and shows only after the message
// queue is pumped.
class RecordingCloseQueue : public CloseOrderQueue {
 public:
  // Keeps a copy of the record, so the test can read it after the dialog's call has returned. The
  // other two arguments are ignored.
  void CloseOrderToQueue(const ClosePositionField& record, int, WndHandle) override { queued.push_back(record); }
  std::vector<ClosePositionField> queued;
};

TEST(CForceCloseDlgWidget, ShowsThePresetsAndSendsWhatTheUserChose) {
  AccountStores stores({"8001", "8002"}, {});
  InstrumentManager instruments(nullptr, nullptr, nullptr);
  instruments.AddInstrument(MakeFutures("rb2410", "rb", "SHFE"));
  instruments.AddInstrument(MakeFutures("m2409", "m", "DCE"));
  RecordingCloseQueue queue;
  ScriptedPrompt prompt;
  CForceCloseDlg::Services services;
  services.accounts = GetAppVirtualAccountManager();
  // The services hold plain pointers to locals, which therefore have to be declared before the
  // model and outlive it.
  services.instruments = &instruments;
  services.queue = &queue;
  CForceCloseDlg model(services, prompt);
  ForceClosePresets presets;
  presets.accountId = "8002";
  presets.instrumentId = "rb2410";
  presets.offset = '1';
  presets.volume = 2;
  model.SetPresets(presets);
  CForceCloseDlgWidget dialog(model);
  dialog.show();
  QApplication::processEvents();

  EXPECT_EQ(dialog.AccountBox()->currentText(), "8002");
  EXPECT_EQ(dialog.InstrumentBox()->currentText(), "rb2410");
  EXPECT_EQ(dialog.InstrumentBox()->count(), 2);
  EXPECT_TRUE(dialog.AccountBox()->isEditable());
  EXPECT_TRUE(dialog.Radio(R::CloseLong)->isChecked());
  EXPECT_TRUE(dialog.Radio(R::Close)->isChecked());
  // Filled presets name no instrument yet: 平今 and 平昨 wait for a change.
  EXPECT_FALSE(dialog.Radio(R::CloseToday)->isEnabled());
  EXPECT_EQ(dialog.VolumeEdit()->text(), "2");
  EXPECT_EQ(dialog.OrderButton()->GetDrawMode(), 1);

  // Typing a DCE id keeps them disabled; picking the SHFE one enables them.
  dialog.InstrumentBox()->lineEdit()->clear();
  QTest::keyClicks(dialog.InstrumentBox()->lineEdit(), "m2409");
  EXPECT_FALSE(dialog.Radio(R::CloseYesterday)->isEnabled());
  // Emitting activated stands for the user's pick, as Qt does not send it for changes made in
  // code. The pick replaces the typed DCE id with the SHFE one.
  emit dialog.InstrumentBox()->activated(dialog.InstrumentBox()->findText("rb2410"));
  EXPECT_EQ(model.m_strInstrumentText, "rb2410");
  ASSERT_TRUE(dialog.Radio(R::CloseYesterday)->isEnabled());
  QTest::mouseClick(dialog.Radio(R::CloseYesterday), Qt::LeftButton);
  // Direction and offset are separate radio groups: this click unchecks CloseLong and leaves
  // CloseYesterday as chosen.
  QTest::mouseClick(dialog.Radio(R::CloseShort), Qt::LeftButton);
  EXPECT_FALSE(dialog.Radio(R::Close)->isChecked());
  EXPECT_FALSE(dialog.Radio(R::CloseLong)->isChecked());

  // The up arrow raises; letters never reach the volume.
  QTest::mouseClick(dialog.UpArrow(), Qt::LeftButton);
  EXPECT_EQ(dialog.VolumeEdit()->text(), "3");
  // The two characters after the 5 are capital letters O, not zeros. They are dropped and the 5 is
  // appended to the 3, which gives 35.
  QTest::keyClicks(dialog.VolumeEdit(), "5OO");
  EXPECT_EQ(model.GetVolumeText(), "35");
  QTest::keyClicks(dialog.PriceEdit(), "35.2.1");
  // The second dot is dropped but the digit after it is kept, so 35.2.1 turns into 35.21.
  EXPECT_EQ(dialog.PriceEdit()->text(), "35.21");
  dialog.HedgeList()->setCurrentIndex(1);

  // Enter neither closes nor sends.
  QTest::keyClick(&dialog, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(queue.queued.empty());
  QTest::mouseClick(dialog.OrderButton(), Qt::LeftButton);
  ASSERT_EQ(queue.queued.size(), 1u);
  const ClosePositionField& sent = queue.queued[0];
  EXPECT_STREQ(sent.AccountID, "8002");
  EXPECT_STREQ(sent.InstrumentID, "rb2410");
  // With CloseShort, CloseYesterday and the second hedge entry chosen, the record carries
  // Direction '0', offset '4' and hedge flag '3'.
  EXPECT_EQ(sent.Direction, '0');
  EXPECT_EQ(sent.Volume, 35);
  EXPECT_DOUBLE_EQ(sent.Price, 35.21);
  EXPECT_EQ(sent.CombOffsetFlag, '4');
  EXPECT_EQ(sent.HedgeFlag, '3');

  // The text lives on the heap because it is posted, not sent: it is delivered only when the queue
  // is pumped below.
  auto refusal = std::make_unique<Kelvo_String>("请检查持仓");
  ASSERT_TRUE(PostWndMessage(model.GetHandle(), UM_CloseOrderRefused, refusal));
  WndSystem::Queue().Pump();
  ASSERT_EQ(prompt.GetAsked().size(), 1u);
  EXPECT_EQ(prompt.GetAsked()[0].text, "请检查持仓");
  // A refusal prompts once with the engine's text and leaves the dialog open, so the user can
  // correct the order.
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.grab().isNull());
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
