#pragma once
// The risk engine as the account stores see it: quotes set by the test, a real
// position list that takes every fund-account position (tests set its visible
// rows), and every index change and message recorded with the number the data
// manager posts and its payload.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DataManagerServices.h"
#include "DepthMarketData.h"
#include "PositionInfo.h"
#include "PositionList.h"
#include "ProductPosUpdate.h"
#include "WndMessageIds.h"

class RecordingDataManager : public DataManagerServices {
 public:
  struct Post {
    uint32_t message = 0;
    intptr_t lParam = 0;
    std::string position;                  // "account/instrument+direction" of a position copy
    std::unique_ptr<ProductPosUpdate> row;  // a row the window took
  };

  RecordingDataManager() {
    PositionFilter filter;
    filter.accountKind = 1;
    filter.account = "全部";
    list.SetFilter(filter);
  }

  const DepthMarketData* GetMarketInfo(const char* instrumentId) const override {
    auto it = quotes.find(instrumentId);
    return it != quotes.end() ? &it->second : nullptr;
  }
  void AddPositionIndex(PositionInfo* position) override { indexed.push_back("+" + KeyOf(*position)); }
  void RemovePositionIndex(PositionInfo* position) override { indexed.push_back("-" + KeyOf(*position)); }
  PositionList& GetPositionList() override { return list; }
  void PostPositionsCleared() override { Record(UM_PosSelPositionJoined, 0, ""); }
  void PostPositionAdded(const PositionInfo& position, intptr_t lParam) override {
    Record(UM_PositionRemoved, lParam, KeyOf(position));
  }
  void PostPositionChanged(const PositionInfo& position) override {
    Record(UM_PositionChanged, 0, KeyOf(position));
  }
  bool IsTotalRealPosWindowRegistered() const override { return totalWindowRegistered; }
  bool PostTotalRealPosRow(uint32_t message, std::unique_ptr<ProductPosUpdate>& row) override {
    if (!totalWindowRegistered) {
      ++failedPosts;
      return false;
    }
    Post& post = Record(message, 0, "");
    post.row = std::move(row);
    return true;
  }
  bool PostTotalRealPosMessage(uint32_t message) override {
    if (!totalWindowRegistered) {
      ++failedPosts;
      return false;
    }
    Record(message, 0, "");
    return true;
  }

  void SetQuote(const char* instrumentId, double lastPrice) {
    DepthMarketData q{};
    std::snprintf(q.InstrumentID, sizeof q.InstrumentID, "%s", instrumentId);
    q.LastPrice = lastPrice;
    quotes[instrumentId] = q;
  }

  // Each post as one line: the number, then the position's key and lParam, or
  // the row "product/instrument+side P<product lots> I<instrument lots>
  // N<net lots> M<product margin>/<instrument margin> V<product value>/<instrument value>"
  // with its product name when it has one. Clears the record.
  std::vector<std::string> TakePosts() {
    std::vector<std::string> lines;
    for (const Post& post : posts) {
      std::string line = std::to_string(post.message);
      if (!post.position.empty()) line += " " + post.position + " l" + std::to_string(post.lParam);
      if (post.row) line += " " + RowText(*post.row);
      lines.push_back(line);
    }
    posts.clear();
    return lines;
  }

  static std::string RowText(const ProductPosUpdate& r) {
    char text[256];
    std::snprintf(text, sizeof text, "%s/%s+%c P%d I%d N%d M%.0f/%.0f V%.0f/%.0f%s%s", r.ProductID.c_str(),
                  r.InstrumentID.c_str(), r.Direction, r.ProductVolume, r.InstrumentVolume, r.NetVolume,
                  r.ProductMargin, r.InstrumentMargin, r.ProductMarketValue, r.InstrumentMarketValue,
                  r.ProductName.length() > 0 ? " " : "", r.ProductName.c_str());
    return text;
  }

  static std::string KeyOf(const PositionInfo& p) {
    return std::string(p.AccountID) + "/" + p.InstrumentID + "+" + p.Direction;
  }

  PositionList list;
  std::map<std::string, DepthMarketData> quotes;
  bool totalWindowRegistered = true;
  int failedPosts = 0;
  std::vector<Post> posts;
  std::vector<std::string> indexed;

 private:
  Post& Record(uint32_t message, intptr_t lParam, const std::string& position) {
    Post& post = posts.emplace_back();
    post.message = message;
    post.lParam = lParam;
    post.position = position;
    return post;
  }
};
