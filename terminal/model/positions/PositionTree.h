#pragma once
// The rows of a position summary whose market value changed, which the account
// stores hand to the total-position panes when these ask for them: product
// nodes with their instruments per side, or instrument nodes with their
// accounts. The receiver owns the tree.
#include <memory>
#include <vector>

#include "Kelvo_String.h"

struct AccountValueEntry {
  Kelvo_String AccountID;
  double Value = 0;  // the account's market value
};

struct InstrumentNode {
  Kelvo_String InstrumentID;
  char Direction = 0;
  double MarketValue = 0;
  std::vector<AccountValueEntry> Accounts;
};

struct ProductNode {
  Kelvo_String ProductID;
  Kelvo_String Name;
  double LongMarketValue = 0;
  double ShortMarketValue = 0;
  std::vector<InstrumentNode> LongInstruments;
  std::vector<InstrumentNode> ShortInstruments;
};

struct PositionTree {
  std::vector<std::unique_ptr<ProductNode>> Products;
  std::vector<std::unique_ptr<InstrumentNode>> Instruments;

  // Deletes every node.
  void Clear() {
    Products.clear();
    Instruments.clear();
  }
};
