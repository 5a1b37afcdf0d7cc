#pragma once
// The cell of the price-type grid that the editor edits: its column, the
// product row and the instrument row among that product's children (-1 for
// the product row itself).
#include <cstdint>

struct PriceTypeCell {
  int32_t column = 1;
  int32_t productRow = -1;
  int32_t instrumentRow = -1;
};
