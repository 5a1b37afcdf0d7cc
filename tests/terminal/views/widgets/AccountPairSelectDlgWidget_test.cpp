// The two account-pair pickers' windows, offscreen: each modal run shows its
// model's boxes and ends with OK once the model accepts.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include "CGradientButton.h"
#include "CPosSyncSelectDlg.h"
#include "CPosSyncSelectDlgWidget.h"
#include "CVirtualAccountSelectDlg.h"
#include "CVirtualAccountSelectDlgWidget.h"
#include "CXTFlatComboBox.h"
#include "GbkText.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "KelvoPrompt.h"
#include "PickerStoresTestSupport.h"

namespace {

// Runs check on the modal dialog once its run has started.
template <typename Widget>
void WhenShown(std::function<void(Widget&)> check) {
  // Must be called before Run, which blocks until the dialog ends: the zero timer fires once
  // events are being processed again, inside that run. The function is captured by copy because
  // the parameter is gone by then.
  QTimer::singleShot(0, [check] {
    // If no visible window of the type is found, check is silently skipped. The tests therefore
    // set a flag inside it and assert the flag after Run.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* dialog = dynamic_cast<Widget*>(window); dialog != nullptr && dialog->isVisible()) check(*dialog);
  });
}

}  // namespace

TEST(AccountPairSelectDlgWidget, OperationAccountPickerRunsWithTheFundChoiceAndEndsWithOk) {
  PickerStores stores;
  ScriptedPrompt prompt;
  CVirtualAccountSelectDlg model(stores.Services(), prompt);
  model.EnableRealAccountChoice();
  bool checked = false;
  // Capturing locals by reference works because Run returns before they go out of scope.
  WhenShown<CVirtualAccountSelectDlgWidget>([&](CVirtualAccountSelectDlgWidget& dialog) {
    checked = true;
    EXPECT_EQ(dialog.windowTitle(), FromGbk("操作账户选择"));
    EXPECT_TRUE(dialog.FundBox()->isEnabled());
    EXPECT_EQ(dialog.FundBox()->count(), 3);
    EXPECT_EQ(dialog.FundBox()->currentIndex(), -1);
    EXPECT_EQ(dialog.OkButton()->text(), FromGbk("确定 "));
    EXPECT_EQ(dialog.CancelButton()->text(), FromGbk("取消 "));
    // Refused while no fund account is chosen: the run goes on.
    dialog.OkButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    dialog.FundBox()->setCurrentIndex(1);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it
    // by hand to make the model take the fund account and fill the operation box.
    emit dialog.FundBox()->activated(1);  // F2
    EXPECT_EQ(dialog.OperationBox()->count(), 4);
    EXPECT_EQ(dialog.OperationBox()->currentIndex(), 0);
    // Index 2 of the four entries is O3, which the model reports after the run.
    dialog.OperationBox()->setCurrentIndex(2);
    dialog.OkButton()->click();
  });
  EXPECT_EQ(CVirtualAccountSelectDlgWidget::Run(model), CAccountPairSelectDlg::kIdOk);
  EXPECT_TRUE(checked);
  // Only the first OK, pressed without a fund account, asked anything; the second was accepted
  // without a prompt.
  ASSERT_EQ(prompt.GetAsked().size(), 1u);
  EXPECT_EQ(model.GetRealAccount(), stores.Fund("F2"));
  ASSERT_NE(model.GetVirtualAccount(), nullptr);
  EXPECT_STREQ(model.GetVirtualAccount()->accountId.c_str(), "O3");
}

TEST(AccountPairSelectDlgWidget, PositionSyncChooserShowsThePresetDisabledAndTakesTheTypedInstrument) {
  PickerStores stores;
  InstrumentManager instruments(nullptr, nullptr, nullptr);
  instruments.AddInstrument(MakeFutures("rb2410", "rb", "SHFE"));
  instruments.AddInstrument(MakeFutures("cu2410", "cu", "SHFE"));
  ScriptedPrompt prompt;
  CPosSyncSelectDlg model(stores.Services(), &instruments, prompt);
  // The fund account is set before the window is made, so its box shows F1 and cannot be changed.
  model.SetRealAccount(stores.Fund("F1"));
  bool checked = false;
  WhenShown<CPosSyncSelectDlgWidget>([&](CPosSyncSelectDlgWidget& dialog) {
    checked = true;
    EXPECT_EQ(dialog.windowTitle(), FromGbk("合约持仓同步"));
    EXPECT_FALSE(dialog.FundBox()->isEnabled());
    EXPECT_EQ(dialog.FundBox()->currentText(), "F1");
    for (CXTFlatComboBox* box : {dialog.FundBox(), dialog.OperationBox(), dialog.InstrumentBox()})
      EXPECT_FALSE(box->IsFlat());
    EXPECT_TRUE(dialog.InstrumentBox()->isEditable());
    EXPECT_EQ(dialog.InstrumentBox()->count(), 2);
    // The box does not follow the order of adding: rb2410 went in first, yet cu2410 is the first
    // item.
    EXPECT_EQ(dialog.InstrumentBox()->itemText(0), "cu2410");
    EXPECT_EQ(dialog.OperationBox()->currentText(), "O1");
    // ag2412 is in neither the list nor the instrument manager. The chooser still accepts it and
    // hands the typed text back unchanged, so callers cannot assume the instrument exists.
    dialog.InstrumentBox()->lineEdit()->setText("ag2412");
    dialog.OkButton()->click();
  });
  EXPECT_EQ(CPosSyncSelectDlgWidget::Run(model), CAccountPairSelectDlg::kIdOk);
  EXPECT_TRUE(checked);
  EXPECT_EQ(model.GetInstrument(), "ag2412");
  ASSERT_NE(model.GetVirtualAccount(), nullptr);
  // O1 was preselected, so OK returns it without a choice in the operation box.
  EXPECT_STREQ(model.GetVirtualAccount()->accountId.c_str(), "O1");
}
