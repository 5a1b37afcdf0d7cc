/*
 * Fixes the byte layouts of four records that each carry collected terminal information together
 * with its length, the login time and an application id. Every info buffer is paired with a count
 * of its used bytes, and assertions pin the sizes and offsets, so an edit that moves a pinned
 * field stops the build. Only the first record also has fields for broker, public address and
 * port.
 */
#pragma once
// The terminal-information records submitted to the risk server after every
// successful login. Texts are NUL-terminated and zero-filled; the records are
// built on zeroed memory.
#include <cstddef>
#include <cstdint>

// Laid out as the futures trading interface's user system information record.
struct CTPUserSystemInfoField {
  char BrokerID[11];
  char UserID[16];
  char m_pad27[1];
  int32_t ClientSystemInfoLen;
  // ClientSystemInfoLen counts the used bytes, 273 at most. Read by that count, because a search
  // for NUL would stop at a zero byte inside the data.
  char ClientSystemInfo[273];
  char ClientPublicIP[16];
  char m_pad321[3];
  int32_t ClientIPPort;
  char ClientLoginTime[9];  // hh:mm:ss
  char ClientAppID[33];
  char m_pad370[2];
};
static_assert(sizeof(CTPUserSystemInfoField) == 372);
static_assert(offsetof(CTPUserSystemInfoField, UserID) == 11);
static_assert(offsetof(CTPUserSystemInfoField, ClientSystemInfoLen) == 28);
static_assert(offsetof(CTPUserSystemInfoField, ClientSystemInfo) == 32);
static_assert(offsetof(CTPUserSystemInfoField, ClientPublicIP) == 305);
static_assert(offsetof(CTPUserSystemInfoField, ClientIPPort) == 324);
static_assert(offsetof(CTPUserSystemInfoField, ClientLoginTime) == 328);
static_assert(offsetof(CTPUserSystemInfoField, ClientAppID) == 337);

struct CFFEXUserSystemInfoField {
  char UserID[16];
  int32_t InfoLen;
  char Info[400];
  char m_pad420[20];
  // The text takes 19 characters and the NUL a 20th byte, leaving one spare. ClientLoginTime above
  // has room for the time alone.
  char LoginTime[21];  // yyyy-mm-dd hh:mm:ss
  char AppID[35];
};
static_assert(sizeof(CFFEXUserSystemInfoField) == 496);
static_assert(offsetof(CFFEXUserSystemInfoField, InfoLen) == 16);
static_assert(offsetof(CFFEXUserSystemInfoField, Info) == 20);
static_assert(offsetof(CFFEXUserSystemInfoField, LoginTime) == 440);
static_assert(offsetof(CFFEXUserSystemInfoField, AppID) == 461);

struct HSUserSystemInfoField {
  char m_pad0[16];  // no user id here
  int32_t InfoLen;
  char Info[600];
  // InfoLen covers Info alone; the second buffer has its own count, at 20 + 600 = 620.
  int32_t Info2Len;
  char Info2[256];
  int32_t Result;
  char m_pad884[20];
  char LoginTime[21];
  char AppID[35];
};
static_assert(sizeof(HSUserSystemInfoField) == 960);
static_assert(offsetof(HSUserSystemInfoField, InfoLen) == 16);
static_assert(offsetof(HSUserSystemInfoField, Info) == 20);
static_assert(offsetof(HSUserSystemInfoField, Info2Len) == 620);
static_assert(offsetof(HSUserSystemInfoField, Info2) == 624);
static_assert(offsetof(HSUserSystemInfoField, Result) == 880);
static_assert(offsetof(HSUserSystemInfoField, LoginTime) == 904);
static_assert(offsetof(HSUserSystemInfoField, AppID) == 925);

struct KingStarUserSystemInfoField {
  char UserID[16];
  int32_t InfoLen;
  char Info[700];
  int32_t Result;
  // Keeps LoginTime at 724 + 20 = 744.
  char m_pad724[20];
  char LoginTime[21];
  char AppID[35];
};
static_assert(sizeof(KingStarUserSystemInfoField) == 800);
static_assert(offsetof(KingStarUserSystemInfoField, InfoLen) == 16);
static_assert(offsetof(KingStarUserSystemInfoField, Info) == 20);
static_assert(offsetof(KingStarUserSystemInfoField, Result) == 720);
static_assert(offsetof(KingStarUserSystemInfoField, LoginTime) == 744);
static_assert(offsetof(KingStarUserSystemInfoField, AppID) == 765);
