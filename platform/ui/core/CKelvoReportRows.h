#pragma once
// The rows a grid shows, by display index. In virtual mode every row shows
// the virtual record and a row object is made when it is first asked for.
#include <memory>
#include <unordered_map>
#include <vector>

class CKelvoReportControl;
class CKelvoReportRecord;
class CKelvoReportRow;

class CKelvoReportRows {
 public:
  explicit CKelvoReportRows(CKelvoReportControl* control);
  ~CKelvoReportRows();
  CKelvoReportRows(const CKelvoReportRows&) = delete;
  CKelvoReportRows& operator=(const CKelvoReportRows&) = delete;

  int GetCount() const;
  // The row at display index i, or null.
  CKelvoReportRow* GetAt(int i);
  // The shown row of a record, or null.
  CKelvoReportRow* Find(const CKelvoReportRecord* record) const;
  // Virtual mode: the row objects made so far, one per row asked for.
  int GetMadeRowCount() const { return static_cast<int>(m_virtualRows.size()); }

 private:
  friend class CKelvoReportControl;
  void SetShown(std::vector<CKelvoReportRow*> shown);
  void SetVirtual(CKelvoReportRecord* record, int count);
  void Clear();
  bool IsVirtual() const { return m_pVirtualRecord != nullptr; }

  CKelvoReportControl* m_pControl;
  std::vector<CKelvoReportRow*> m_shown;  // rows of the control's tree, borrowed
  CKelvoReportRecord* m_pVirtualRecord = nullptr;
  int m_nVirtualCount = 0;
  std::unordered_map<int, std::unique_ptr<CKelvoReportRow>> m_virtualRows;
};
