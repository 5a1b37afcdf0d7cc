#pragma once
// What the price-type editor posts to its page with UM_PriceTypeEdited:
// the chosen type (its index, which is its code), the number of the value
// field (0 when none was read) and the cell it was chosen for. lParam 1 asks
// the page to save after setting the cell.
#include <cstdint>
#include <memory>

#include "PriceTypeCell.h"

struct PriceTypeEdit {
  int32_t priceType = 0;
  double value = 0.0;
  std::unique_ptr<PriceTypeCell> cell;
};
