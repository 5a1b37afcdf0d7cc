// The roll-back over real files and a real client process of the folder.
#include "RollbackDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HelperProcessTestSupport.h"
#include "TempFolderTestSupport.h"

namespace {

// The tests run the dialog on a temporary installation folder that holds back.ini, the saved files
// under back/ and a helper program under the client's name. OnInitDialog reads back.ini;
// OnRollback then stops the folder's client, copies the saved files over the installed ones and
// starts the client again, and a failure on the way ends the dialog without a start. services_
// connects the dialog to the fixture, so that prompts, starts and report lines can be checked
// afterwards. A test that replaces a service does so before it constructs the dialog.
class RollbackDialogTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    CopyHelperTo(At(RollbackDialog::ClientName));
    services_.prompt = &prompt_;
    services_.processes = &processes_;
    // Records a start as path, working folder and number of arguments joined by "|", and claims
    // success without running anything. An empty starts_ therefore proves that no start was tried.
    services_.start = [this](const std::string& path, const std::vector<std::string>& args, const std::string& cwd) {
      starts_.push_back(path + "|" + cwd + "|" + std::to_string(args.size()));
      return true;
    };
    services_.report = [this](const char* line) { reports_.push_back(line); };
  }
  // The name goes into the file unchecked, so a test can also pass one that the dialog must
  // refuse, such as "..".
  void BackIni(const std::string& name) {
    Write("back.ini", "[Back]\nName=" + name +
                          "\n[Version]\nversion=1.0.2.7\n[Time]\ntime=2026年12月18日 9:5:7\n");
  }
  std::vector<std::string> Asked() const {
    std::vector<std::string> texts;
    for (auto& asked : prompt_.GetAsked()) texts.push_back(asked.text);
    return texts;
  }

  ScriptedPrompt prompt_;
  ProcessControl processes_;
  RollbackDialog::Services services_;
  std::vector<std::string> starts_;
  std::vector<std::string> reports_;
};

TEST_F(RollbackDialogTest, WithoutBackIniItEndsAtOnce) {
  RollbackDialog dialog(services_);
  EXPECT_FALSE(dialog.OnInitDialog());
  EXPECT_TRUE(dialog.Ended());
  EXPECT_EQ(Asked(), std::vector<std::string>{"没有找到可恢复的文件!"});
}

TEST_F(RollbackDialogTest, ShowsTheVersionAndTimeOfTheBackUp) {
  BackIni("100BAK");
  RollbackDialog dialog(services_);
  ASSERT_TRUE(dialog.OnInitDialog());
  EXPECT_EQ(dialog.Folder(), root_);
  EXPECT_EQ(dialog.VersionLine(), "版本号: 1.0.2.7");
  EXPECT_EQ(dialog.TimeLine(), "备份时间: 2026年12月18日 9:5:7");
  EXPECT_TRUE(dialog.ButtonsEnabled());

  // Without the keys both lines stand alone; a value counts up to 99 characters.
  Write("back.ini", "[Back]\nName=x\n[Version]\nversion=" + std::string(150, 'v') + "\n");
  // A new dialog is needed because the values are taken from back.ini in OnInitDialog. The file
  // now has no [Time] section, and of the 150 characters 99 remain.
  RollbackDialog bare(services_);
  ASSERT_TRUE(bare.OnInitDialog());
  EXPECT_EQ(bare.VersionLine(), "版本号: " + std::string(99, 'v'));
  EXPECT_EQ(bare.TimeLine(), "备份时间: ");
}

TEST_F(RollbackDialogTest, ANameThatIsNoBackUpFolderLeavesTheClientStopped) {
  std::filesystem::create_directories(At("back/100BAK"));
  // Seen from back/, the name "100BAK/../../elsewhere" leads to this folder. If the dialog
  // followed it, a.dat would turn up in the installation folder, which the last check of the test
  // rules out.
  Write("elsewhere/a.dat", "outside");
  for (const std::string name : {"", ".", "..", "100BAK/../../elsewhere", "missing"}) {
    SCOPED_TRACE(name);
    // Each pass needs a client of its own, since the roll-back stops it before it finds the name
    // unusable.
    HelperProcess client(At(RollbackDialog::ClientName));
    ASSERT_TRUE(client.Running());
    BackIni(name);
    RollbackDialog dialog(services_);
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.OnRollback();
    EXPECT_TRUE(dialog.Ended());
    EXPECT_FALSE(client.Running());
    // Running leaves an ended child unreaped, so its signal can still be read here. SIGTERM shows
    // that the client was asked to end and not killed with SIGKILL.
    EXPECT_EQ(client.EndSignal(), SIGTERM);
    // prompt_ keeps the texts of earlier passes, so only the last one belongs to this name.
    EXPECT_EQ(prompt_.GetAsked().back().text, "没有找到可恢复的文件!");
    EXPECT_TRUE(starts_.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(At("a.dat")));
}

TEST_F(RollbackDialogTest, SuccessPutsTheFilesBackAndStartsTheClientInTheFolderWithoutArguments) {
  BackIni("100BAK");
  Write("a.dat", "after the update");
  Write("sub/b.dat", "after the update");
  Write("back/100BAK/a.dat", "before");
  // The folder sub exists in the installation too, which the copy depends on: it makes no missing
  // folders.
  Write("back/100BAK/sub/b.dat", "before too");
  HelperProcess client(At(RollbackDialog::ClientName));
  ASSERT_TRUE(client.Running());

  HelperRecord record(At("started.fifo"));
  // The client started by the roll-back inherits this variable and writes its record into the
  // FIFO. The client already running cannot write there, as HelperProcess removes the variable in
  // its child.
  setenv("KVHELPER_RECORD", record.Path().c_str(), 1);
  services_.start = nullptr;  // the real start
  RollbackDialog dialog(services_);
  ASSERT_TRUE(dialog.OnInitDialog());
  dialog.OnRollback();
  unsetenv("KVHELPER_RECORD");

  // Read blocks until the started helper opens the FIFO. Arguments would follow the folder after a
  // "|", so the bare folder means there were none.
  EXPECT_EQ(record.Read(), root_) << "started in the folder, no arguments";
  EXPECT_FALSE(client.Running());
  EXPECT_EQ(reports_, std::vector<std::string>{"Stop client [" + std::to_string(client.Pid()) + "][" + root_ +
                                               "/KelvoServerRiskControl]"});
  EXPECT_EQ(Read("a.dat"), "before");
  EXPECT_EQ(Read("sub/b.dat"), "before too");
  EXPECT_EQ(Asked(), std::vector<std::string>{"恢复升级前成功!"});
  EXPECT_TRUE(dialog.Ended());
  EXPECT_FALSE(dialog.ButtonsEnabled());
}

TEST_F(RollbackDialogTest, OfTwoInstallationsOfOneProgramFileOnlyTheTerminalOfTheFolderIsStopped) {
  BackIni("100BAK");
  Write("a.dat", "after the update");
  Write("back/100BAK/a.dat", "before");
  // The folder's program and that of installation B are links to one file.
  std::filesystem::remove(At(RollbackDialog::ClientName));
  // SetUp's copy had to be removed first, because create_symlink throws when the name is taken.
  ShareHelperThrough(At("bin/") + RollbackDialog::ClientName,
                     {At(RollbackDialog::ClientName), At("B/") + RollbackDialog::ClientName});
  HelperProcess client(At(RollbackDialog::ClientName), HelperProcess::InFolder(root_));
  // Both processes execute the same file under bin/, so that file cannot tell them apart. B also
  // lies below root_, so a match on the beginning of the folder's path would wrongly include it.
  HelperProcess otherDesk(At("B/") + RollbackDialog::ClientName, HelperProcess::InFolder(At("B")));
  ASSERT_TRUE(client.Running() && otherDesk.Running());

  RollbackDialog dialog(services_);
  ASSERT_TRUE(dialog.OnInitDialog());
  dialog.OnRollback();
  // The process id has to be read before EndSignal, which reaps the child and resets Pid() to 0.
  EXPECT_EQ(reports_, std::vector<std::string>{"Stop client [" + std::to_string(client.Pid()) + "][" + root_ +
                                               "/KelvoServerRiskControl]"});
  EXPECT_EQ(client.EndSignal(), SIGTERM);
  EXPECT_TRUE(otherDesk.Running()) << "B's terminal";
  EXPECT_EQ(Read("a.dat"), "before");
  EXPECT_EQ(Asked(), std::vector<std::string>{"恢复升级前成功!"});
}

TEST_F(RollbackDialogTest, NoClientRunningAndAnEmptyBackUpStillSucceed) {
  BackIni("100BAK");
  // An existing but empty back-up folder is valid and simply gives nothing to copy, whereas a
  // missing one ends the roll-back.
  std::filesystem::create_directories(At("back/100BAK"));
  RollbackDialog dialog(services_);
  ASSERT_TRUE(dialog.OnInitDialog());
  dialog.OnRollback();
  EXPECT_EQ(Asked(), std::vector<std::string>{"恢复升级前成功!"});
  EXPECT_EQ(starts_, std::vector<std::string>{root_ + "/KelvoServerRiskControl|" + root_ + "|0"});
  EXPECT_TRUE(reports_.empty());
}

TEST_F(RollbackDialogTest, AFailingCopyReportsFailureAndStartsNothing) {
  BackIni("100BAK");
  // The copy fails because its target folder does not exist. The client is then not started, and
  // the folder is not created either.
  Write("back/100BAK/lost/c.dat", "the installation has no folder lost");
  RollbackDialog dialog(services_);
  ASSERT_TRUE(dialog.OnInitDialog());
  dialog.OnRollback();
  EXPECT_EQ(Asked(), std::vector<std::string>{"恢复升级前失败!"});
  EXPECT_TRUE(starts_.empty());
  EXPECT_FALSE(std::filesystem::exists(At("lost")));
}

TEST_F(RollbackDialogTest, AClientThatCannotBeStoppedEndsItBeforeAnyCopy) {
  BackIni("100BAK");
  Write("a.dat", "after");
  Write("back/100BAK/a.dat", "before");
  // Pretends that process 4242 was found and that stopping it fails with EPERM, so the test needs
  // no process of another user.
  RecordingProcessControl refusing;
  refusing.SetFound({4242});
  refusing.SetStopError(EPERM);
  services_.processes = &refusing;
  RollbackDialog dialog(services_);
  ASSERT_TRUE(dialog.OnInitDialog());
  dialog.OnRollback();
  EXPECT_EQ(Asked(), std::vector<std::string>{"恢复升级前失败!"});
  EXPECT_EQ(refusing.Searches()[0].folder, root_);
  EXPECT_EQ(refusing.Searches()[0].name, "KelvoServerRiskControl");
  // The old content proves that stopping comes before copying: a failed stop leaves the installed
  // files as they were.
  EXPECT_EQ(Read("a.dat"), "after");
  EXPECT_TRUE(starts_.empty());
}

TEST_F(RollbackDialogTest, CloseEndsWithoutTouchingAnything) {
  BackIni("100BAK");
  Write("back/100BAK/a.dat", "before");
  HelperProcess client(At(RollbackDialog::ClientName));
  RollbackDialog dialog(services_);
  ASSERT_TRUE(dialog.OnInitDialog());
  dialog.OnCloseButton();
  dialog.OnRollback();  // ended: nothing more
  EXPECT_TRUE(dialog.Ended());
  EXPECT_TRUE(client.Running());
  // a.dat exists only in the back-up, so finding it here would mean that the roll-back ran after
  // the dialog was closed.
  EXPECT_FALSE(std::filesystem::exists(At("a.dat")));
  EXPECT_TRUE(prompt_.GetAsked().empty());
}

}  // namespace
