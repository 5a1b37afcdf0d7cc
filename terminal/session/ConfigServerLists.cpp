// ConfigObject: the server lists of Config.cfg and the config.dat fallback.
#include <cstdio>
#include <string>
#include <tinyxml.h>

#include "ConfigDB.h"
#include "ConfigObject.h"
#include "KelvoPrompt.h"
#include "KelvoRecordSet.h"
#include "Kelvo_Log.h"
#include "WholeFile.h"
#include "XmlText.h"

namespace {

constexpr char kNameMissing[] = "配置文件协议节点<name>不能为空值";
constexpr char kProtocolMissing[] = "配置文件协议节点<protocol>不能为空值";
constexpr char kAddressMissing[] = "配置文件地址节点<address>不能为空值";
constexpr char kPortMissing[] = "配置文件端口节点<port>不能为空值";
constexpr char kBrokerIdMissing[] = "配置文件协议节点<brokerid>不能为空值";

// The attribute is compared without regard to case, so "TRUE" counts too; a missing attribute or
// any other text means not default.
bool IsDefault(const TiXmlElement& element) {
  const char* value = element.Attribute("default");
  return value != nullptr && Kelvo_String(value).CompareNoCase("true") == 0;
}

// The text of the child element, null when it is missing or has none.
const char* ChildText(const TiXmlElement& parent, const char* name) {
  const TiXmlElement* child = parent.FirstChildElement(name);
  return child != nullptr ? child->GetText() : nullptr;
}

// Reads the children of a list element into entries; a child without one of
// its texts shows its message and ends the reading (false), the entries
// before it kept.
class ServerListReader {
 public:
  explicit ServerListReader(KelvoPrompt* prompt) : m_prompt(prompt) {}

  bool ReadNamedServers(const TiXmlElement* list, std::vector<std::unique_ptr<ServerEntry>>& servers) {
    // A missing list element counts as an empty list, not as a failure, so the caller goes on to
    // the next list.
    if (list == nullptr) return true;
    for (const TiXmlElement* element = list->FirstChildElement("Server"); element != nullptr;
         element = element->NextSiblingElement()) {
      auto entry = std::make_unique<ServerEntry>();
      entry->m_bDefault = IsDefault(*element) ? 1 : 0;
      const char* name = ChildText(*element, "name");
      if (name == nullptr) return Refuse(kNameMissing);
      entry->m_strName = name;
      if (!ReadFront(*element, *entry)) return false;
      // Reached only with a name, protocol, address and port; an entry refused earlier is freed by
      // its unique_ptr and never enters the list.
      servers.push_back(std::move(entry));
    }
    return true;
  }

  bool ReadGroups(const TiXmlElement* list, std::vector<std::unique_ptr<MdServerGroup>>& groups) {
    if (list == nullptr) return true;
    for (const TiXmlElement* element = list->FirstChildElement("MdServer"); element != nullptr;
         element = element->NextSiblingElement()) {
      auto group = std::make_unique<MdServerGroup>();
      const char* brokerId = element->Attribute("brokerid");
      // A group needs its broker id as an attribute, unlike the servers' texts, which are child
      // elements.
      if (brokerId == nullptr) return Refuse(kBrokerIdMissing);
      group->m_strBrokerId = brokerId;
      group->m_bDefault = IsDefault(*element) ? 1 : 0;
      for (const TiXmlElement* server = element->FirstChildElement("Server"); server != nullptr;
           server = server->NextSiblingElement()) {
        auto entry = std::make_unique<ServerEntry>();
        // One incomplete server gives up its whole group, since the group joins the list only
        // after its last server; groups read before it stay. The servers of a group have no name
        // to read.
        if (!ReadFront(*server, *entry)) return false;
        // Ownership passes to the group, whose m_Servers holds its entries in unique_ptrs.
        group->AddServer(entry.release());
      }
      groups.push_back(std::move(group));
    }
    return true;
  }

 private:
  // Checks protocol, address and port in that order and fills the entry only when all three have
  // text, so the user sees one message, for the first that is missing.
  bool ReadFront(const TiXmlElement& element, ServerEntry& entry) {
    const char* protocol = ChildText(element, "protocol");
    if (protocol == nullptr) return Refuse(kProtocolMissing);
    const char* address = ChildText(element, "address");
    if (address == nullptr) return Refuse(kAddressMissing);
    const char* port = ChildText(element, "port");
    if (port == nullptr) return Refuse(kPortMissing);
    entry.m_strProtocol = protocol;
    entry.m_strAddress = address;
    entry.m_nPort = ConfigObject::AtoiClamped(port);
    return true;
  }
  bool Refuse(const char* message) {
    // Without a prompt the refusal is silent, but it ends the reading all the same.
    if (m_prompt != nullptr) m_prompt->Warning(message, "");
    return false;
  }

  KelvoPrompt* m_prompt;
};

}  // namespace

// Adds to the lists without clearing them, so it expects them to be empty, as they are at
// start-up. The result is 0 on every path; a refused entry shows only in the message box and in
// shorter lists.
int ConfigObject::LoadServerLists() {
  m_pXmlDoc = std::make_unique<TiXmlDocument>();
  std::string text;
  // The comma runs Parse for its effect and lets Error() decide. A file that cannot be read and
  // one that is not well-formed both lead to the database.
  const bool loaded = ReadXmlText(m_strCfgFile.c_str(), text) &&
                      (m_pXmlDoc->Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING), !m_pXmlDoc->Error());
  if (!loaded) {
    m_pXmlDoc.reset();
    LoadDatabaseServers();
    return 0;
  }
  ServerListReader reader(m_pPrompt);
  const TiXmlDocument& document = *m_pXmlDoc;
  // The order matters: a refusal among the named servers skips the groups, the interface type and
  // the last list, and a refusal among the groups skips the latter two. What was read before the
  // refusal is kept.
  if (reader.ReadNamedServers(document.FirstChildElement("Servers"), m_Servers) &&
      reader.ReadGroups(document.FirstChildElement("MdServers"), m_MdServerGroups)) {
    const TiXmlElement* type = document.FirstChildElement("MdCnType");
    // Without this element, or with an empty one, m_nMdCnType keeps its present value.
    if (type != nullptr && type->GetText() != nullptr) {
      m_nMdCnType = AtoiClamped(type->GetText());
      if (m_pLog != nullptr) m_pLog->Trace(3, "CnMdType: %d", m_nMdCnType);
    }
    // The result is not needed, because nothing is read after this list.
    reader.ReadNamedServers(document.FirstChildElement("GLServers"), m_GLServers);
  }
  m_pXmlDoc.reset();
  return 0;
}

// Builds at most one named server and one market-data group, both marked as default, from two
// queries. If the first query fails the second is not tried; if the second fails the server from
// the first stays.
void ConfigObject::LoadDatabaseServers() {
  std::printf("Fail to load configure file!\n");
  KelvoRecordSet* rows = nullptr;
  if (m_pConfigDB == nullptr || m_pConfigDB->Query("select serveraddress,port from address", &rows) != 0) {
    if (m_pLog != nullptr) m_pLog->Trace(3, "<Error> Read serveraddress fail");
    return;
  }
  // Only the first row is used; an empty table leaves m_Servers as it was.
  if (!rows->IsEOF()) {
    auto entry = std::make_unique<ServerEntry>();
    entry->m_strName = "默认";
    entry->m_strProtocol = "TCP";
    entry->m_strAddress = rows->GetText(0) != nullptr ? rows->GetText(0) : "";
    entry->m_nPort = rows->GetInt(1);
    entry->m_bDefault = 1;
    m_Servers.push_back(std::move(entry));
  }
  // The first result set is released before its pointer is reused for the second query.
  rows->Release();

  std::printf("Fail to load configure file!\n");
  rows = nullptr;
  if (m_pConfigDB->Query("select protocol,brokerID,address,port from mdinfo", &rows) != 0) {
    if (m_pLog != nullptr) m_pLog->Trace(3, "<Error> Read serveraddress fail");
    return;
  }
  auto group = std::make_unique<MdServerGroup>();
  group->m_bDefault = 1;
  for (; !rows->IsEOF(); rows->Next()) {
    auto entry = std::make_unique<ServerEntry>();
    entry->m_strProtocol = rows->GetText(0) != nullptr ? rows->GetText(0) : "";
    entry->m_strAddress = rows->GetText(2) != nullptr ? rows->GetText(2) : "";
    entry->m_nPort = rows->GetInt(3);
    // All rows share one group with a single broker id, so each row overwrites it and the last
    // row's value remains.
    group->m_strBrokerId = rows->GetText(1) != nullptr ? rows->GetText(1) : "";
    group->AddServer(entry.release());
  }
  rows->Release();
  // The group is added even when the query returned no rows, and then holds no servers.
  m_MdServerGroups.push_back(std::move(group));
}

namespace {

// A child element holding one text; null when either cannot be linked.
TiXmlElement* AppendTextElement(TiXmlElement& parent, const char* name, const char* text) {
  // TinyXML's LinkEndChild takes over the new node, so nothing is deleted here; the node goes with
  // the document.
  TiXmlNode* element = parent.LinkEndChild(new TiXmlElement(name));
  if (element == nullptr) return nullptr;
  if (element->LinkEndChild(new TiXmlText(text)) == nullptr) return nullptr;
  return element->ToElement();
}

// Writes the three children that ReadFront demands, under the same tags, and stops at the first
// one that cannot be linked.
bool AppendFront(TiXmlElement& server, const ServerEntry& entry) {
  Kelvo_String port;
  port.sprintf("%d", entry.m_nPort);
  return AppendTextElement(server, "protocol", entry.m_strProtocol.c_str()) != nullptr &&
         AppendTextElement(server, "address", entry.m_strAddress.c_str()) != nullptr &&
         AppendTextElement(server, "port", port.c_str()) != nullptr;
}

bool AppendNamedServers(TiXmlDocument& document, const char* listName,
                        const std::vector<std::unique_ptr<ServerEntry>>& servers) {
  // The list element is written even for an empty list; reading it back gives no entries.
  TiXmlNode* list = document.LinkEndChild(new TiXmlElement(listName));
  if (list == nullptr) return false;
  for (const std::unique_ptr<ServerEntry>& entry : servers) {
    TiXmlNode* server = list->LinkEndChild(new TiXmlElement("Server"));
    if (server == nullptr) return false;
    // Only the value 1 is written as "true", the text that IsDefault looks for.
    server->ToElement()->SetAttribute("default", entry->m_bDefault == 1 ? "true" : "false");
    if (AppendTextElement(*server->ToElement(), "name", entry->m_strName.c_str()) == nullptr) return false;
    if (!AppendFront(*server->ToElement(), *entry)) return false;
  }
  return true;
}

bool AppendGroups(TiXmlDocument& document, const std::vector<std::unique_ptr<MdServerGroup>>& groups) {
  TiXmlNode* list = document.LinkEndChild(new TiXmlElement("MdServers"));
  if (list == nullptr) return false;
  for (const std::unique_ptr<MdServerGroup>& group : groups) {
    TiXmlNode* element = list->LinkEndChild(new TiXmlElement("MdServer"));
    if (element == nullptr) return false;
    element->ToElement()->SetAttribute("default", group->m_bDefault == 1 ? "true" : "false");
    element->ToElement()->SetAttribute("brokerid", group->m_strBrokerId.c_str());
    for (const std::unique_ptr<ServerEntry>& entry : group->m_Servers) {
      // Written without a name element, matching ReadGroups, which does not ask for one.
      TiXmlNode* server = element->LinkEndChild(new TiXmlElement("Server"));
      if (server == nullptr || !AppendFront(*server->ToElement(), *entry)) return false;
    }
  }
  return true;
}

}  // namespace

int ConfigObject::SaveServerLists() {
  TiXmlDocument document;
  Kelvo_String type;
  type.sprintf("%d", m_nMdCnType);
  // The chain builds the document from top to bottom and stops at the first failure. LastChild()
  // is the MdCnType element linked one step earlier, so no other node may be linked between those
  // two steps.
  const bool built = document.LinkEndChild(new TiXmlDeclaration("1.0", "GB2312", "")) != nullptr &&
                     AppendNamedServers(document, "Servers", m_Servers) && AppendGroups(document, m_MdServerGroups) &&
                     document.LinkEndChild(new TiXmlElement("MdCnType")) != nullptr &&
                     document.LastChild()->LinkEndChild(new TiXmlText(type.c_str())) != nullptr &&
                     AppendNamedServers(document, "GLServers", m_GLServers);
  // The file has not been touched yet, so giving up here leaves the old one in place.
  if (!built) return -1;
  TiXmlPrinter printer;
  printer.SetIndent("    ");
  printer.SetLineBreak("\n");
  // The whole document is printed into memory first, so ReplaceWholeFile is handed the complete
  // text in one call.
  document.Accept(&printer);
  if (ReplaceWholeFile(m_strCfgFile.c_str(), printer.Str()) != 0) {
    if (m_pLog != nullptr) m_pLog->Trace(1, "<Error> Fail to save configure file %s", m_strCfgFile.c_str());
    return -1;
  }
  return 0;
}
