/*
 * Tests the model behind the dialog for saved window styles: which names it takes, and how its
 * list of names follows the files in the style folder. The model calls a save callback with the
 * path to write, so the tests pass in small lambdas and need no window.
 */
#include "SaveStyleDlgModel.h"

#include <gtest/gtest.h>

#include <fstream>

#include "KelvoPrompt.h"
#include "TempFolderTestSupport.h"

namespace {

class SaveStyleTest : public TempFolderTest {};

TEST_F(SaveStyleTest, NamesThatCouldLeaveTheFolderOrAreNoFileNameAreRefused) {
  struct Case {
    std::string name;
    bool accepted;
  };
  // The length limit lies between 64 and 65 characters. A single dot is accepted, two in a row are
  // not.
  for (const Case& c : {Case{"早盘", true}, Case{"a.b", true}, Case{std::string(64, 'x'), true}, Case{"", false},
                        Case{std::string(65, 'x'), false}, Case{"a/b", false}, Case{"a\\b", false}, Case{"..", false},
                        Case{"x..y", false}, Case{"a\tb", false}, Case{std::string("a\x7f"), false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SaveStyleDlgModel::CheckName(c.name).empty(), c.accepted);
  }
  ScriptedPrompt prompt;
  int saves = 0;
  // The callback would succeed, so the zero count shows that the model refused the name before
  // calling it.
  SaveStyleDlgModel model([&saves](const char*) { return ++saves > 0; }, &prompt);
  EXPECT_FALSE(model.Save("../x"));
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(prompt.GetAsked().size(), 1u);
}

TEST_F(SaveStyleTest, SavingTwiceListsOnceAndDeletingSelectsTheNextName) {
  ScriptedPrompt prompt;
  SaveStyleDlgModel model(
      [](const char* path) {
        std::ofstream(path) << "[config]\n";
        return true;
      },
      &prompt);
  for (const char* name : {"a", "b", "c", "b"}) EXPECT_TRUE(model.Save(name));
  EXPECT_EQ(model.GetNames(), (std::vector<std::string>{"a", "b", "c"}));
  // A model without a callback finds the names from the files alone.
  SaveStyleDlgModel reread(nullptr, &prompt);
  reread.LoadNames();
  EXPECT_EQ(reread.GetNames().size(), 3u);
  std::string next;
  ASSERT_TRUE(model.Delete("b", next));
  // The following name is offered next; after the last one, c, it goes back to a.
  EXPECT_EQ(next, "c");
  ASSERT_TRUE(model.Delete("c", next));
  EXPECT_EQ(next, "a");
  EXPECT_FALSE(Exists("style/c.dat"));
  // A file that cannot be deleted keeps its entry.
  EXPECT_FALSE(model.Delete("c", next));
  EXPECT_EQ(model.GetNames(), (std::vector<std::string>{"a"}));
}

}  // namespace
