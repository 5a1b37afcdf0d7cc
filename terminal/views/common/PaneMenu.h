#pragma once
// The context menus of the report panes: an item the pane offers and the
// place a right click hit. The pane decides the items from the place; the
// widget shows them at the cursor and hands the chosen command back.
#include <vector>

// Command 0 is a separator. A bitmap of 0 shows none.
struct PaneMenuItem {
  int command;
  const char* text;
  int bitmap;
  bool enabled = true;
  // Ticked (an item whose state the pane's update handler decides).
  bool checked = false;
};

using PaneMenuItems = std::vector<PaneMenuItem>;

// Where a right click hit: which grid (its control id) and what part of it.
// The header and the area below the rows count as outside any row.
struct PaneMenuTarget {
  enum Place { Outside, DataRow, TotalRow };
  int gridId = 0;
  Place place = Outside;
  // The display index of the data row hit, -1 elsewhere.
  int rowIndex = -1;

  bool RowHit() const { return place != Outside; }
};
