// The server settings over a configuration object loaded from config.dat.
#include <memory>
#include <string>
#include <vector>

#include "CAddrDlg.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRows.h"
#include "CServerEditDlg.h"
#include "ConfigTestSupport.h"
#include "Md.h"
#include "MdServerGroup.h"
#include "ServerEntry.h"

namespace {

// Drives the server settings dialog without a window: a fixture replaces the three server lists of
// a loaded configuration with small known ones, opens CAddrDlg over them and answers its row
// editor from a lambda. The tests press buttons, double-click rows and compare the grids, the
// groups and the log with the expected state. Broker ids, default flags and an added market server
// reach the configuration at once, while deleted rows and the market type wait for OnOK. The
// trading list is never written back by the dialog and is read through GetServers.
std::unique_ptr<ServerEntry> Entry(const char* name, const char* address, int port) {
  auto entry = std::make_unique<ServerEntry>();
  entry->m_strName = name;
  entry->m_strProtocol = "tcp";
  entry->m_strAddress = address;
  entry->m_nPort = port;
  return entry;
}

// m_config, m_log and m_prompt are inherited, so a test can replace the dialog and keep the same
// configuration, log and scripted prompt.
class ServerSettings : public ConfigFolderTest {
 protected:
  // The lists are filled before the dialog opens, because OnInitDialog builds the grids and the
  // broker ids from them. A change made to the configuration later does not show in this dialog.
  void SetUp() override {
    ConfigFolderTest::SetUp();
    ShippedDatabase();
    ConfigObject& config = LoadedConfig();
    config.m_Servers.clear();
    config.m_Servers.push_back(Entry("主站", "10.0.0.1", 9001));
    config.m_MdServerGroups.clear();
    // Two neighbouring groups share the id 9999, which gives the tests a repeated broker id. The
    // default flag sits on the last group, index 2, so opening on it cannot be mistaken for
    // opening on the first.
    AddGroup("9999", false, {"10.1.0.1"});
    AddGroup("9999", false, {"10.1.0.2"});
    AddGroup("8888", true, {"10.2.0.1", "10.2.0.2"});
    config.m_GLServers.clear();
    config.m_GLServers.push_back(Entry("外盘", "10.3.0.1", 9003));
    config.m_nMdCnType = 0;
    m_md = std::make_unique<Md>(m_log.get(), m_config.get());
    m_dialog = std::make_unique<CAddrDlg>(config, m_md.get(), m_log.get(), m_prompt);
    // Takes the place of showing the editor. The fields are recorded first, as the dialog filled
    // them in, and only then changed by m_edit; with no m_edit set the editor counts as cancelled.
    m_dialog->SetEditorRunner([this](CServerEditDlg& editor) {
      m_editors.push_back({editor.m_bWithoutName, editor.m_bAddMode, editor.m_strName, editor.m_strProtocol,
                           editor.m_strAddress, editor.m_strPort});
      if (!m_edit) return 2;
      m_edit(editor);
      // The editor's own checks run here, so input they refuse gives 2, the same result as a
      // cancel.
      return editor.OnOK() ? 1 : 2;
    });
    m_dialog->OnInitDialog();
  }
  // The dialog holds a plain pointer to m_md and works on the base fixture's configuration, so it
  // goes first, then m_md, and the base last.
  void TearDown() override {
    m_dialog.reset();
    m_md.reset();
    ConfigFolderTest::TearDown();
  }
  void AddGroup(const char* brokerId, bool isDefault, std::vector<const char*> addresses) {
    auto group = std::make_unique<MdServerGroup>();
    group->m_strBrokerId = brokerId;
    group->m_bDefault = isDefault ? 1 : 0;
    // release() gives up ownership, so from here on the group has to own the entry. Market servers
    // have no name, hence the empty first argument.
    for (const char* address : addresses) group->AddServer(Entry("", address, 7000).release());
    m_config->m_MdServerGroups.push_back(std::move(group));
  }
  // Reads a grid as its captions, one inner vector for each record. The cell count comes from the
  // record, so the market grid gives three cells a row and the other two give four.
  std::vector<std::vector<std::string>> Rows(int gridId) {
    std::vector<std::vector<std::string>> rows;
    CKelvoReportRecords& records = *m_dialog->GetGrid(gridId).GetRecords();
    for (int i = 0; i < records.GetCount(); ++i) {
      std::vector<std::string> cells;
      for (int k = 0; k < records.GetAt(i)->GetItemCount(); ++k) cells.push_back(records.GetAt(i)->GetItem(k)->GetCaption());
      rows.push_back(cells);
    }
    return rows;
  }
  // Gives the row pointer a double-click passes to the dialog; the tests pass null instead to ask
  // for a new row.
  CKelvoReportRow* Row(int gridId, int index) { return m_dialog->GetGrid(gridId).GetRows()->GetAt(index); }
  std::vector<std::string> Addresses(const MdServerGroup& group) {
    std::vector<std::string> addresses;
    for (const auto& server : group.m_Servers) addresses.push_back(server->m_strAddress.c_str());
    return addresses;
  }
  std::vector<std::string> BrokerIds() {
    std::vector<std::string> ids;
    for (const auto& group : m_config->m_MdServerGroups) ids.push_back(group->m_strBrokerId.c_str());
    return ids;
  }

  // Filled by brace initialisation in SetUp, so the order of these members must match the order of
  // the values there.
  struct EditorSeen {
    bool withoutName;
    bool addMode;
    std::string name, protocol, address, port;
  };
  std::unique_ptr<Md> m_md;
  std::unique_ptr<CAddrDlg> m_dialog;
  // Types into the editor in place of the user. Leave it empty to have the next editor cancelled.
  std::function<void(CServerEditDlg&)> m_edit;
  // One entry for each time the editor opened, cancelled ones included.
  std::vector<EditorSeen> m_editors;
};

// The group flagged as default supplies the market rows and the broker text. The ids come out
// sorted, 8888 before 9999, although the configuration holds 9999, 9999, 8888.
TEST_F(ServerSettings, OpeningFillsTheGridsAndTheBrokerIds) {
  using Rows_ = std::vector<std::vector<std::string>>;
  EXPECT_EQ(Rows(CAddrDlg::kTradeGridId), (Rows_{{"主站", "tcp", "10.0.0.1", "9001"}}));
  EXPECT_EQ(Rows(CAddrDlg::kGlobalGridId), (Rows_{{"外盘", "tcp", "10.3.0.1", "9003"}}));
  EXPECT_EQ(Rows(CAddrDlg::kMarketGridId), (Rows_{{"tcp", "10.2.0.1", "7000"}, {"tcp", "10.2.0.2", "7000"}}));
  // Adjacent equal broker ids appear once.
  EXPECT_EQ(m_dialog->GetBrokerIds().Entries(), (std::vector<std::string>{"8888", "9999"}));
  EXPECT_EQ(m_dialog->m_strBrokerText, "8888");
  EXPECT_FALSE(m_dialog->m_bKelvo);
  EXPECT_EQ(m_dialog->GetGrid(CAddrDlg::kMarketGridId).GetColumns()->GetCount(), 3);
}

TEST_F(ServerSettings, AddingAndDeletingBrokerIds) {
  m_dialog->m_strBrokerText = "9999";
  m_dialog->OnAddBrokerId();
  ASSERT_EQ(m_prompt.GetAsked().size(), 1u);
  EXPECT_EQ(m_prompt.GetAsked()[0].text, "不能添加重复的BrokerID");
  EXPECT_EQ(m_config->m_MdServerGroups.size(), 3u);

  m_dialog->m_strBrokerText = "7777";
  m_dialog->OnAddBrokerId();
  EXPECT_EQ(BrokerIds(), (std::vector<std::string>{"9999", "9999", "8888", "7777"}));
  // The added group takes over the default flag at once: 7777 at index 3 gets 1 and 8888 at index
  // 2 drops to 0.
  EXPECT_EQ(m_config->m_MdServerGroups[3]->m_bDefault, 1);
  EXPECT_EQ(m_config->m_MdServerGroups[2]->m_bDefault, 0);
  EXPECT_EQ(m_dialog->GetCurrentGroup(), m_config->m_MdServerGroups[3].get());
  EXPECT_TRUE(Rows(CAddrDlg::kMarketGridId).empty());

  // A new prompt forgets the earlier message, so the count of one below belongs to the deletion
  // alone.
  m_prompt = ScriptedPrompt();
  m_dialog->m_strBrokerText = "8888";
  m_dialog->OnDeleteBrokerId();
  ASSERT_EQ(m_prompt.GetAsked().size(), 1u);
  EXPECT_EQ(m_prompt.GetAsked()[0].text, "删除成功!");
  EXPECT_EQ(BrokerIds(), (std::vector<std::string>{"9999", "9999", "7777"}));
  // The first group is flagged too; the groups flagged become current in turn.
  EXPECT_EQ(m_config->m_MdServerGroups[0]->m_bDefault, 1);
  // With 8888 gone, 7777 moves from index 3 to 2 and still has its flag. It comes after the first
  // group in that walk, so it ends up current.
  EXPECT_EQ(m_dialog->GetCurrentGroup(), m_config->m_MdServerGroups[2].get());

  // A broker id no group has: no message, the grid and the entry still go.
  m_prompt = ScriptedPrompt();
  m_dialog->m_strBrokerText = "5555";
  m_dialog->OnDeleteBrokerId();
  EXPECT_TRUE(m_prompt.GetAsked().empty());
  EXPECT_EQ(m_config->m_MdServerGroups.size(), 3u);
}

TEST_F(ServerSettings, AfterTheLastBrokerIdGoesNoGroupIsCurrent) {
  // One pass for each of the three groups, so 9999, which two of them carry, comes twice.
  for (const char* id : {"9999", "9999", "8888"}) {
    m_dialog->m_strBrokerText = id;
    m_dialog->OnDeleteBrokerId();
  }
  EXPECT_TRUE(m_config->m_MdServerGroups.empty());
  EXPECT_EQ(m_dialog->GetCurrentGroup(), nullptr);
  m_edit = [](CServerEditDlg& editor) {
    editor.m_strAddress = "10.9.9.9";
    editor.m_strPort = "1";
  };
  // Asks for a new market server while there is no group to put it in. Neither this nor the OK
  // after it may use the null current group or create one.
  m_dialog->OnGridDoubleClick(CAddrDlg::kMarketGridId, nullptr);
  m_dialog->OnOK();
  EXPECT_TRUE(m_config->m_MdServerGroups.empty());
}

// Each refused case fills one field more than the one before, so the message shows which check
// comes next: name, protocol, address, port. The fifth case has an empty name and still passes,
// because m_bWithoutName skips that check.
TEST_F(ServerSettings, TheRowEditorChecksInOrder) {
  struct Case {
    bool withoutName;
    const char* name;
    const char* protocol;
    const char* address;
    const char* port;
    const char* message;  // null: accepted
  };
  const Case cases[] = {
      {false, "", "", "", "", "组名不能为空"},    {false, "a", "", "", "", "协议不能为空"},
      {false, "a", "tcp", "", "", "地址不能为空"}, {false, "a", "tcp", "h", "", "端口不能为空"},
      {true, "", "tcp", "h", "1", nullptr},       {false, "a", "tcp", "h", "1", nullptr},
  };
  for (const Case& c : cases) {
    m_prompt = ScriptedPrompt();
    CServerEditDlg editor(m_prompt);
    editor.m_bWithoutName = c.withoutName;
    editor.m_strName = c.name;
    editor.m_strProtocol = c.protocol;
    editor.m_strAddress = c.address;
    editor.m_strPort = c.port;
    EXPECT_EQ(editor.OnOK(), c.message == nullptr);
    if (c.message != nullptr) {
      // Exactly one message is expected even when all four fields are empty, so the first failure
      // has to end the checks.
      ASSERT_EQ(m_prompt.GetAsked().size(), 1u);
      EXPECT_EQ(m_prompt.GetAsked()[0].text, c.message);
    }
  }
  CServerEditDlg editor(m_prompt);
  editor.m_bAddMode = true;
  EXPECT_STREQ(editor.GetCaption(), "增加服务器");
}

TEST_F(ServerSettings, EditingForcesTcpAndStoresThePortAsANumber) {
  m_config->m_Servers[0]->m_strProtocol = "udp";
  // The dialog from SetUp filled its grid while the entry still said tcp, so a new one is opened
  // over the changed entry.
  m_dialog = std::make_unique<CAddrDlg>(*m_config, m_md.get(), m_log.get(), m_prompt);
  m_dialog->SetEditorRunner([](CServerEditDlg& editor) {
    editor.m_strPort = "08000";
    return editor.OnOK() ? 1 : 2;
  });
  m_dialog->OnInitDialog();
  m_dialog->OnGridDoubleClick(CAddrDlg::kTradeGridId, Row(CAddrDlg::kTradeGridId, 0));
  // The text "08000" shows as 8000, so it has been through a number before it reaches the grid.
  // The lambda leaves the protocol alone, so the change from udp to tcp is not its doing.
  EXPECT_EQ(Rows(CAddrDlg::kTradeGridId), (std::vector<std::vector<std::string>>{{"主站", "tcp", "10.0.0.1", "8000"}}));
  m_dialog->OnOK();
  ASSERT_EQ(m_dialog->GetServers().size(), 1u);
  EXPECT_EQ(m_dialog->GetServers()[0]->m_nPort, 8000);
  EXPECT_STREQ(m_dialog->GetServers()[0]->m_strProtocol.c_str(), "tcp");
}

TEST_F(ServerSettings, OkTakesTheGridsAndTheMarketType) {
  m_dialog->OnGridDoubleClick(CAddrDlg::kTradeGridId, nullptr);  // cancelled: nothing added
  m_edit = [](CServerEditDlg& editor) {
    editor.m_strName = "备站";
    editor.m_strAddress = "10.0.0.2";
    editor.m_strPort = "9002";
  };
  m_dialog->OnGridDoubleClick(CAddrDlg::kTradeGridId, nullptr);
  // The cancelled opening is recorded too, which puts the accepted one at index 1.
  ASSERT_EQ(m_editors.size(), 2u);
  EXPECT_TRUE(m_editors[1].addMode);
  EXPECT_EQ(m_editors[1].protocol, "tcp");
  // The delete key acts on the focused row, so the focus has to be set before each call.
  m_dialog->GetGrid(CAddrDlg::kGlobalGridId).SetFocusedRow(Row(CAddrDlg::kGlobalGridId, 0));
  m_dialog->OnGridDeleteKey(CAddrDlg::kGlobalGridId);
  m_dialog->GetGrid(CAddrDlg::kMarketGridId).SetFocusedRow(Row(CAddrDlg::kMarketGridId, 1));
  m_dialog->OnGridDeleteKey(CAddrDlg::kMarketGridId);
  // Market-row deletions reach the group at OK only.
  EXPECT_EQ(Addresses(*m_config->m_MdServerGroups[2]), (std::vector<std::string>{"10.2.0.1", "10.2.0.2"}));
  m_dialog->m_bKelvo = true;
  m_dialog->OnOK();

  // The original server and the accepted one; the cancelled editor added nothing.
  ASSERT_EQ(m_dialog->GetServers().size(), 2u);
  EXPECT_STREQ(m_dialog->GetServers()[1]->m_strName.c_str(), "备站");
  EXPECT_EQ(m_config->m_Servers.size(), 1u);  // the caller copies
  EXPECT_TRUE(m_config->m_GLServers.empty());
  EXPECT_EQ(Addresses(*m_config->m_MdServerGroups[2]), std::vector<std::string>{"10.2.0.1"});
  EXPECT_EQ(m_config->m_MdServerGroups[2]->m_bDefault, 1);
  EXPECT_EQ(m_config->m_MdServerGroups[0]->m_bDefault, 0);
  EXPECT_EQ(m_config->m_nMdCnType, 1);
  EXPECT_EQ(LogCount("[UI] AddrDlg MdType:1"), 1);
}

TEST_F(ServerSettings, CancelKeepsOnlyTheImmediateChanges) {
  m_dialog->m_strBrokerText = "6666";
  m_dialog->OnAddBrokerId();
  // Adding 6666 made it the default, and selecting 8888 moves the flag back at once, with no OK
  // needed.
  m_dialog->OnSelectBrokerId("8888");
  EXPECT_EQ(m_config->m_MdServerGroups[3]->m_bDefault, 0);
  EXPECT_EQ(m_config->m_MdServerGroups[2]->m_bDefault, 1);
  m_edit = [](CServerEditDlg& editor) {
    EXPECT_TRUE(editor.m_bWithoutName);
    EXPECT_FALSE(editor.m_bAddMode);
    editor.m_strAddress = "10.2.0.9";
    editor.m_strPort = "7009";
  };
  m_dialog->OnGridDoubleClick(CAddrDlg::kMarketGridId, nullptr);
  // With m_edit empty the editor on the trading row is cancelled.
  m_edit = nullptr;
  m_dialog->OnGridDoubleClick(CAddrDlg::kTradeGridId, Row(CAddrDlg::kTradeGridId, 0));
  m_dialog->GetGrid(CAddrDlg::kGlobalGridId).SetFocusedRow(Row(CAddrDlg::kGlobalGridId, 0));
  m_dialog->OnGridDeleteKey(CAddrDlg::kGlobalGridId);
  m_dialog->m_bKelvo = true;
  m_dialog.reset();  // Cancel

  EXPECT_EQ(BrokerIds(), (std::vector<std::string>{"9999", "9999", "8888", "6666"}));
  EXPECT_EQ(Addresses(*m_config->m_MdServerGroups[2]), (std::vector<std::string>{"10.2.0.1", "10.2.0.2", "10.2.0.9"}));
  // The focused row left the grid only; the entry would leave the configuration at OK.
  EXPECT_EQ(m_config->m_GLServers.size(), 1u);
  EXPECT_EQ(m_config->m_Servers.size(), 1u);
  EXPECT_EQ(m_config->m_nMdCnType, 0);
  EXPECT_EQ(LogCount("[UI] AddrDlg MdType"), 0);
}

}  // namespace
