// What Qt opens and what a file dialog picks meet the program's GBK paths:
// the same file as the base library's file layer names, and no name that GBK
// cannot hold gets in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "CKelvoDockingPaneLayout.h"
#include "GbkText.h"
#include "KelvoPrompt.h"
#include "Kelvo_FileItem.h"
#include "Kelvo_FindFiles.h"
#include "QtFilePicker.h"

namespace {

std::string Disk(const char8_t* utf8) { return reinterpret_cast<const char*>(utf8); }

TEST(DesktopFileNames, AStyleSavedUnderAChineseNameIsListedByItsGbkName) {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString();  // ASCII
  Kelvo_FileItem::CreateDir((root + "/style").c_str(), 0);
  CKelvoDockingPaneLayout layout;
  // The Windows-style relative name of the style files: "\" separates here too.
  const std::string style = root + "\\style\\方案 誠.dat";
  ASSERT_TRUE(layout.SaveToFile(style.c_str(), "config"));
  EXPECT_TRUE(std::filesystem::is_regular_file(root + "/style/" + Disk(u8"方案 誠.dat")));

  Kelvo_FindFiles finder;
  ASSERT_EQ(finder.Find((root + "/style/*.dat").c_str()), 1u);
  EXPECT_STREQ(finder.FindFirst()->GetName(), "方案 誠.dat");
  CKelvoDockingPaneLayout again;
  EXPECT_TRUE(again.LoadFromFile(finder.FindFirst()->GetFullPathName2(), "config"));
}

TEST(DesktopFileNames, ToGbkTellsWhenACharacterWasLost) {
  struct Case {
    const char16_t* text;
    std::string gbk;
    bool lost;
  } cases[] = {
      {u"", "", false},
      {u"/tmp/a.csv", "/tmp/a.csv", false},
      {u"/tmp/导出/持仓.csv", "/tmp/导出/持仓.csv", false},
      {u"/tmp/报表한.csv", "/tmp/报表?.csv", true},
      {u"a😀", "a?", true},
  };
  for (const Case& c : cases) {
    bool lost = !c.lost;
    EXPECT_EQ(ToGbk(QString::fromUtf16(c.text), &lost), c.gbk);
    EXPECT_EQ(lost, c.lost) << c.gbk;
  }
}

// Answers the next file dialog with name, as a user typing it and pressing Save.
void AnswerNextDialog(const QString& name) {
  QTimer::singleShot(0, [name] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return AnswerNextDialog(name);  // not shown yet
    dialog->selectFile(name);
    static_cast<QDialog*>(dialog)->accept();  // the dialog's own checks run as for its button
  });
}

TEST(DesktopFileNames, APickedNameWithACharacterGbkLacksIsRefusedAsACancel) {
  QTemporaryDir dir;
  ScriptedPrompt prompt;
  QtFilePicker picker(nullptr, &prompt);
  std::string path = "unchanged";

  AnswerNextDialog(dir.filePath(QString::fromUtf16(u"报表한.csv")));
  EXPECT_FALSE(picker.PickSaveFile("导出", "CSV (*.csv)", "", path));
  EXPECT_EQ(path, "unchanged");
  ASSERT_EQ(prompt.GetAsked().size(), 1u);
  EXPECT_EQ(prompt.GetAsked()[0].kind, ScriptedPrompt::kWarning);

  AnswerNextDialog(dir.filePath(QString::fromUtf16(u"持仓 誠.csv")));
  EXPECT_TRUE(picker.PickSaveFile("导出", "CSV (*.csv)", "", path));
  EXPECT_EQ(path, dir.path().toStdString() + "/持仓 誠.csv");  // GBK
  EXPECT_EQ(prompt.GetAsked().size(), 1u);
}

}  // namespace
