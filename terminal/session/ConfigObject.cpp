/*
 * Fills the start-up settings from two INI files and answers questions about the check hotkey.
 * InitKeyNames has to run before Load, because Load ends by translating the hotkey text through
 * the table of key names. For config.ini an absent or empty key leaves the field's preset value in
 * place. After start-up RefreshLogLevel rereads the level alone, and MatchesCheckHotkey compares
 * key presses with the parsed codes.
 */
#include "ConfigObject.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <climits>
#include <string>
#include <tinyxml.h>

#include "CommonHelpers.h"
#include "KelvoPrompt.h"
#include "Kelvo_Log.h"
#include "OsFiles.h"
#include "PrivateProfile.h"

namespace {

constexpr char kRefreshDoneText[] = "日志等级刷新成功!";
constexpr int kCtrlKey = 17;
constexpr int kShiftKey = 16;
constexpr int kQKey = 81;

std::string InstallationFile(const char* name) { return std::string(OsLayer::ProgramFolder()) + "/" + name; }

// One key into a buffer of the size every reader of the configuration uses.
struct IniValue {
  IniValue(const std::string& file, const char* section, const char* key) {
    // The empty default makes an absent key look the same as an empty one, so empty() covers both.
    PrivateProfile::GetString(section, key, "", text, ConfigObject::kIniValueSize, file.c_str());
  }
  bool empty() const { return text[0] == '\0'; }
  char text[ConfigObject::kIniValueSize];
};

// An absent or empty key keeps the field's value.
void ReadText(const std::string& file, const char* section, const char* key, Kelvo_String& field) {
  const IniValue value(file, section, key);
  if (!value.empty()) field = value.text;
}

void ReadInt(const std::string& file, const char* section, const char* key, int32_t& field) {
  const IniValue value(file, section, key);
  if (!value.empty()) field = ConfigObject::AtoiClamped(value.text);
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

ConfigObject::ConfigObject(ConfigDB* configDb, KelvoPrompt* prompt) : m_pConfigDB(configDb), m_pPrompt(prompt) {}

ConfigObject::~ConfigObject() = default;

void ConfigObject::InitKeyNames() {
  static const struct {
    int code;
    const char* name;
  } kNamed[] = {
      {1, "鼠标左键"},      {2, "鼠标右键"},      {3, "Control-break"},  {4, "鼠标中键"},
      {8, "BACKSPACE"},     {9, "TAB"},           {12, "CLEAR"},         {13, "ENTER"},
      {16, "SHIFT"},        {17, "CTRL"},         {18, "ALT"},           {19, "PAUSE"},
      {20, "CAPS LOCK"},    {27, "ESC"},          {32, "SPACE"},         {33, "PAGE UP"},
      {34, "PAGE DOWN"},    {35, "END"},          {36, "HOME"},          {37, "←"},
      {38, "↑"},            {39, "→"},            {40, "↓"},             {44, "PrintScrn"},
      {45, "INSERT"},       {46, "DELETE"},       {47, "HELP"},          {91, "左windows"},
      {92, "右windows"},    {93, "PopMenu"},      {106, "*(小键盘)"},    {107, "+(小键盘)"},
      {108, "Enter(小键盘)"}, {109, "-(小键盘)"}, {110, ".(小键盘)"},    {111, "/(小键盘)"},
      {144, "Num Lock"},    {145, "ScrollLock"},  {186, ";"},            {187, "="},
      {188, ","},           {189, "-"},           {190, "."},            {191, "/"},
      {192, "`"},           {219, "["},           {220, "\\"},           {221, "]"},
      {222, "'"},
  };
  // Codes that get no name below stay empty, code 0 among them; FindKeyCode relies on that.
  for (Kelvo_String& name : m_KeyNames) name = "";
  for (const auto& key : kNamed) m_KeyNames[static_cast<size_t>(key.code)] = key.name;
  // The digit row starts at 48 and the keypad at 96, so digit 5 is named at 53 and at 101.
  for (int digit = 0; digit <= 9; ++digit) {
    m_KeyNames[static_cast<size_t>(48 + digit)].sprintf("%d", digit);
    m_KeyNames[static_cast<size_t>(96 + digit)].sprintf("%d(小键盘)", digit);
  }
  // Letters are named in capitals only: Q is the letter with index 16, so its code is 81, the
  // value of kQKey.
  for (int letter = 0; letter < 26; ++letter) {
    m_KeyNames[static_cast<size_t>(65 + letter)].sprintf("%c", 'A' + letter);
  }
  // F1 lands on 112 and F12 on 123.
  for (int f = 1; f <= 12; ++f) m_KeyNames[static_cast<size_t>(111 + f)].sprintf("F%d", f);
}

void ConfigObject::Load() {
  const std::string updateIni = InstallationFile("update.ini");
  const std::string configIni = InstallationFile("config.ini");

  // Unlike the config.ini fields, the two update fields take whatever was read, so an absent key
  // leaves them empty.
  m_strUpdateAddr = IniValue(updateIni, "url", "addr").text;
  NormaliseUpdateAddress(m_strUpdateAddr);
  m_strUpdateId = IniValue(updateIni, "url", "id").text;

  ReadText(configIni, "LOG", "ADDR", m_strLogAddr);
  ReadInt(configIni, "LOG", "PORT", m_nLogPort);
  // The atomic cannot be bound to ReadInt's plain reference, so the value passes through a local
  // that starts with the current level and keeps it when the key is absent.
  int32_t level = m_nLogLevel.load();
  ReadInt(configIni, "LOG", "Level", level);
  m_nLogLevel.store(level);
  ReadText(configIni, "LOG", "PROTOCOL", m_strLogProtocol);
  ReadText(configIni, "LOG", "PASSWORD", m_strLogPassword);
  ReadInt(configIni, "PROFIT", "WAY", m_nProfitWay);
  ReadText(configIni, "PROFIT", "CheckShortcut", m_strCheckShortcut);
  ReadInt(configIni, "PROFIT", "RtnPosNum", m_nRtnPosNum);
  ReadText(configIni, "TIME", "SHFX", m_strShfxTime);
  ReadText(configIni, "TIME", "CFFE", m_strCffeTime);
  ReadText(configIni, "TIME", "Night", m_strNightTime);
  ReadInt(configIni, "Market", "ctp", m_nMarketCtp);
  ReadInt(configIni, "Market", "gl", m_nMarketGl);
  ReadInt(configIni, "Market", "MarketDelay", m_nMarketDelay);
  ReadInt(configIni, "DefaultPlat", "type", m_nDefaultPlatType);

  // Taken before the server lists are loaded, because LoadServerLists and its fallback trace
  // through m_pLog.
  m_pLog = GetTerminalLog();
  LoadServerLists();
  ParseCheckShortcut();
}

int ConfigObject::RefreshLogLevel() {
  const IniValue value(InstallationFile("config.ini"), "LOG", "Level");
  if (!value.empty()) m_nLogLevel.store(AtoiClamped(value.text));
  // Applied even when the key was absent, so the log is then set to the level already held.
  if (m_pLog != nullptr) m_pLog->changeLevel(m_nLogLevel.load());
  return m_pPrompt != nullptr ? m_pPrompt->Information(kRefreshDoneText, "") : KelvoPrompt::kOk;
}

void ConfigObject::ParseCheckShortcut() {
  const std::string text = m_strCheckShortcut.c_str();
  std::vector<std::string> parts;
  // "CTRL+Q" is split into "CTRL" and "Q", a text without a plus sign is one part, and an empty
  // text has no parts and so ends in the default below.
  if (!text.empty()) {
    size_t from = 0;
    for (size_t plus = text.find('+'); plus != std::string::npos; plus = text.find('+', from)) {
      parts.push_back(text.substr(from, plus - from));
      from = plus + 1;
    }
    parts.push_back(text.substr(from));
  }
  m_nCheckKey = 0;
  m_nCheckKey2 = 0;
  // Three or more parts leave both codes at 0. A single key such as "F5" gives 116 and 0, the 0
  // marking that there is no second key.
  if (parts.size() == 1 || parts.size() == 2) {
    m_nCheckKey = FindKeyCode(parts[0].c_str());
    if (parts.size() == 2) m_nCheckKey2 = FindKeyCode(parts[1].c_str());
  }
  // The first code alone decides about the default. The text is replaced along with the codes so
  // that what is shown agrees with what fires.
  if (m_nCheckKey == 0) {
    m_nCheckKey = kCtrlKey;
    m_nCheckKey2 = kQKey;
    m_strCheckShortcut = "CTRL+Q";
  }
}

int ConfigObject::FindKeyCode(const char* name) const {
  if (name == nullptr) return 0;
  // An empty name matches code 0, whose name is empty, which gives the same answer as a name that
  // is not found.
  for (int code = 0; code < kKeyNameCount; ++code) {
    if (m_KeyNames[static_cast<size_t>(code)].Compare(name) == 0) return code;
  }
  return 0;
}

bool ConfigObject::MatchesCheckHotkey(int key, bool shift, bool ctrl) const {
  // A hotkey of one key fires whatever the state of Shift and Ctrl.
  if (m_nCheckKey2 == 0) return key == m_nCheckKey;
  if (key != m_nCheckKey2) return false;
  // In a pair the second key must be the one pressed while the first is held; only Shift and Ctrl
  // can be the first, as no other held state is passed in.
  return (m_nCheckKey == kShiftKey && shift) || (m_nCheckKey == kCtrlKey && ctrl);
}

void ConfigObject::NormaliseUpdateAddress(Kelvo_String& address) {
  std::string rest = address.c_str();
  if (rest.empty()) return;
  const size_t slashes = rest.find("//");
  // Cuts everything up to and including the double slash, so the colon of the scheme is not
  // mistaken for the one before the port.
  if (slashes != std::string::npos) rest.erase(0, slashes + 2);
  const size_t colon = rest.find(':');
  const std::string host = rest.substr(0, colon);
  const std::string tail = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
  // Returns with the address untouched, so a dotted address keeps the exact text it was configured
  // with.
  if (host.empty() || !IsAsciiLetter(host[0])) return;
  // Preset to the name itself, because ResolveHostName leaves its output alone on failure; the
  // address is then rebuilt with the host name instead of the number.
  Kelvo_String resolved(host.c_str());
  ResolveHostName(host.c_str(), resolved);
  Kelvo_String normalised("http://");
  normalised.strcat(resolved.c_str());
  if (!tail.empty()) {
    normalised.strcat(":");
    normalised.strcat(tail.c_str());
  }
  address = normalised;
}

bool ConfigObject::ResolveHostName(const char* host, Kelvo_String& address) {
  if (host == nullptr || host[0] == '\0') return false;
  addrinfo hints{};
  // Restricting the search to IPv4 is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return false;
  char dotted[INET_ADDRSTRLEN] = {};
  const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  // The address lies inside the list that getaddrinfo allocated, so it is turned into text before
  // the list is freed.
  const bool ok = inet_ntop(AF_INET, &ipv4->sin_addr, dotted, sizeof dotted) != nullptr;
  freeaddrinfo(found);
  if (ok) address = dotted;
  return ok;
}

int32_t ConfigObject::AtoiClamped(const char* text) {
  if (text == nullptr) return 0;
  const char* at = text;
  while (*at == ' ' || (*at >= '\t' && *at <= '\r')) ++at;
  bool negative = false;
  if (*at == '+' || *at == '-') negative = *at++ == '-';
  int64_t value = 0;
  for (; *at >= '0' && *at <= '9'; ++at) {
    value = value * 10 + (*at - '0');
    // Capped at 2147483648, one above the largest result, so that the smallest negative number can
    // still be reached. "-9999999999" gives -2147483648, and "9999999999" is lowered to 2147483647
    // at the end. The cap also keeps the 64-bit value from overflowing on a long run of digits.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}
