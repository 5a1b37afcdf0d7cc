#pragma once
// Copies of positions handed to a view: a window of the filtered position
// list (message 1220), one account's positions (1196, 1207, 1208) or all of
// the list for an export. The receiver owns the snapshot and its copies; one
// that moves the copies into its own store takes them out of Positions.
#include <memory>
#include <vector>

#include "Kelvo_String.h"
#include "PositionInfo.h"

class PositionSnapshot {
 public:
  PositionSnapshot();
  ~PositionSnapshot();
  PositionSnapshot(const PositionSnapshot&) = delete;
  PositionSnapshot& operator=(const PositionSnapshot&) = delete;

  int FirstIndex;  // the window of list positions copied
  int LastIndex;
  int TotalCount;     // the list's count when all of it was copied
  Kelvo_String Text;  // the account id, or the text the asker gave
  std::vector<std::unique_ptr<PositionInfo>> Positions;
  int Tag;  // the asker's value, returned unchanged
  // The asker's pointer (an open export file, say), returned unchanged and
  // never freed by the snapshot.
  void* Cookie;

  // Appends a copy made with PositionInfo::CopyFrom.
  void AddCopy(const PositionInfo& position);
  // The first copy of that instrument and side; null when none.
  PositionInfo* Find(const char* instrumentId, char direction) const;
  // Deletes every copy.
  void DeleteAll();
};
