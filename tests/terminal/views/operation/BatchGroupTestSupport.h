#pragma once
// What the batch-group grid's tests share: groups in the store, the batch
// grid's rows, cells and footer, the focused row and settings as stored.
#include <string>
#include <utility>
#include <vector>

#include "AccountPaneParts.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRows.h"
#include "KelvoRecordSet.h"
#include "OperationViewTestSupport.h"
#include "VirtualBatchAccountGroup.h"
#include "VirtualBatchRow.h"

namespace operationtest {

class BatchGroupTest : public OperationViewTest {
 protected:
  void AddGroup(const char* name, std::vector<VirtualAccount*> members) {
    VirtualBatchAccountGroup group;
    group.name = name;
    group.members = std::move(members);
    m_accounts->AddBatchGroup(group);
  }
  // The store keeps ownership; the pointer is good only as long as the group stays in it.
  VirtualBatchAccountGroup* Group(const char* name) {
    auto it = m_accounts->GetBatchGroups().find(std::string_view(name));
    return it != m_accounts->GetBatchGroups().end() ? it->second.get() : nullptr;
  }
  int RowCount() { return m_view->GetBatchTable()->GetRowCount(); }
  VirtualBatchRow* BatchRow(int i) { return static_cast<VirtualBatchRow*>(m_view->GetBatchTable()->GetRow(i)); }
  std::string BatchText(int i, int column) {
    VirtualBatchRow* row = BatchRow(i);
    CKelvoReportColumn* bound = m_view->GetBatchColumn(column);
    ReportCell* cell = row != nullptr && bound != nullptr ? row->FindCell(bound) : nullptr;
    return cell != nullptr ? cell->GetText() : "<none>";
  }
  // The rows as "G name" for a group row and "A id" for an account row.
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (int i = 0; i < RowCount(); ++i) {
      VirtualBatchRow* row = BatchRow(i);
      // The level decides what the bookmark points to, so it must be tested before the cast: a
      // group at group level, an account otherwise.
      if (row->GetLevel() == VirtualBatchRow::GroupLevel)
        out.push_back(std::string("G ") + static_cast<VirtualBatchAccountGroup*>(row->GetBookmark())->name.c_str());
      else
        out.push_back(std::string("A ") + static_cast<VirtualAccount*>(row->GetBookmark())->accountId.c_str());
    }
    return out;
  }
  std::string Footer(int column) {
    CKelvoReportRecordItem* item = AccountPaneParts::TotalItem(*m_view->GetBatchGrid(), m_view->GetBatchColumn(column));
    return item != nullptr ? item->GetCaption() : "<none>";
  }
  void Focus(int i) { m_view->GetBatchGrid()->SetFocusedRow(m_view->GetBatchGrid()->GetTopRow(i)); }
  // The stored value of a system setting, -1 without a row.
  int Stored(int id) {
    // A failed query gives -2, which keeps it apart from the -1 of a setting that has no row. The
    // record set is released by hand once its value is read.
    KelvoRecordSet* rows = nullptr;
    const std::string sql = "select value from systemconfig where id=" + std::to_string(id);
    if (m_db->Query(sql.c_str(), &rows) != 0 || rows == nullptr) return -2;
    const int value = rows->IsEOF() ? -1 : rows->GetInt(0);
    rows->Release();
    return value;
  }
  void DeleteSetting(int id) {
    const std::string sql = "delete from systemconfig where id=" + std::to_string(id);
    ASSERT_EQ(m_db->Execute(sql.c_str()), 0);
  }
  // True when each byte of the account's changed-column marks is zero.
  static bool NoBatchMarks(const VirtualAccount* a) {
    for (uint8_t mark : a->batchChangedColumns)
      if (mark != 0) return false;
    return true;
  }
};

}  // namespace operationtest
