/*
 * Stacks the items downwards: index 1 starts at y = 25, where index 0 ends, in both rectangles.
 */
#include "DropListItem.h"

#include "CDropListDlg.h"

DropListItem::DropListItem(const char* text, int index)
    : text(text != nullptr ? text : ""),
      itemRect{0, CDropListDlg::kItemHeight * index, 140, CDropListDlg::kItemHeight * (index + 1)},
      textRect{0, CDropListDlg::kItemHeight * index, 84, CDropListDlg::kItemHeight * (index + 1)} {}
