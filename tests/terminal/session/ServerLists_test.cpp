// The server lists of Config.cfg: a save read back, what a broken file keeps,
// the config.dat fallback and a save that cannot write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigObject.h"
#include "FileSizeLimitTestSupport.h"
#include "MdServerGroup.h"
#include "ServerEntry.h"
#include "SessionTestSupport.h"

namespace {

class ServerListsTest : public SessionFolderTest {
 protected:
  // The folder's paths but the log's: no temporary file may stay behind.
  std::set<std::string> FilesBesideTheLog() const {
    std::set<std::string> paths = Tree();
    std::erase_if(paths, [](const std::string& path) { return path.rfind("log_files", 0) == 0; });
    return paths;
  }
};

// The caller owns the new entry and must hand it on, to a unique_ptr or to a group's AddServer,
// which takes it over.
ServerEntry* Entry(const char* name, const char* protocol, const char* address, int32_t port, uint8_t isDefault = 0) {
  auto* entry = new ServerEntry;
  entry->m_strName = name;
  entry->m_strProtocol = protocol;
  entry->m_strAddress = address;
  entry->m_nPort = port;
  entry->m_bDefault = isDefault;
  return entry;
}

// One line per entry, name|protocol|address|port|default, so that a failed check shows these
// fields together. The flag is a uint8_t that to_string prints as a number: Entry("n", "udp", "h",
// 5, 1) gives n|udp|h|5|1.
std::string Describe(const ServerEntry& e) {
  return std::string(e.m_strName.c_str()) + "|" + e.m_strProtocol.c_str() + "|" + e.m_strAddress.c_str() + "|" +
         std::to_string(e.m_nPort) + "|" + std::to_string(e.m_bDefault);
}

std::vector<std::string> Describe(const std::vector<std::unique_ptr<ServerEntry>>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(Describe(*e));
  return out;
}

// A heading line with broker id and default flag comes before each group's servers, so the flat
// list also checks which group a server belongs to. FillLists gives four lines: "group 9999 1",
// its two servers and the second group's heading.
std::vector<std::string> Describe(const std::vector<std::unique_ptr<MdServerGroup>>& groups) {
  std::vector<std::string> out;
  for (const auto& g : groups) {
    out.push_back(std::string("group ") + g->m_strBrokerId.c_str() + " " + std::to_string(g->m_bDefault));
    for (const auto& e : g->m_Servers) out.push_back(Describe(*e));
  }
  return out;
}

// Two trading servers (GBK names), two groups, global servers, type 1.
void FillLists(ConfigObject& config) {
  config.m_Servers.emplace_back(Entry("\xB5\xE7\xD0\xC5", "tcp", "10.0.0.1", 7001));
  config.m_Servers.emplace_back(Entry("\xC1\xAA\xCD\xA8 2", "TCP", "host.b", 7002, 1));
  auto group = std::make_unique<MdServerGroup>();
  group->m_strBrokerId = "9999";
  group->m_bDefault = 1;
  group->AddServer(Entry("", "tcp", "180.1.1.1", 41213));
  group->AddServer(Entry("", "udp", "180.1.1.2", 41214));
  config.m_MdServerGroups.push_back(std::move(group));
  auto second = std::make_unique<MdServerGroup>();
  second->m_strBrokerId = "";
  // A group without servers must survive the round trip too; it is the self-closing MdServer in
  // kSavedFile.
  config.m_MdServerGroups.push_back(std::move(second));
  config.m_nMdCnType = 1;
  config.m_GLServers.emplace_back(Entry("\xC8\xAB\xC7\xF2", "tcp", "8.8.8.8", 17001, 1));
}

// The exact bytes a save of FillLists must give: four top-level elements without a common root,
// four spaces a level and bare \n line ends. A change to FillLists needs the same change here.
const char kSavedFile[] =
    "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n"
    "<Servers>\n"
    "    <Server default=\"false\">\n"
    "        <name>\xB5\xE7\xD0\xC5</name>\n"
    "        <protocol>tcp</protocol>\n"
    "        <address>10.0.0.1</address>\n"
    "        <port>7001</port>\n"
    "    </Server>\n"
    "    <Server default=\"true\">\n"
    "        <name>\xC1\xAA\xCD\xA8 2</name>\n"
    "        <protocol>TCP</protocol>\n"
    "        <address>host.b</address>\n"
    "        <port>7002</port>\n"
    "    </Server>\n"
    "</Servers>\n"
    "<MdServers>\n"
    "    <MdServer default=\"true\" brokerid=\"9999\">\n"
    "        <Server>\n"
    "            <protocol>tcp</protocol>\n"
    "            <address>180.1.1.1</address>\n"
    "            <port>41213</port>\n"
    "        </Server>\n"
    "        <Server>\n"
    "            <protocol>udp</protocol>\n"
    "            <address>180.1.1.2</address>\n"
    "            <port>41214</port>\n"
    "        </Server>\n"
    "    </MdServer>\n"
    "    <MdServer default=\"false\" brokerid=\"\" />\n"
    "</MdServers>\n"
    "<MdCnType>1</MdCnType>\n"
    "<GLServers>\n"
    "    <Server default=\"true\">\n"
    "        <name>\xC8\xAB\xC7\xF2</name>\n"
    "        <protocol>tcp</protocol>\n"
    "        <address>8.8.8.8</address>\n"
    "        <port>17001</port>\n"
    "    </Server>\n"
    "</GLServers>\n";

// Goes from lists to file, back to lists and to the file again. The second save would give
// different bytes if loading had lost a value that is written.
TEST_F(ServerListsTest, ASaveReadsBackTheSameListsByteForByte) {
  ConfigObject saved(nullptr, &m_prompt);
  FillLists(saved);
  ASSERT_EQ(saved.SaveServerLists(), 0);
  EXPECT_EQ(Read("Config.cfg"), kSavedFile);
  EXPECT_EQ(FilesBesideTheLog(), std::set<std::string>{"Config.cfg"});

  const ConfigObject& loaded = LoadedConfig();
  EXPECT_EQ(Describe(loaded.m_Servers), Describe(saved.m_Servers));
  EXPECT_EQ(Describe(loaded.m_MdServerGroups), Describe(saved.m_MdServerGroups));
  EXPECT_EQ(Describe(loaded.m_GLServers), Describe(saved.m_GLServers));
  EXPECT_EQ(loaded.m_nMdCnType, 1);
  EXPECT_TRUE(m_prompt.GetAsked().empty());
  EXPECT_EQ(LogCount("CnMdType: 1"), 1);
  ASSERT_EQ(m_config->SaveServerLists(), 0);
  EXPECT_EQ(Read("Config.cfg"), kSavedFile);
}

TEST_F(ServerListsTest, DefaultIsTrueWithoutCaseAndPortsFollowAtoi) {
  // TRUE counts as 1, while yes and a missing attribute count as 0. Port x1 has no leading digits
  // and gives 0, 12ab gives 12, and the blank before the 1 of MdCnType is skipped. GLServers
  // stands before MdCnType here, so reading must not depend on the order in which a save writes
  // them.
  Write("Config.cfg",
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"
        "<Servers><Server default=\"TRUE\"><name>a</name><protocol>tcp</protocol><address>h</address>"
        "<port>x1</port></Server>\r\n"
        "<Other><name>b</name><protocol>tcp</protocol><address>h</address><port>12ab</port></Other>"
        "<Server default=\"yes\"><name>c</name><protocol>tcp</protocol><address>h</address><port>3</port></Server>"
        "</Servers>\r\n<GLServers><Server><name>g</name><protocol>tcp</protocol><address>h</address><port>4</port>"
        "</Server></GLServers>\r\n<MdCnType> 1</MdCnType>");
  const ConfigObject& config = LoadedConfig();
  // Every sibling after the first Server is read, whatever its name.
  EXPECT_EQ(Describe(config.m_Servers),
            (std::vector<std::string>{"a|tcp|h|0|1", "b|tcp|h|12|0", "c|tcp|h|3|0"}));
  EXPECT_TRUE(config.m_MdServerGroups.empty());  // no MdServers: no group, no message
  EXPECT_EQ(Describe(config.m_GLServers), (std::vector<std::string>{"g|tcp|h|4|0"}));
  EXPECT_EQ(config.m_nMdCnType, 1);
  EXPECT_TRUE(m_prompt.GetAsked().empty());
}

// One faulty file and what must be left after loading it. The file text follows the XML
// declaration, servers and groups are in the form of Describe, type is m_nMdCnType and globals is
// the number of global servers.
struct BrokenCase {
  const char* name;
  std::string file;
  const char* message;
  std::vector<std::string> servers;
  std::vector<std::string> groups;
  int32_t type;
  size_t globals;
};

// Pass nullptr to leave an element out and an empty text to write it empty; the cases below use
// both kinds of fault.
std::string Server(const char* name, const char* protocol, const char* address, const char* port) {
  std::string s = "<Server>";
  if (name != nullptr) s += std::string("<name>") + name + "</name>";
  if (protocol != nullptr) s += std::string("<protocol>") + protocol + "</protocol>";
  if (address != nullptr) s += std::string("<address>") + address + "</address>";
  if (port != nullptr) s += std::string("<port>") + port + "</port>";
  return s + "</Server>";
}

// Loading takes Servers, MdServers, MdCnType and GLServers in that order and stops at the first
// fault. Later sections keep their starting values, which is why a fault in the first two ends
// with type 0 and no globals although tail holds both.
TEST_F(ServerListsTest, AMissingElementShowsItsMessageAndKeepsWhatWasRead) {
  const std::string good = Server("ok", "tcp", "h", "1");
  // MdServers is left open so that a case can add another group before closing it.
  const std::string md = "<MdServers><MdServer brokerid=\"1\">" + Server(nullptr, "tcp", "m", "2") + "</MdServer>";
  const std::string tail = "<MdCnType>1</MdCnType><GLServers>" + Server("g", "tcp", "h", "3") + "</GLServers>";
  // A faulty group is dropped whole: in the case without a port, group 2 already had one good
  // server, yet only group 1 remains. Plain server lists are instead kept up to the bad entry, as
  // with ok and the one global server.
  const std::vector<BrokenCase> cases = {
      {"empty name", ("<Servers>" + good + Server("", "tcp", "h", "1") + "</Servers>" + md + "</MdServers>" + tail),
       "配置文件协议节点<name>不能为空值", {"ok|tcp|h|1|0"}, {}, 0, 0},
      {"no protocol", ("<Servers>" + good + Server("x", nullptr, "h", "1") + "</Servers>" + tail),
       "配置文件协议节点<protocol>不能为空值", {"ok|tcp|h|1|0"}, {}, 0, 0},
      {"no address", ("<Servers>" + Server("x", "tcp", nullptr, "1") + "</Servers>" + tail),
       "配置文件地址节点<address>不能为空值", {}, {}, 0, 0},
      {"empty port", ("<Servers>" + Server("x", "tcp", "h", "") + "</Servers>" + tail),
       "配置文件端口节点<port>不能为空值", {}, {}, 0, 0},
      {"no brokerid", ("<Servers>" + good + "</Servers>" + md + "<MdServer default=\"true\"/></MdServers>" + tail),
       "配置文件协议节点<brokerid>不能为空值", {"ok|tcp|h|1|0"}, {"group 1 0", "|tcp|m|2|0"}, 0, 0},
      {"group server without port",
       ("<Servers>" + good + "</Servers>" + md + "<MdServer brokerid=\"2\">" + Server(nullptr, "tcp", "m", "2") +
        Server(nullptr, "tcp", "m", nullptr) + "</MdServer></MdServers>" + tail),
       "配置文件端口节点<port>不能为空值", {"ok|tcp|h|1|0"}, {"group 1 0", "|tcp|m|2|0"}, 0, 0},
      {"global server without name",
       ("<Servers>" + good + "</Servers><MdCnType>1</MdCnType><GLServers>" + Server("g", "tcp", "h", "3") +
        Server(nullptr, "tcp", "h", "3") + "</GLServers>"),
       "配置文件协议节点<name>不能为空值", {"ok|tcp|h|1|0"}, {}, 1, 1},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    Write("Config.cfg", std::string("<?xml version=\"1.0\" encoding=\"GB2312\"?>") + c.file);
    // A fresh prompt forgets the messages of earlier cases, so the count of 1 is for this load
    // alone.
    m_prompt = ScriptedPrompt();
    const ConfigObject& config = LoadedConfig();
    ASSERT_EQ(m_prompt.GetAsked().size(), 1u);
    EXPECT_EQ(m_prompt.GetAsked()[0].text, c.message);
    EXPECT_EQ(Describe(config.m_Servers), c.servers);
    EXPECT_EQ(Describe(config.m_MdServerGroups), c.groups);
    EXPECT_EQ(config.m_nMdCnType, c.type);
    EXPECT_EQ(config.m_GLServers.size(), c.globals);
    // The pointer to the parsed document must be cleared on the early exit as well.
    EXPECT_EQ(config.m_pXmlDoc, nullptr);
  }
}

// Of the two address rows only the first is used, under a fixed name and marked default. The
// mdinfo rows share one default group, which carries the broker id of the second row, 2002.
TEST_F(ServerListsTest, WithoutAUsableFileTheDatabaseRowsStandIn) {
  ConfigDB& db = ShippedDatabase();
  ASSERT_EQ(db.Execute("delete from address; insert into address values('10.9.8.7', 9001);"
                       "insert into address values('10.9.8.6', 9002);"),
            0);
  ASSERT_EQ(db.Execute("insert into mdinfo(protocol,brokerID,address,port) values('tcp','1001','180.0.0.1',41205);"
                       "insert into mdinfo(protocol,brokerID,address,port) values('udp','2002','180.0.0.2',41206);"),
            0);
  // A missing file, unclosed elements and text that is not XML must end alike. The missing file
  // has to come first, because the later passes leave a Config.cfg behind.
  for (const char* content : {"", "<Servers><Server>", "not xml at all"}) {
    SCOPED_TRACE(content);
    if (content[0] != '\0') Write("Config.cfg", content);
    // The capture has to start before the load and ends with GetCapturedStdout. The line comes
    // once for each table turned to, so twice here, but once in the next test when address fails.
    testing::internal::CaptureStdout();
    const ConfigObject& config = LoadedConfig();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Fail to load configure file!\nFail to load configure file!\n");
    EXPECT_EQ(Describe(config.m_Servers), (std::vector<std::string>{"默认|TCP|10.9.8.7|9001|1"}));
    EXPECT_EQ(Describe(config.m_MdServerGroups),
              (std::vector<std::string>{"group 2002 1", "|tcp|180.0.0.1|41205|0", "|udp|180.0.0.2|41206|0"}));
    EXPECT_TRUE(config.m_GLServers.empty());
    EXPECT_EQ(config.m_nMdCnType, 0);
    EXPECT_TRUE(m_prompt.GetAsked().empty());
  }
  // The next save creates the file from these lists.
  std::filesystem::remove(At("Config.cfg"));
  // With the file gone the lists come from the database again; saving and loading them must give
  // the same server, its non-ASCII name included.
  ConfigObject& config = LoadedConfig();
  ASSERT_EQ(config.SaveServerLists(), 0);
  const ConfigObject& again = LoadedConfig();
  EXPECT_EQ(Describe(again.m_Servers), (std::vector<std::string>{"默认|TCP|10.9.8.7|9001|1"}));
  EXPECT_EQ(again.m_MdServerGroups.size(), 1u);
}

// Tells empty tables from a failing one. Without rows the load still makes its default group; when
// address cannot be read it ends before mdinfo, and there is no group at all.
TEST_F(ServerListsTest, DatabaseFallbackWithEmptyOrFailingTables) {
  ConfigDB& db = ShippedDatabase();
  ASSERT_EQ(db.Execute("delete from address; delete from mdinfo;"), 0);
  {
    const ConfigObject& config = LoadedConfig();
    EXPECT_TRUE(config.m_Servers.empty());
    EXPECT_EQ(Describe(config.m_MdServerGroups), (std::vector<std::string>{"group  1"}));  // kept without servers
  }
  ASSERT_EQ(db.Execute("drop table address;"), 0);
  testing::internal::CaptureStdout();
  const ConfigObject& config = LoadedConfig();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Fail to load configure file!\n");  // mdinfo is not read
  EXPECT_TRUE(config.m_Servers.empty());
  EXPECT_TRUE(config.m_MdServerGroups.empty());
  // Flushed first, so that a buffered line is written out before it is counted.
  m_log->FFlush();
  EXPECT_EQ(LogCount("<Error> Read serveraddress fail"), 1);
}

// A write refused by the file system (the file-size limit, which holds for
// root too) leaves the old file and no temporary one.
TEST_F(ServerListsTest, ASaveThatCannotWriteKeepsTheOldFile) {
  ConfigObject config(nullptr, &m_prompt);
  // The file gets a folder of its own, so a temporary file left beside it would show up in the
  // list of paths.
  config.m_strCfgFile = At("lists/Config.cfg").c_str();
  config.m_pLog = m_log.get();
  FillLists(config);
  Write("lists/Config.cfg", "old bytes\r\n");
  int result = 0;
  {
    // The limit is held for the save alone: the end of the block lifts it before the files are
    // compared and the log is flushed.
    ScopedFileSizeLimit limit(512);  // below the lists' size, above the log's one line
    result = config.SaveServerLists();
  }
  EXPECT_EQ(result, -1);
  EXPECT_EQ(Read("lists/Config.cfg"), "old bytes\r\n");
  EXPECT_EQ(FilesBesideTheLog(), (std::set<std::string>{"lists", "lists/Config.cfg"}));
  m_log->FFlush();
  EXPECT_EQ(LogCount("<Error> Fail to save configure file"), 1);
}

// A group takes over the entries it is given, so first is not used after its removal, and
// stranger, which lives on the stack, must be refused. Valid indexes run from 0 to the count less
// 1; removing first moves second from index 1 to 0.
TEST(MdServerGroup, OwnsAddsRemovesAndIndexesItsEntries) {
  MdServerGroup group;
  EXPECT_EQ(group.AddServer(nullptr), -1);
  ServerEntry* first = Entry("", "tcp", "a", 1);
  ServerEntry* second = Entry("", "tcp", "b", 2);
  EXPECT_EQ(group.AddServer(first), 0);
  EXPECT_EQ(group.AddServer(second), 0);
  EXPECT_EQ(group.GetServerCount(), 2);
  EXPECT_EQ(group.GetServer(1), second);
  EXPECT_EQ(group.GetServer(2), nullptr);
  EXPECT_EQ(group.GetServer(-1), nullptr);
  ServerEntry stranger;
  EXPECT_EQ(group.RemoveServer(&stranger), -1);
  EXPECT_EQ(group.RemoveServer(nullptr), -1);
  EXPECT_EQ(group.RemoveServer(first), 0);
  EXPECT_EQ(group.GetServer(0), second);
  group.ClearServers();
  EXPECT_EQ(group.GetServerCount(), 0);
}

// The source has flag 1 and the target keeps its own 0, so copying a default entry does not by
// itself make a second default.
TEST(ServerEntry, CopyFromTakesAllButTheDefaultFlag) {
  std::unique_ptr<ServerEntry> from(Entry("n", "udp", "h", 5, 1));
  ServerEntry to;
  to.CopyFrom(*from);
  EXPECT_EQ(Describe(to), "n|udp|h|5|0");
}

}  // namespace
