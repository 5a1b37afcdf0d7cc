#pragma once
// The terminal information of the four collector libraries, gathered when the
// API object is made and submitted to the risk server after every successful
// login. A collector is loaded from the installation folder only, by its
// absolute path, and stays loaded while this object lives; without it, its
// length stays 0.
#include <cstdint>
#include <string>
#include <vector>

#include "KVMonitorSystemInfoRecords.h"

struct RspUserLoginField;

class TerminalInfo {
 public:
  // Library names of the collectors in the installation folder.
  static constexpr const char* CtpLibrary = "libWinDataCollect.so";
  static constexpr const char* HundsunLibrary = "libHsFutuSystemInfo.so";
  static constexpr const char* KingStarLibrary = "libKCC_API.so";
  static constexpr const char* CffexLibrary = "libcffexdsuserapi.so";
  // The application id of every submission.
  static constexpr const char* AppId = "Kelvo_KVTrade_5.20";

  // Gathers from the collectors of folder (the installation folder when null).
  explicit TerminalInfo(const char* folder = nullptr);
  ~TerminalInfo();
  TerminalInfo(const TerminalInfo&) = delete;
  TerminalInfo& operator=(const TerminalInfo&) = delete;

  int CtpLength() const { return m_ctpLength; }
  int CffexLength() const { return m_cffexLength; }
  int HundsunLength() const { return m_hsLength; }
  int KingStarLength() const { return m_ksLength; }

  // The submission records for a login answer.
  CTPUserSystemInfoField Ctp(const RspUserLoginField& login) const;
  CFFEXUserSystemInfoField Cffex(const RspUserLoginField& login) const;
  HSUserSystemInfoField Hundsun(const RspUserLoginField& login) const;
  KingStarUserSystemInfoField KingStar(const RspUserLoginField& login) const;

  // "yyyy-mm-dd hh:mm:ss" from the login answer's trading day and time.
  static std::string LoginDateTime(const RspUserLoginField& login);

 private:
  void* Load(const std::string& folder, const char* name);

  std::vector<void*> m_libraries;
  char m_ctp[276] = {};
  int m_ctpLength = 0;
  char m_cffex[400] = {};
  int m_cffexLength = 0;
  char m_hs[600] = {};
  int m_hsLength = 0;
  char m_hs2[256] = {};
  int m_hs2Length = 0;
  int m_hsResult = 0;
  char m_ks[700] = {};
  int m_ksLength = 0;
  int m_ksResult = 0;
};
