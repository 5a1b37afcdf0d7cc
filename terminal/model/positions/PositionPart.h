#pragma once
// The part of a position that one server record describes: hedge flag '1'
// the speculation part, any other flag the hedge part. The references point
// into the position.
#include "PositionInfo.h"

struct PositionPart {
  int& volume;
  double& margin;
  double& openPrice;
  double& positionPrice;
  int& todayVolume;
  int& frozenVolume;
  int& tasVolume;

  static PositionPart Of(PositionInfo& p, char hedgeFlag) {
    if (hedgeFlag == '1')
      return {p.SpecVolume, p.Margin, p.OpenPrice, p.PositionPrice, p.TodayVolume, p.FrozenVolume, p.SpecTasVolume};
    return {p.HedgeVolume,      p.HedgeMargin,       p.HedgeOpenPrice, p.HedgePositionPrice,
            p.HedgeTodayVolume, p.HedgeFrozenVolume, p.HedgeTasVolume};
  }
  // The figures a full record gives its part besides the volumes.
  template <class Record>
  void TakeFigures(const Record& record) {
    margin = record.Margin;
    openPrice = record.priceByVol;
    positionPrice = record.price;
    todayVolume = record.todayvol;
  }
  // The position's totals after a part changed.
  static void RecomputeTotals(PositionInfo& p) {
    p.Volume = p.SpecVolume + p.HedgeVolume;
    p.TasVolume = p.SpecTasVolume + p.HedgeTasVolume;
  }
};
