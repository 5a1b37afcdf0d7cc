#pragma once
// The risk alert thresholds page: seven notice percentages (table
// riskconfig), the global per-trade floating-profit ratio (setting 15) and
// the per-product ratios (table riskProductconfig). Apply stores all three
// and hands them to the views and the data manager.
#include <memory>
#include <string>
#include <vector>

#include "RiskConfigRecord.h"
#include "WndReceiver.h"
#include "WndRegistration.h"

class CKelvoReportColumn;
class CKelvoReportControl;
class CKelvoReportRecord;
class CKelvoReportRow;
class SettingsHost;
struct ReportNotify;

class CRiskConfigSetDlg : public WndReceiver {
 public:
  static constexpr int kDialogId = 163;
  static constexpr int kThresholdCount = 7;
  static constexpr const char kCodeCaption[] = "品种代码";

  struct Threshold {
    int riskId;
    int control;
    const char* label;
  };
  static const Threshold kThresholds[kThresholdCount];

  explicit CRiskConfigSetDlg(SettingsHost& host);
  ~CRiskConfigSetDlg() override;

  void OnInitDialog();
  void LoadThresholds();
  void LoadProductRatios();

  WndHandle GetHandle() const { return m_registration.GetHandle(); }
  CKelvoReportControl* GetGrid() const { return m_pGrid.get(); }

  const std::string& GetThresholdText(int riskId) const { return m_thresholds[riskId]; }
  // Digits only.
  void SetThresholdText(int riskId, const std::string& text);
  const std::string& GetGlobalRatioText() const { return m_strGlobalRatio; }
  // The user changed edit 1079 to text; the edit then shows GetGlobalRatioText.
  void OnGlobalRatioChange(const std::string& text);

  // True when a row was added.
  bool AddProduct(const std::string& text);
  void OnGridClick(CKelvoReportRow* row, CKelvoReportColumn* column);
  void OnGridDoubleClick(CKelvoReportColumn* column);
  void OnCellEdited();

  // Whether the thresholds, setting 15 and the ratios were all stored.
  bool Apply();
  bool SaveProductRatios();

  void OnWndMessage(WndMessage& message) override;

 private:
  void AddRow(RiskConfigRecord* record, const char* ratioText);
  void OnGridNotify(const ReportNotify& notify);

  SettingsHost& m_host;
  WndRegistration m_registration;
  std::unique_ptr<CKelvoReportControl> m_pGrid;
  CKelvoReportColumn* m_pCodeColumn = nullptr;
  CKelvoReportColumn* m_pRatioColumn = nullptr;
  CKelvoReportRecord* m_pLastClicked = nullptr;
  // Every record the page made; removed rows keep theirs until the page goes.
  std::vector<std::unique_ptr<RiskConfigRecord>> m_records;
  std::string m_thresholds[kThresholdCount];
  std::string m_strGlobalRatio;
};
