#pragma once
// The risks raised at this moment for one fund account, one operation account
// or one product group, and the texts that describe them. The accounts-at-risk
// view shows one row per state. User-interface thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AccountRiskKind.h"

class RealAccount;
class ReportRow;
class VirtualAccount;

class AccountRiskState {
 public:
  AccountRiskState() = default;
  AccountRiskState(const AccountRiskState&) = delete;
  AccountRiskState& operator=(const AccountRiskState&) = delete;

  std::string name;        // the product group's name; empty for an account state
  std::string detailText;  // the text of the last rebuild
  ReportRow* row = nullptr;                     // the grid row; borrowed
  VirtualAccount* virtualAccount = nullptr;     // borrowed
  RealAccount* realAccount = nullptr;           // borrowed
  std::vector<int32_t> productRules;            // a product state's rule codes 18 to 44

  // Instruments are compared whole: two options of one series differ only
  // past their ninth character.
  void SetKind(int kind, const char* instrument);
  void ClearKind(int kind, const char* instrument);
  // A list kind with a null instrument: whether its list holds any.
  bool HasKind(int kind, const char* instrument) const;
  // The product rule codes are not risks of an account.
  bool HasAnyRisk() const;
  // 1 fund account, 2 operation account, 0 product.
  int GetAccountType() const;

  bool HasKind0() const { return m_flags[0] != 0; }
  bool HasKind1() const { return m_flags[1] != 0; }
  bool HasKind2() const { return m_flags[2] != 0; }
  bool HasKind11() const { return m_flags[11] != 0; }
  bool HasKind12() const { return m_flags[12] != 0; }
  bool HasKind13() const { return m_flags[13] != 0; }
  bool HasKind14() const { return m_flags[14] != 0; }
  bool HasKind16() const { return m_flags[16] != 0; }
  bool HasKind17() const { return m_flags[17] != 0; }

  // Appends each instrument of the kind's list followed by two blanks; the
  // number appended (0 for a kind without a list).
  int AppendInstrumentList(int kind, std::string& text) const;
  // The limit sentences of kinds 11, 13, 12 and 14; nothing without an
  // operation account.
  void AppendMarginLimitText(std::string& text) const;
  void AppendMarginNearText(std::string& text) const;
  void AppendVolumeLimitText(std::string& text) const;
  void AppendVolumeNearText(std::string& text) const;

  static bool IsFlagKind(int kind);
  static bool IsListKind(int kind) { return kind >= 3 && kind <= 10; }

 private:
  friend class AccountRiskStateList;
  std::vector<std::string>* ListOf(int kind);
  const std::vector<std::string>* ListOf(int kind) const;

  // Indexed by kind; only the flag kinds are used.
  uint8_t m_flags[AccountRiskKind::Count] = {};
  // Indexed by kind - 3, kinds 3 to 10.
  std::vector<std::string> m_lists[8];
  size_t m_nListSlot = 0;  // where the list that holds it keeps it; the list's own
};
