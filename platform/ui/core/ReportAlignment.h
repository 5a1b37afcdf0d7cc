#pragma once
// Text alignment flags of columns, items and headers, as stored: 0 left,
// 1 centre, 2 right, 4 vertically centred (combined with one of the others).
constexpr int kAlignLeft = 0;
constexpr int kAlignCenter = 1;
constexpr int kAlignRight = 2;
constexpr int kAlignVCenter = 4;
constexpr int kAlignHorizontalMask = 3;
