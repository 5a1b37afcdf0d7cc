#pragma once
// The record of UM_ReqQryInvestorPosition (1094): the account and broker of a
// position query that is on its way, for the selected account's pane. Both
// texts are zero-terminated; the receiver owns the record.
struct PositionQueryTexts {
  char AccountID[100] = {};  // at most 13 characters
  char BrokerID[100] = {};   // at most 11 characters
};
