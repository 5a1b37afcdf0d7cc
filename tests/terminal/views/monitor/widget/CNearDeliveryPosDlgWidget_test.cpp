// The near-delivery dialog's window, offscreen: made with the frame's maker,
// shown with its strip and box, 不再提示 toggled through the model, Enter
// ignored, Esc and the close box hiding it.
#include "CNearDeliveryPosDlgWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "GbkText.h"
#include "ReportGridWidget.h"
#include "SystemConfigManager.h"

namespace {

CNearDeliveryPosDlgWidget* WindowOfDialog() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* shown = dynamic_cast<CNearDeliveryPosDlgWidget*>(window)) return shown;
  return nullptr;
}

}  // namespace

TEST(NearDeliveryPosDlgWidget, ShownWithItsStripAndHiddenByEscAndTheCloseBox) {
  SystemConfigManager settings;
  CNearDeliveryPosDlg::Services services;
  services.systemConfig = &settings;
  std::unique_ptr<CNearDeliveryPosDlg> dialog = CNearDeliveryPosDlgWidget::MakeDialog(services);
  CNearDeliveryPosDlgWidget* window = WindowOfDialog();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), FromGbk("临近交割月费交割单位整数倍持仓"));
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(dialog->FillPositions(), 0);
  dialog->CentreAndShow();
  ASSERT_TRUE(window->isVisible());
  EXPECT_FALSE(window->grab().isNull());
  EXPECT_TRUE(window->CheckBox()->isVisible());
  EXPECT_EQ(window->CheckBox()->text(), FromGbk("不再提示"));
  window->CheckBox()->click();
  EXPECT_TRUE(window->CheckBox()->isChecked());
  ASSERT_NE(settings.GetConfig(24), nullptr);
  EXPECT_EQ(settings.GetConfig(24)->value, 0);

  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(window, &enter);
  EXPECT_TRUE(window->isVisible());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(window, &escape);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(dialog->IsVisible());

  // On request: no strip, and the close box hides it again.
  dialog->SetOpenedOnRequest(true);
  dialog->CentreAndShow();
  dialog->LayoutButtons();
  ASSERT_TRUE(window->isVisible());
  EXPECT_FALSE(window->CheckBox()->isVisible());
  EXPECT_EQ(window->Grid()->height(), window->height());
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(dialog->IsVisible());
  dialog.reset();
  EXPECT_EQ(WindowOfDialog(), nullptr);
}
