/*
 * Defines fixed-layout records whose bytes are exchanged with the server as they lie in memory;
 * the client sends AccountStatusField and RiskNoticeField by copying sizeof bytes straight into a
 * packet. There is no conversion step, so member order, array sizes and alignment gaps are all
 * part of the protocol. The static_asserts after each record stop the build when a change or
 * another compiler setting moves a member. Most records start with a 13-byte account id and an
 * 11-byte broker id, but some reverse the two or leave one out, so a prefix cannot be read without
 * knowing the record type.
 */
#pragma once
// Risk-monitor records of accounts, account groups, limits and notices.
// An empty BrokerID marks an operation account; m_pad members are bytes of the
// server that the system does not read.
#include <cstddef>
#include <cstdint>

// Made of char arrays only, so the compiler adds no gaps and the sizes simply add up: 13 + 11 + 13
// + 81 + 58 + 41 + 177 + 14 = 408.
struct InvestorField {
  char InvestorID[13];
  char BrokerID[11];
  char Alias[13];
  char InvestorName[81];  // the account name
  // The number in a pad's name is its byte offset: 13 + 11 + 13 + 81 = 118. Its 58 bytes bring
  // Telephone to 176. Resizing the pad would shift everything after it.
  char m_pad118[58];
  char Telephone[41];
  char m_pad217[177];
  // Named after its offset, 394, and takes up the last 14 bytes of the record.
  char Text394[14];
};
static_assert(sizeof(InvestorField) == 408);
static_assert(offsetof(InvestorField, InvestorID) == 0);
static_assert(offsetof(InvestorField, BrokerID) == 13);
static_assert(offsetof(InvestorField, Alias) == 24);
static_assert(offsetof(InvestorField, InvestorName) == 37);
static_assert(offsetof(InvestorField, Telephone) == 176);
static_assert(offsetof(InvestorField, Text394) == 394);

// One account watched by the user (answer of the monitor-account query).
struct MonitorAccountField {
  // Eleven unread bytes come before the id, so AccountID sits at 11 and not at 0 as in
  // AccountStatusField. Both layouts use 24 bytes, so reading one as the other would not show up
  // in the size.
  char m_pad0[11];
  char AccountID[13];
};
static_assert(sizeof(MonitorAccountField) == 24);
static_assert(offsetof(MonitorAccountField, AccountID) == 11);

// ReqUpdAccountStatus sends this whole record as its body. With char members only there is no tail
// padding, and the body is exactly 13 + 11 + 1 = 25 bytes.
struct AccountStatusField {
  char InvestorID[13];
  char BrokerID[11];
  char Status;  // KVAccountStatus::OpenAllowed = opening allowed
};
static_assert(sizeof(AccountStatusField) == 25);
static_assert(offsetof(AccountStatusField, InvestorID) == 0);
static_assert(offsetof(AccountStatusField, BrokerID) == 13);
static_assert(offsetof(AccountStatusField, Status) == 24);

// Share amounts of an account.
struct AccountAmountField {
  // The two ids fill 24 bytes, a multiple of 8, so the first double follows them without a gap.
  char AccountID[13];
  char BrokerID[11];
  double frzamo;
  double oriamo;
  // Ends at 44, but the next double needs a multiple of 8, so the compiler leaves bytes 44 to 47
  // unused. A 4-byte member added here would fit the gap and leave the size at 104, and no assert
  // would fail.
  int32_t shar;  // share count
  double befit;
  double warn;
  double cloamo;
  double alter;
  double reser1;
  double reser2;
  double reser3;
};
static_assert(sizeof(AccountAmountField) == 104);
static_assert(offsetof(AccountAmountField, AccountID) == 0);
static_assert(offsetof(AccountAmountField, BrokerID) == 13);
static_assert(offsetof(AccountAmountField, frzamo) == 24);
static_assert(offsetof(AccountAmountField, oriamo) == 32);
static_assert(offsetof(AccountAmountField, shar) == 40);
static_assert(offsetof(AccountAmountField, befit) == 48);
static_assert(offsetof(AccountAmountField, warn) == 56);
static_assert(offsetof(AccountAmountField, cloamo) == 64);
static_assert(offsetof(AccountAmountField, alter) == 72);
static_assert(offsetof(AccountAmountField, reser1) == 80);
static_assert(offsetof(AccountAmountField, reser2) == 88);
static_assert(offsetof(AccountAmountField, reser3) == 96);

// Membership of an account in a product group.
struct AccountGroupField {
  // The ids end at 24, GroupID at 28 and GroupName at 92; Alias then runs to 288. That is a
  // multiple of 4, so there are no gaps and no tail padding.
  char InvestorID[13];
  char BrokerID[11];
  int32_t GroupID;
  char GroupName[64];
  char Alias[196];
};
static_assert(sizeof(AccountGroupField) == 288);
static_assert(offsetof(AccountGroupField, InvestorID) == 0);
static_assert(offsetof(AccountGroupField, BrokerID) == 13);
static_assert(offsetof(AccountGroupField, GroupID) == 24);
static_assert(offsetof(AccountGroupField, GroupName) == 28);
static_assert(offsetof(AccountGroupField, Alias) == 92);

// Money of a product group; the members are named by the group's log line.
struct AccountGroupMoneyField {
  // These four bytes and GroupID bring GroupKey to 8 and, after its 64 bytes, totalnet to 72,
  // where a double is aligned.
  char m_pad0[4];
  int32_t GroupID;   // logged in hex
  char GroupKey[64]; // groups are matched by it
  double totalnet;
  double Net;        // unit net value
  double shares;
  // This pad and the later ones in the record are multiples of 8 long, so the doubles after them
  // stay aligned without compiler gaps. They hold the place of server bytes; removing one would
  // make all later members read the wrong value.
  char m_pad96[8];
  double PreTotalNet;
  double PreNet;     // previous day's unit net value
  // Covers 120 to 167, so the next double starts at 168.
  char m_pad120[48];
  double A;
  double B;
  double totalVa;    // position market value
  double Netting;    // exposure market value
  double R1;
  double R2;
  double R3;
  double R4;
  double R5;
  double R6;
  double R7;
  double R8;
  double Premium;
  char m_pad272[8];
  double GIA;        // initial total net value
  double Max;        // historical maximum
  char m_pad296[16];
  double MarketValue;
  char m_pad320[32];
  double TotalAsset;
  // Named after its offset; its 8 bytes close the record at 368.
  double Double360;
};
static_assert(sizeof(AccountGroupMoneyField) == 368);
static_assert(offsetof(AccountGroupMoneyField, GroupID) == 4);
static_assert(offsetof(AccountGroupMoneyField, GroupKey) == 8);
static_assert(offsetof(AccountGroupMoneyField, totalnet) == 72);
static_assert(offsetof(AccountGroupMoneyField, Net) == 80);
static_assert(offsetof(AccountGroupMoneyField, shares) == 88);
static_assert(offsetof(AccountGroupMoneyField, PreTotalNet) == 104);
static_assert(offsetof(AccountGroupMoneyField, PreNet) == 112);
static_assert(offsetof(AccountGroupMoneyField, A) == 168);
static_assert(offsetof(AccountGroupMoneyField, B) == 176);
static_assert(offsetof(AccountGroupMoneyField, totalVa) == 184);
static_assert(offsetof(AccountGroupMoneyField, Netting) == 192);
static_assert(offsetof(AccountGroupMoneyField, R1) == 200);
static_assert(offsetof(AccountGroupMoneyField, R2) == 208);
static_assert(offsetof(AccountGroupMoneyField, R3) == 216);
static_assert(offsetof(AccountGroupMoneyField, R4) == 224);
static_assert(offsetof(AccountGroupMoneyField, R5) == 232);
static_assert(offsetof(AccountGroupMoneyField, R6) == 240);
static_assert(offsetof(AccountGroupMoneyField, R7) == 248);
static_assert(offsetof(AccountGroupMoneyField, R8) == 256);
static_assert(offsetof(AccountGroupMoneyField, Premium) == 264);
static_assert(offsetof(AccountGroupMoneyField, GIA) == 280);
static_assert(offsetof(AccountGroupMoneyField, Max) == 288);
static_assert(offsetof(AccountGroupMoneyField, MarketValue) == 312);
static_assert(offsetof(AccountGroupMoneyField, TotalAsset) == 352);
static_assert(offsetof(AccountGroupMoneyField, Double360) == 360);

// Global risk settings of an account.
struct AccountGlobleConfigField {
  char Account[13];
  char BrokerID[11];
  // Followed by a 4-byte gap, since it ends at 28 and positionBalance must start at 32. The same
  // happens after cancelTimes, which ends at 44 before a double at 48.
  int32_t positionVolume;
  double positionBalance;
  int32_t cancelTimes;
  double append;
  double forceClose;
  // A single byte at 64. Seven bytes of tail padding round the record up to 72, so that in an
  // array the doubles of the next element stay aligned.
  char risktype;
};
static_assert(sizeof(AccountGlobleConfigField) == 72);
static_assert(offsetof(AccountGlobleConfigField, Account) == 0);
static_assert(offsetof(AccountGlobleConfigField, BrokerID) == 13);
static_assert(offsetof(AccountGlobleConfigField, positionVolume) == 24);
static_assert(offsetof(AccountGlobleConfigField, positionBalance) == 32);
static_assert(offsetof(AccountGlobleConfigField, cancelTimes) == 40);
static_assert(offsetof(AccountGlobleConfigField, append) == 48);
static_assert(offsetof(AccountGlobleConfigField, forceClose) == 56);
static_assert(offsetof(AccountGlobleConfigField, risktype) == 64);

// The broker behind a fund account.
struct RealBrokerInfoField {
  char AccountID[13];
  char BrokerID[11];
  // Also named after its offset, 13 + 11 = 24. The record has only char members, so its size is
  // the plain sum 24 + 9 + 81 = 114.
  char Text24[9];
  char BrokerName[81];  // broker company name
};
static_assert(sizeof(RealBrokerInfoField) == 114);
static_assert(offsetof(RealBrokerInfoField, AccountID) == 0);
static_assert(offsetof(RealBrokerInfoField, BrokerID) == 13);
static_assert(offsetof(RealBrokerInfoField, Text24) == 24);
static_assert(offsetof(RealBrokerInfoField, BrokerName) == 33);

// Order-cancel count of an account in an instrument.
struct CancelTimesField {
  char InvestorID[13];
  char BrokerID[11];
  // Ends at 55, and one padding byte puts Times at 56. PositionLimitField has a 32-byte text in
  // the same place, which reaches 56 without a gap.
  char InstrumentID[31];
  int32_t Times;
};
static_assert(sizeof(CancelTimesField) == 60);
static_assert(offsetof(CancelTimesField, InvestorID) == 0);
static_assert(offsetof(CancelTimesField, BrokerID) == 13);
static_assert(offsetof(CancelTimesField, InstrumentID) == 24);
static_assert(offsetof(CancelTimesField, Times) == 56);

struct CancelLimitField {
  char AccountID[13];
  char BrokerID[11];
  int32_t Volume;
  // Unread server bytes that complete the 40 bytes. Without them the record would be 28 bytes, and
  // stepping through an array of received records would go wrong from the second one on.
  char m_pad28[12];
};
static_assert(sizeof(CancelLimitField) == 40);
static_assert(offsetof(CancelLimitField, AccountID) == 0);
static_assert(offsetof(CancelLimitField, BrokerID) == 13);
static_assert(offsetof(CancelLimitField, Volume) == 24);

struct PositionLimitField {
  char AccountID[13];
  char BrokerID[11];
  char Product[32];
  // Ends at 60, so four gap bytes come before the double at 64.
  int32_t MaxPositionVolume;
  double MaxPositionBalance;
  char m_pad72[8];
};
static_assert(sizeof(PositionLimitField) == 80);
static_assert(offsetof(PositionLimitField, AccountID) == 0);
static_assert(offsetof(PositionLimitField, BrokerID) == 13);
static_assert(offsetof(PositionLimitField, Product) == 24);
static_assert(offsetof(PositionLimitField, MaxPositionVolume) == 56);
static_assert(offsetof(PositionLimitField, MaxPositionBalance) == 64);

// Position-volume limits of an account in an instrument or product code (push).
struct InvestorPosLimitField {
  // The id follows these eleven bytes, as in MonitorAccountField, so it has to be read from offset
  // 11.
  char m_pad0[11];
  char Inves[13];  // account id
  char code[32];
  // Seventeen int32_t members start here: 56 + 17 * 4 = 124. As they share one type, swapping two
  // would leave the size unchanged; the offset asserts are what catches it.
  int32_t IsOp;    // non-zero: option
  int32_t Mt;
  int32_t ML;
  int32_t MS;
  int32_t GTF;
  int32_t GLF;
  int32_t GSF;
  int32_t GTP;
  int32_t GLP;
  int32_t GSP;
  int32_t TCO;
  int32_t LCO;
  int32_t SCO;
  int32_t LF;
  int32_t LP;
  int32_t SF;
  int32_t SP;
};
static_assert(sizeof(InvestorPosLimitField) == 124);
static_assert(offsetof(InvestorPosLimitField, Inves) == 11);
static_assert(offsetof(InvestorPosLimitField, code) == 24);
static_assert(offsetof(InvestorPosLimitField, IsOp) == 56);
static_assert(offsetof(InvestorPosLimitField, Mt) == 60);
static_assert(offsetof(InvestorPosLimitField, ML) == 64);
static_assert(offsetof(InvestorPosLimitField, MS) == 68);
static_assert(offsetof(InvestorPosLimitField, GTF) == 72);
static_assert(offsetof(InvestorPosLimitField, GLF) == 76);
static_assert(offsetof(InvestorPosLimitField, GSF) == 80);
static_assert(offsetof(InvestorPosLimitField, GTP) == 84);
static_assert(offsetof(InvestorPosLimitField, GLP) == 88);
static_assert(offsetof(InvestorPosLimitField, GSP) == 92);
static_assert(offsetof(InvestorPosLimitField, TCO) == 96);
static_assert(offsetof(InvestorPosLimitField, LCO) == 100);
static_assert(offsetof(InvestorPosLimitField, SCO) == 104);
static_assert(offsetof(InvestorPosLimitField, LF) == 108);
static_assert(offsetof(InvestorPosLimitField, LP) == 112);
static_assert(offsetof(InvestorPosLimitField, SF) == 116);
static_assert(offsetof(InvestorPosLimitField, SP) == 120);

// Trade-volume limits of an account in an instrument (push).
struct InvestorTradeLimitField {
  char m_pad0[11];
  char Inves[13];  // account id
  // Only 31 bytes against 32 for code in InvestorPosLimitField. The byte lost is made up by
  // padding, so IsOp is at 56 in both records.
  char Ins[31];    // instrument id
  int32_t IsOp;    // non-zero: option
  int32_t L;
  int32_t S;
  // The same name stands at 76 in InvestorPosLimitField and at 68 here, so the two limit records
  // cannot share code that reads by offset. Eleven int32_t members from 56 give the size of 100.
  int32_t GLF;
  int32_t GSF;
  int32_t GLV;
  int32_t GSV;
  int32_t LFV;
  int32_t SFV;
  int32_t LV;
  int32_t SV;
};
static_assert(sizeof(InvestorTradeLimitField) == 100);
static_assert(offsetof(InvestorTradeLimitField, Inves) == 11);
static_assert(offsetof(InvestorTradeLimitField, Ins) == 24);
static_assert(offsetof(InvestorTradeLimitField, IsOp) == 56);
static_assert(offsetof(InvestorTradeLimitField, L) == 60);
static_assert(offsetof(InvestorTradeLimitField, S) == 64);
static_assert(offsetof(InvestorTradeLimitField, GLF) == 68);
static_assert(offsetof(InvestorTradeLimitField, GSF) == 72);
static_assert(offsetof(InvestorTradeLimitField, GLV) == 76);
static_assert(offsetof(InvestorTradeLimitField, GSV) == 80);
static_assert(offsetof(InvestorTradeLimitField, LFV) == 84);
static_assert(offsetof(InvestorTradeLimitField, SFV) == 88);
static_assert(offsetof(InvestorTradeLimitField, LV) == 92);
static_assert(offsetof(InvestorTradeLimitField, SV) == 96);

// Server event (push): 0 reload the position-volume limits, 1 the trade-volume limits.
struct EventField {
  // The number is the entire record. It names no account or instrument, so the receiver cannot
  // tell from it whose limits have changed.
  int32_t EventNumber;
};
static_assert(sizeof(EventField) == 4);
static_assert(offsetof(EventField, EventNumber) == 0);

// Declaration-fee counts of a fund account in an instrument (push).
struct InvestorOrderFeeField {
  // No broker id goes with this account id, so a receiver has only the 13-byte id to match the
  // account by.
  char Inves[13];  // fund account id
  char Ins[31];    // instrument id
  // The two texts end at 44, and four gap bytes put this double at 48.
  double OTR;
  int32_t OrderVol;
  int32_t CancleVol;
  int32_t InforVol;  // message count
  double OrderFee;   // declaration fee
  // Ends at 84; four bytes of tail padding bring the record to 88, a multiple of the double's
  // alignment.
  int32_t TradeVol;
};
static_assert(sizeof(InvestorOrderFeeField) == 88);
static_assert(offsetof(InvestorOrderFeeField, Inves) == 0);
static_assert(offsetof(InvestorOrderFeeField, Ins) == 13);
static_assert(offsetof(InvestorOrderFeeField, OTR) == 48);
static_assert(offsetof(InvestorOrderFeeField, OrderVol) == 56);
static_assert(offsetof(InvestorOrderFeeField, CancleVol) == 60);
static_assert(offsetof(InvestorOrderFeeField, InforVol) == 64);
static_assert(offsetof(InvestorOrderFeeField, OrderFee) == 72);
static_assert(offsetof(InvestorOrderFeeField, TradeVol) == 80);

// A self-trade: one trade seen from the two fund accounts on its sides.
struct SelfTradeField {
  int32_t Index;
  // The two sides are stored member by member, not side by side: the first is the id at 4 with the
  // broker at 30, the second the id at 17 with the broker at 41.
  char RealAccountID1[13];
  char RealAccountID2[13];
  char BrokerID1[11];
  char BrokerID2[11];
  char Ins[31];     // instrument id
  char hed;         // hedge flag
  char trdid[21];   // trade id
  // Eight characters and the terminator. The field ends at 114, so six gap bytes come before the
  // price at 120.
  char tim[9];      // trade time hh:mm:ss
  double pri;       // price
  char Inves[13];   // operation account id
  char dir;         // direction
  char offset;      // offset flag
  // Ends at 164, and four bytes of tail padding make up the 168.
  char sys[21];     // order system id
};
static_assert(sizeof(SelfTradeField) == 168);
static_assert(offsetof(SelfTradeField, Index) == 0);
static_assert(offsetof(SelfTradeField, RealAccountID1) == 4);
static_assert(offsetof(SelfTradeField, RealAccountID2) == 17);
static_assert(offsetof(SelfTradeField, BrokerID1) == 30);
static_assert(offsetof(SelfTradeField, BrokerID2) == 41);
static_assert(offsetof(SelfTradeField, Ins) == 52);
static_assert(offsetof(SelfTradeField, hed) == 83);
static_assert(offsetof(SelfTradeField, trdid) == 84);
static_assert(offsetof(SelfTradeField, tim) == 105);
static_assert(offsetof(SelfTradeField, pri) == 120);
static_assert(offsetof(SelfTradeField, Inves) == 128);
static_assert(offsetof(SelfTradeField, dir) == 141);
static_assert(offsetof(SelfTradeField, offset) == 142);
static_assert(offsetof(SelfTradeField, sys) == 143);

// Risk notice and monitor message (push, query answer, and the terminal's own message).
struct RiskNoticeField {
  // ReqSendMonitorMsg sends all 550 bytes however short the message is, so the sender should zero
  // the record before filling it; otherwise leftover memory goes out behind the texts.
  char AccountID[13];
  char BrokerID[11];
  char Kind;          // KVRiskNoticeKind
  // One of the 256 bytes is kept for the terminator. The field starts at 25 and ends at 281,
  // directly before Time, so a longer text would run into the time.
  char Message[256];  // at most 255 bytes
  char Time[269];
};
static_assert(sizeof(RiskNoticeField) == 550);
static_assert(offsetof(RiskNoticeField, AccountID) == 0);
static_assert(offsetof(RiskNoticeField, BrokerID) == 13);
static_assert(offsetof(RiskNoticeField, Kind) == 24);
static_assert(offsetof(RiskNoticeField, Message) == 25);
static_assert(offsetof(RiskNoticeField, Time) == 281);
