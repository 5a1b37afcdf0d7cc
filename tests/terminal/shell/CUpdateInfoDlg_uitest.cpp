// The update prompt's widget on Qt's offscreen platform.
#include "CUpdateInfoDlg.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QPlainTextEdit>
#include <filesystem>
#include <fstream>
#include <string>

#include "CGradientButton.h"
#include "GbkText.h"
#include "KelvoPrompt.h"
#include "UpdateInfoDlgModel.h"

namespace {

class UpdateInfoDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so the pattern must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/kelvo_prompt_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // model looks at the folder.
    std::ofstream(folder + "/libkelvodb.so") << "library";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string folder;
  ScriptedPrompt prompt;
};

TEST_F(UpdateInfoDlgTest, ShowsTheNotesAboveAllWindowsWithoutOwner) {
  UpdateInfoDlgModel model(nullptr, folder.c_str(), "1.0.0.1", prompt);
  model.SetUpdateInfo("\r\n修复 1\r\n");
  CUpdateInfoDlg dialog(model);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), FromGbk("升级"));
  EXPECT_EQ(dialog.parentWidget(), nullptr);
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(Qt::white));
  // The edit keeps line ends as single line feeds, so the expected text is converted before
  // comparing.
  EXPECT_EQ(dialog.GetInfoEdit()->toPlainText(), FromGbk("\r\n修复 1\r\n").replace("\r\n", "\n"));
  EXPECT_TRUE(dialog.GetInfoEdit()->isReadOnly());
  EXPECT_TRUE(dialog.GetCancelButton()->isEnabled());
  EXPECT_EQ(dialog.GetUpdateButton()->GetDrawMode(), 1);

  dialog.GetCancelButton()->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(UpdateInfoDlgTest, AForcedUpdateOffersOnlyTheUpdateWhichEndsOnceTheBackUpIsSaved) {
  UpdateInfoDlgModel model(nullptr, folder.c_str(), "1.0.0.1", prompt);
  model.SetForceUpdate(true);
  CUpdateInfoDlg dialog(model);
  dialog.show();
  EXPECT_FALSE(dialog.GetCancelButton()->isEnabled());

  // A plain file occupies the path of the back-up folder, so the back-up fails; the dialog stays
  // open and the user is told once.
  std::ofstream(folder + "/back") << "a file where the folder belongs";
  dialog.GetUpdateButton()->click();
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(prompt.GetAsked().size(), 1u);
  EXPECT_EQ(prompt.GetAsked()[0].text, "升级前客户端备份失败!");

  // With the path free again the same button succeeds, so a failed attempt does not block the next
  // one.
  std::filesystem::remove(folder + "/back");
  dialog.GetUpdateButton()->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(std::filesystem::exists(folder + "/back.ini"));

  // Closing is the same as "暂不升级".
  dialog.show();
  // Closing replaces the Accepted result of the earlier click, and works although the cancel
  // button is disabled.
  dialog.close();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

}  // namespace
