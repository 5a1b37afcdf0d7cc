/*
 * Checks the sound notice page through its Qt widgets, from the stored rows by way of the model to
 * the combos and labels, then from a user's choice and a click on apply back to the database row.
 */
#include "CSetSoundNoticeDlgWidget.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <memory>

#include "CGradientButton.h"
#include "CTipSoundManager.h"
#include "GbkText.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "RecordingSoundPlayer.h"
#include "ViewsTestSupport.h"

namespace {

class CSetSoundNoticeDlgWidgetTest : public UpgradedConfigTest {};

TEST_F(CSetSoundNoticeDlgWidgetTest, CombosShowTheEntriesAFallbackAndApplyStores) {
  // Set before LoadConfig, so that combo 1 opens on index 2 with the file name under it.
  ASSERT_EQ(m_db->Execute("update SOUNDTIP set SoundType=2, FileName='a.wav' where ID=1"), 0);
  RecordingSoundPlayer player;
  CTipSoundManager manager(m_db.get(), m_log.get(), &player);
  manager.LoadConfig();
  ScriptedPrompt prompt;
  // The answers are queued before the combo is activated: the empty path cancels the file dialog,
  // and kCancel then declines the question.
  prompt.AddAnswer(KelvoPrompt::kCancel);
  ScriptedFilePicker picker;
  picker.AddPath("");
  CSetSoundNoticeDlg model(manager, prompt, picker, "Sound");
  CSetSoundNoticeDlgWidget page(model);
  page.resize(500, 300);
  page.show();
  ASSERT_EQ(page.Combo(0)->count(), 3);
  EXPECT_EQ(page.Combo(0)->itemText(1), FromGbk("PC喇叭发音"));
  EXPECT_EQ(page.Combo(1)->currentIndex(), 2);
  EXPECT_EQ(page.FileLabel(1)->text(), "a.wav");
  EXPECT_EQ(page.Combo(0)->width(), 120);
  EXPECT_GT(page.FileLabel(0)->y(), page.Combo(0)->y());
  // The user picks a file, cancels the dialog and the question: the beep.
  page.Combo(0)->activated(2);
  EXPECT_EQ(page.Combo(0)->currentIndex(), 1);
  page.ApplyButton()->click();
  ASSERT_FALSE(prompt.GetAsked().empty());
  // The question asked earlier is in the list too, so the last entry is compared.
  EXPECT_EQ(prompt.GetAsked().back().text, CSetSoundNoticeDlg::kDoneText);
  EXPECT_EQ(Column("select SoundType from SOUNDTIP where ID=0"), (std::vector<std::string>{"1"}));
  EXPECT_FALSE(page.grab().isNull());
}

}  // namespace
