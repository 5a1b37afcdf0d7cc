#pragma once
// An owned list of records: a grid's records, its footer records or a
// record's children. Changes show after the grid's Populate.
#include <cstddef>
#include <vector>

class CKelvoReportControl;
class CKelvoReportRecord;

class CKelvoReportRecords {
 public:
  // owner: the record whose children these are, or null for a grid's own lists.
  CKelvoReportRecords(CKelvoReportControl* control, CKelvoReportRecord* owner);
  ~CKelvoReportRecords();
  CKelvoReportRecords(const CKelvoReportRecords&) = delete;
  CKelvoReportRecords& operator=(const CKelvoReportRecords&) = delete;

  int GetCount() const { return static_cast<int>(m_records.size()); }
  CKelvoReportRecord* GetAt(int i) const {
    return i >= 0 && i < GetCount() ? m_records[static_cast<size_t>(i)] : nullptr;
  }
  // Takes the record.
  CKelvoReportRecord* Add(CKelvoReportRecord* record);
  CKelvoReportRecord* InsertAt(int i, CKelvoReportRecord* record);
  // Delete the record.
  void RemoveAt(int i);
  bool RemoveRecord(CKelvoReportRecord* record);
  // Deletes those of the records that are in this list, in one pass; the
  // others keep their order. The number removed.
  int RemoveRecords(const std::vector<CKelvoReportRecord*>& records);
  void RemoveAll();
  int IndexOf(const CKelvoReportRecord* record) const;
  CKelvoReportRecord* GetOwnerRecord() const { return m_pOwner; }
  CKelvoReportControl* GetControl() const;

 private:
  friend class CKelvoReportRecord;
  std::vector<CKelvoReportRecord*> m_records;  // owned
  CKelvoReportControl* m_pControl;
  CKelvoReportRecord* m_pOwner;
};
