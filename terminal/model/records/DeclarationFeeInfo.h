#pragma once
// The order-fee figures of one fund account in one code (instrument or
// product) of the declaration-fee monitor, from the server's pushed order-fee
// record, with the grid row that shows them. User-interface thread.
#include "Kelvo_String.h"

class ReportRow;

class DeclarationFeeInfo {
 public:
  // Texts empty, numbers 0, no row.
  DeclarationFeeInfo();

  Kelvo_String Code;        // 合约
  Kelvo_String AccountID;   // 资金账户
  double OTR;               // order-to-trade ratio
  int OrderVolume;          // 报单量
  int CancelVolume;         // 撤单量
  int InformationVolume;    // 信息量
  double DeclarationFee;    // 申报费率
  int TradeCount;           // 成交笔数

  // The grid row that shows the figures; not owned.
  ReportRow* GetRecord() const { return m_record; }
  void SetRecord(ReportRow* record) { m_record = record; }

 private:
  ReportRow* m_record;
};
