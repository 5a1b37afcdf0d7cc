#pragma once
// The two CFFEX futures families whose margin rules treat a family as a whole.

inline constexpr const char* kBondFuturesProducts[] = {"T", "TS", "TF", "TL"};
inline constexpr const char* kStockIndexFuturesProducts[] = {"IF", "IH", "IC", "IM"};

// Exact product ids.
bool IsBondFuturesProduct(const char* productId);
bool IsStockIndexFuturesProduct(const char* productId);
