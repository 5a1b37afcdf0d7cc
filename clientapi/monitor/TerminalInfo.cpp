/*
 * Gathers system information from four optional collector libraries and packs it into one record
 * type per collector. The constructor does the collecting, once: a library or function that cannot
 * be found is passed over, and the others still run. Lengths are cut to the buffers as they are
 * stored, and the record builders later copy by these kept lengths. The builders leave the object
 * unchanged and add the login's time and the application id.
 */
#include "TerminalInfo.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KVMonitorRecords.h"
#include "Kelvo_String.h"
#include "Kelvo_Thread.h"
#include "OsFiles.h"

namespace cffex_deep_supervise {

// The deep-supervision collector's object, under the collector's own class
// name: its fourth operation fills the buffer; only the slot position
// matters. Outside an anonymous namespace, so that the compiler cannot take
// this class for the only one of its kind.
class CDeepSuperviseUserApi {
 public:
  virtual void Operation0() = 0;
  virtual void Operation1() = 0;
  virtual void Operation2() = 0;
  virtual int GetSystemInfo(char* buffer, int size, int* length, const char* flag) = 0;

 protected:
  // Protected, so that code here cannot delete an object that the library made.
  ~CDeepSuperviseUserApi() = default;
};

}  // namespace cffex_deep_supervise

namespace {

using CtpCollect = int (*)(char* buffer, int& length);
using HundsunCollect = int (*)(char* buffer, int* length, char* buffer2, int* length2);
using KingStarCollect = int (*)(char* buffer, int* length);
using CffexFactory = cffex_deep_supervise::CDeepSuperviseUserApi* (*)();

// The factory's name as the C++ compiler gives it.
constexpr const char* kCffexFactory =
    "_ZN20cffex_deep_supervise21CDeepSuperviseUserApi26CreateDeepSuperviseUserApiEv";

// A collector reports its own length, which later sizes a memcpy: -1 becomes 0, and 300 for a
// buffer of 270 becomes 270.
int Clamp(int length, size_t size) { return std::clamp(length, 0, static_cast<int>(size)); }

// strncpy adds no NUL to a text that fills the space, so the last byte is set by hand; size must
// be at least 1.
void CopyText(char* field, size_t size, const char* text) {
  std::strncpy(field, text, size - 1);
  field[size - 1] = '\0';
}

}  // namespace

void* TerminalInfo::Load(const std::string& folder, const char* name) {
  const std::string path = folder + "/" + name;  // never a search through other folders
  // RTLD_LOCAL keeps the symbols of one collector from being used to resolve those of another. A
  // failed load is not recorded, so the destructor closes only real handles.
  void* library = dlopen(OsLayer::ToSystemPath(path.c_str()).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library != nullptr) m_libraries.push_back(library);
  return library;
}

TerminalInfo::TerminalInfo(const char* folder) {
  Kelvo_String exe;
  const std::string base = folder != nullptr ? folder : Kelvo_GetExePath(&exe);
  if (void* cffex = Load(base, CffexLibrary)) {
    if (auto factory = reinterpret_cast<CffexFactory>(dlsym(cffex, kCffexFactory))) {
      if (cffex_deep_supervise::CDeepSuperviseUserApi* api = factory()) {
        const char flag = '0';
        // Starts at 0, so a collector that leaves the length alone yields an empty result.
        int length = 0;
        api->GetSystemInfo(m_cffex, static_cast<int>(sizeof m_cffex), &length, &flag);
        m_cffexLength = Clamp(length, sizeof m_cffex);
      }
    }
  }
  if (void* ks = Load(base, KingStarLibrary)) {
    if (auto collect = reinterpret_cast<KingStarCollect>(dlsym(ks, "KingStar_GetSystemInfo"))) {
      int length = 0;
      m_ksResult = collect(m_ks, &length);
      m_ksLength = Clamp(length, sizeof m_ks);
    }
  }
  if (void* hs = Load(base, HundsunLibrary)) {
    if (auto collect = reinterpret_cast<HundsunCollect>(dlsym(hs, "hundsun_getsysteminfo"))) {
      int length = 0;
      int length2 = 0;
      m_hsResult = collect(m_hs, &length, m_hs2, &length2);
      m_hsLength = Clamp(length, sizeof m_hs);
      m_hs2Length = Clamp(length2, sizeof m_hs2);
    }
  }
  if (void* ctp = Load(base, CtpLibrary)) {
    if (auto collect = reinterpret_cast<CtpCollect>(dlsym(ctp, "CTP_GetSystemInfo"))) {
      int length = 0;
      collect(m_ctp, length);
      m_ctpLength = Clamp(length, sizeof m_ctp);
    }
  }
}

TerminalInfo::~TerminalInfo() {
  for (void* library : m_libraries) dlclose(library);
}

// The extra byte in both buffers ends a field that has no NUL of its own. The day is split as a
// number: 20240315 gives 2024, 3 and 15, so the text begins 2024-03-15 and the time follows as it
// came.
std::string TerminalInfo::LoginDateTime(const RspUserLoginField& login) {
  char day[sizeof login.TradingDay + 1] = {};
  std::memcpy(day, login.TradingDay, sizeof login.TradingDay);
  char time[sizeof login.LoginTime + 1] = {};
  std::memcpy(time, login.LoginTime, sizeof login.LoginTime);
  const long date = std::strtol(day, nullptr, 10);
  char text[64];
  std::snprintf(text, sizeof text, "%d-%02d-%02d %s", static_cast<int>(date / 10000),
                static_cast<int>(date / 100 % 100), static_cast<int>(date % 100), time);
  return text;
}

CTPUserSystemInfoField TerminalInfo::Ctp(const RspUserLoginField& login) const {
  CTPUserSystemInfoField record{};
  // One byte less than the field is copied, and the zeroed record supplies the NUL.
  std::memcpy(record.UserID, login.UserID, sizeof record.UserID - 1);
  // Cut a second time, to the record's own array, which need not be as large as m_ctp.
  const int length = Clamp(m_ctpLength, sizeof record.ClientSystemInfo);
  record.ClientSystemInfoLen = length;
  std::memcpy(record.ClientSystemInfo, m_ctp, static_cast<size_t>(length));
  std::memcpy(record.ClientLoginTime, login.LoginTime, sizeof record.ClientLoginTime - 1);
  CopyText(record.ClientAppID, sizeof record.ClientAppID, AppId);
  return record;
}

CFFEXUserSystemInfoField TerminalInfo::Cffex(const RspUserLoginField& login) const {
  CFFEXUserSystemInfoField record{};
  std::memcpy(record.UserID, login.UserID, sizeof record.UserID - 1);
  record.InfoLen = m_cffexLength;
  std::memcpy(record.Info, m_cffex, static_cast<size_t>(m_cffexLength));
  CopyText(record.LoginTime, sizeof record.LoginTime, LoginDateTime(login).c_str());
  CopyText(record.AppID, sizeof record.AppID, AppId);
  return record;
}

// This collector returns two blocks, which keep separate lengths. The login supplies only the time
// here; no user id is copied.
HSUserSystemInfoField TerminalInfo::Hundsun(const RspUserLoginField& login) const {
  HSUserSystemInfoField record{};
  record.InfoLen = m_hsLength;
  std::memcpy(record.Info, m_hs, static_cast<size_t>(m_hsLength));
  record.Info2Len = m_hs2Length;
  std::memcpy(record.Info2, m_hs2, static_cast<size_t>(m_hs2Length));
  record.Result = m_hsResult;
  CopyText(record.LoginTime, sizeof record.LoginTime, LoginDateTime(login).c_str());
  CopyText(record.AppID, sizeof record.AppID, AppId);
  return record;
}

KingStarUserSystemInfoField TerminalInfo::KingStar(const RspUserLoginField& login) const {
  KingStarUserSystemInfoField record{};
  std::memcpy(record.UserID, login.UserID, sizeof record.UserID - 1);
  record.InfoLen = m_ksLength;
  std::memcpy(record.Info, m_ks, static_cast<size_t>(m_ksLength));
  record.Result = m_ksResult;
  CopyText(record.LoginTime, sizeof record.LoginTime, LoginDateTime(login).c_str());
  CopyText(record.AppID, sizeof record.AppID, AppId);
  return record;
}
