/*
 * Checks the model of the sound notice page without widgets. Open loads the manager from the
 * SOUNDTIP rows and builds an initialised page on it, so a test edits the table first and opens
 * the page afterwards. The tests then change selections, with the file dialog and the questions
 * answered from scripts, and compare the rows, the texts asked and the sounds the recording player
 * received.
 */
#include "CSetSoundNoticeDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CTipSoundManager.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "RecordingSoundPlayer.h"
#include "ViewsTestSupport.h"

namespace {

using Call = RecordingSoundPlayer::Call;

class CSetSoundNoticeDlgTest : public UpgradedConfigTest {
 protected:
  void SetUp() override {
    UpgradedConfigTest::SetUp();
    // The base SetUp has to run first, because the manager is built on its database and log.
    m_manager = std::make_unique<CTipSoundManager>(m_db.get(), m_log.get(), &m_player);
  }
  void TearDown() override {
    // Released before the base tears down, since the manager was given plain pointers to m_db and
    // m_log.
    m_manager.reset();
    UpgradedConfigTest::TearDown();
  }
  std::unique_ptr<CSetSoundNoticeDlg> Open() {
    m_manager->LoadConfig();
    auto page = std::make_unique<CSetSoundNoticeDlg>(*m_manager, m_prompt, m_picker, "/opt/kelvo/Sound");
    page->OnInitDialog();
    return page;
  }
  // One string for each row, so that a whole table compares at once: "2|1|" is notice 2 with sound
  // type 1 and no file name.
  std::vector<std::string> Rows() const {
    return Column("select ID||'|'||SoundType||'|'||FileName from SOUNDTIP order by ID");
  }
  std::string LastText() const { return m_prompt.GetAsked().empty() ? "" : m_prompt.GetAsked().back().text; }
  RecordingSoundPlayer m_player;
  ScriptedPrompt m_prompt;
  ScriptedFilePicker m_picker;
  std::unique_ptr<CTipSoundManager> m_manager;
};

TEST_F(CSetSoundNoticeDlgTest, OpensFromTheEntriesAndRefusesToApplyWithoutASelection) {
  ASSERT_EQ(m_db->Execute("update SOUNDTIP set SoundType=2, FileName='a.wav' where ID=2"), 0);
  // Without its row notice 1 has no entry to show: its selection is -1, and that alone makes the
  // first apply refuse.
  ASSERT_EQ(m_db->Execute("delete from SOUNDTIP where ID=1"), 0);
  auto page = Open();
  EXPECT_EQ(page->GetSelection(0), 0);
  EXPECT_EQ(page->GetSelection(1), -1);
  EXPECT_EQ(page->GetSelection(2), 2);
  EXPECT_EQ(page->GetFileLabel(2), "a.wav");
  const std::vector<std::string> stored = Rows();
  EXPECT_FALSE(page->OnApply());
  EXPECT_EQ(LastText(), CSetSoundNoticeDlg::kNoSelectionText);
  // The notice without a row cannot be stored.
  page->OnSelChange(1, 0);
  // Notice 1 now has a selection and passes the first check, so this apply fails at the storing
  // instead, with another text and the table unchanged.
  EXPECT_FALSE(page->OnApply());
  EXPECT_EQ(LastText(), CSetSoundNoticeDlg::kFailedText);
  EXPECT_EQ(Rows(), stored);
}

TEST_F(CSetSoundNoticeDlgTest, ChoosingAFileFollowsTheQuestionAndTheSecondDialog) {
  const struct {
    const char* name;
    std::vector<std::string> picks;  // "" cancels
    std::vector<int> answers;        // to the question
    int selection;
    std::string file;
    std::vector<std::string> texts;  // asked, in order
  } cases[] = {
      {"picked", {"x.wav"}, {}, 2, "x.wav", {}},
      {"picked the second time", {"", "y.wav"}, {KelvoPrompt::kOk}, 2, "y.wav", {CSetSoundNoticeDlg::kNoFileQuestion}},
      {"cancelled twice",
       {"", ""},
       {KelvoPrompt::kOk},
       1,
       "",
       {CSetSoundNoticeDlg::kNoFileQuestion, CSetSoundNoticeDlg::kFallbackNotice}},
      {"cancel at the question", {""}, {KelvoPrompt::kCancel}, 1, "", {CSetSoundNoticeDlg::kNoFileQuestion}},
  };
  // Follow "cancelled twice": the first empty path raises the question, kOk opens the dialog
  // again, the second empty path brings the fallback notice, and the selection ends at 1 instead
  // of the requested 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned in place for a fresh record, so that the texts and dialog starts counted below
    // belong to this case alone. The player is not reset, because its calls are compared after the
    // loop.
    m_prompt = ScriptedPrompt();
    m_picker = ScriptedFilePicker();
    for (const std::string& pick : c.picks) m_picker.AddPath(pick);
    for (int answer : c.answers) m_prompt.AddAnswer(answer);
    auto page = Open();
    page->OnSelChange(0, 2);
    EXPECT_EQ(page->GetSelection(0), c.selection);
    EXPECT_EQ(page->GetFileLabel(0), c.file);
    EXPECT_EQ(page->GetWorking(0).ID, 0);
    EXPECT_EQ(page->GetWorking(0).soundType, c.selection);
    std::vector<std::string> texts;
    for (const auto& asked : m_prompt.GetAsked()) texts.push_back(asked.text);
    EXPECT_EQ(texts, c.texts);
    if (!c.texts.empty()) {
      EXPECT_EQ(m_prompt.GetAsked()[0].kind, ScriptedPrompt::kOkCancel);
      EXPECT_EQ(m_prompt.GetAsked()[0].caption, "Warning");
    }
    // One dialog for each scripted path: kOk at the question opens a second one, kCancel does not.
    ASSERT_EQ(m_picker.GetStarts().size(), c.picks.size());
    EXPECT_EQ(m_picker.GetStarts()[0].folder, "/opt/kelvo/Sound");
    EXPECT_EQ(m_picker.GetStarts()[0].filter, "*.wav");
    // A new manager keeps the choice made in this case out of the next one.
    m_manager = std::make_unique<CTipSoundManager>(m_db.get(), m_log.get(), &m_player);
  }
  // Each chosen file played once as a preview.
  EXPECT_EQ(m_player.Calls(), (std::vector<Call>{RecordingSoundPlayer::FileCall("x.wav"),
                                                 RecordingSoundPlayer::FileCall("y.wav")}));
}

TEST_F(CSetSoundNoticeDlgTest, OnlyTheChangedComboIsWrittenAndTheBeepPreviewGoesThroughTheSoundThread) {
  auto page = Open();
  page->OnSelChange(2, 1);
  // The beep is played on another thread, so the test waits for it before reading the calls.
  ASSERT_TRUE(m_player.WaitForCalls(1));
  EXPECT_EQ(m_player.Calls()[0], Call(RecordingSoundPlayer::BeepCall(750, 250)));
  EXPECT_TRUE(page->OnApply());
  EXPECT_EQ(LastText(), CSetSoundNoticeDlg::kDoneText);
  // Only row 2 differs from the start, where each type is 0.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0|0|", "1|0|", "2|1|", "3|0|", "4|0|"}));
  page->OnSelChange(2, 0);
  EXPECT_EQ(page->GetFileLabel(2), "");
  EXPECT_TRUE(page->OnApply());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0|0|", "1|0|", "2|0|", "3|0|", "4|0|"}));
}

}  // namespace
