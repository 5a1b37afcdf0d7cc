#pragma once
// The terminal's file-based configuration: the update server from update.ini,
// the log server, log level, profit way, order-check hotkey, push batch size,
// closing windows, market-data switches, quote delay and default platform type
// from config.ini (both beside the program), and the server lists of
// Config.cfg (relative to the current folder) with the market-data interface
// type. Made once at start-up, filled by InitKeyNames and Load on the
// user-interface thread, then read directly by its users; only m_nLogLevel
// changes afterwards (RefreshLogLevel). Texts are GBK.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Kelvo_String.h"
#include "MdServerGroup.h"
#include "ServerEntry.h"

class ConfigDB;
class KelvoPrompt;
class Kelvo_Log;
class TiXmlDocument;

// The log server when config.ini names none.
inline constexpr char kDefaultLogServerAddress[] = "127.0.0.1";
// The log server's password when config.ini gives none; installations that
// never set one keep logging in with it.
inline constexpr char kDefaultLogServerPassword[] = "804971";

class ConfigObject {
 public:
  // INI values are read into buffers of this size (at most 199 bytes kept).
  static constexpr int kIniValueSize = 200;
  static constexpr int kKeyNameCount = 256;

  // Both borrowed: config.dat for the server-list fallback, the prompt for the
  // message boxes. Every field takes its value before reading.
  ConfigObject(ConfigDB* configDb, KelvoPrompt* prompt);
  virtual ~ConfigObject();
  ConfigObject(const ConfigObject&) = delete;
  ConfigObject& operator=(const ConfigObject&) = delete;

  // Names the virtual-key codes that the hotkey is written in.
  void InitKeyNames();
  // Reads update.ini and config.ini from the installation folder, takes the
  // program log, loads the server lists and parses the check hotkey.
  void Load();
  // Reads LOG/Level again and applies it to the program log, whatever it is;
  // then tells the user. The message box's answer.
  int RefreshLogLevel();

  // m_strCheckShortcut into m_nCheckKey and m_nCheckKey2; an unusable text
  // becomes "CTRL+Q" (17, 81).
  void ParseCheckShortcut();
  // The first virtual-key code whose name equals name (case-sensitive), 0 when none.
  int FindKeyCode(const char* name) const;
  // Whether a key-down of key, with Shift and Ctrl as held, fires the hotkey.
  bool MatchesCheckHotkey(int key, bool shift, bool ctrl) const;

  // A host name in the update address becomes its first IPv4 address behind
  // "http://"; an address that starts with no letter stays as it is.
  static void NormaliseUpdateAddress(Kelvo_String& address);
  // The host's first IPv4 address in dotted form; false (address untouched)
  // for an empty or unknown name.
  static bool ResolveHostName(const char* host, Kelvo_String& address);
  // The C library's atoi prefix rule ("20ms" 20, "abc" 0), clamped to 32 bits.
  static int32_t AtoiClamped(const char* text);

  // Config.cfg into the three lists and m_nMdCnType, or the config.dat
  // fallback when it cannot be loaded. 0.
  int LoadServerLists();
  // The lists and m_nMdCnType into Config.cfg, replacing it whole. 0 when
  // written; -1 (the old file kept) when the document or the file could not be
  // written.
  int SaveServerLists();

  Kelvo_String m_strUpdateAddr;
  Kelvo_String m_strUpdateId;
  Kelvo_String m_strLogAddr{kDefaultLogServerAddress};
  int32_t m_nLogPort = 54321;
  Kelvo_String m_strLogProtocol{"tcp"};
  int32_t m_nProfitWay = 0;
  // Read by the risk-monitor wrapper's threads while a refresh may write it.
  std::atomic<int32_t> m_nLogLevel{0};
  int32_t m_nMarketCtp = 1;
  int32_t m_nMarketGl = 0;
  Kelvo_String m_strCheckShortcut;
  int32_t m_nRtnPosNum = 400;
  Kelvo_String m_strShfxTime{"14:50:00-15:00:00"};
  Kelvo_String m_strCffeTime{"14:50:00-15:15:00"};
  Kelvo_String m_strNightTime{"00:50:00-02:30:00"};
  int32_t m_nMarketDelay = 50;  // milliseconds
  int32_t m_nCheckKey = 0;      // virtual-key codes
  int32_t m_nCheckKey2 = 0;
  int32_t m_nDefaultPlatType = 0;
  // The log server's password (LOG/PASSWORD); never logged, written or shown.
  Kelvo_String m_strLogPassword{kDefaultLogServerPassword};
  int32_t m_nMdCnType = 0;  // 0 the CTP interface, 1 the maker's
  std::vector<std::unique_ptr<ServerEntry>> m_Servers;
  std::vector<std::unique_ptr<MdServerGroup>> m_MdServerGroups;
  std::vector<std::unique_ptr<ServerEntry>> m_GLServers;
  std::array<Kelvo_String, kKeyNameCount> m_KeyNames;
  std::unique_ptr<TiXmlDocument> m_pXmlDoc;  // only while the server lists are read
  Kelvo_String m_strCfgFile{"./Config.cfg"};
  Kelvo_Log* m_pLog = nullptr;  // the program log, not owned

 private:
  void LoadDatabaseServers();

  ConfigDB* m_pConfigDB;   // borrowed
  KelvoPrompt* m_pPrompt;  // borrowed
};
