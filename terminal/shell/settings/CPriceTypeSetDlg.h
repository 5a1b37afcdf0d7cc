#pragma once
// The price-type page of the risk trial: a global price type (setting 22)
// and one type per held product and instrument, for an instrument also a
// custom price, kept in the risk-trial view's price map. The grid is filled
// when the data manager's list of held instruments arrives.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CPriceTypeEditDlg.h"
#include "WndReceiver.h"
#include "WndRegistration.h"

class InstrumentInfo;
class SettingsHost;
struct PriceTypeEdit;
struct ProductInstrumentIndex;

class CPriceTypeSetDlg : public WndReceiver {
 public:
  static constexpr int kDialogId = 273;
  static constexpr int kCustomType = 5;

  struct Row {
    std::string id;
    std::string text;    // as shown in the price-type column
    double price = 0.0;  // the exact custom price while the text shows one
  };
  struct ProductRow : Row {
    std::vector<Row> instruments;  // descending ids
  };

  // The texts of codes 0 to 4.
  static const std::vector<const char*>& TypeTexts();
  static std::string FormatPriceSetting(int type, double price, const InstrumentInfo* instrument);
  static int ParsePriceType(const std::string& text);

  explicit CPriceTypeSetDlg(SettingsHost& host);
  ~CPriceTypeSetDlg() override;

  void OnInitDialog();
  WndHandle GetHandle() const { return m_registration.GetHandle(); }

  int GetComboIndex() const { return m_nComboIndex; }
  // The text the combo shows; empty without a selection.
  std::string GetComboText() const;
  int GetGlobalType() const { return m_nGlobalType; }
  const std::vector<ProductRow>& GetRows() const { return m_rows; }
  CPriceTypeEditDlg& GetEditor() { return m_editor; }
  bool HasHeldInstruments() const { return m_bHeldArrived; }

  void OnHeldInstruments(std::unique_ptr<ProductInstrumentIndex> index);
  void FillGrid(const ProductInstrumentIndex& index);
  // A click in a cell (instrumentRow -1 on a product row); cell in screen pixels.
  void OnGridClick(int productRow, int instrumentRow, int column, const CPriceTypeEditDlg::Rect& cell);
  void OnPriceTypeEdited(std::unique_ptr<PriceTypeEdit> edit, int lParam);
  void OnGlobalTypeChange(int index);
  void Apply();
  // False when setting 22 and the price map were rolled back.
  bool Save();

  void OnWndMessage(WndMessage& message) override;
  // Called whenever the grid, the combo or the editor changed (the widget redraws).
  void SetOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }

 private:
  void Changed() {
    if (m_onChanged) m_onChanged();
  }

  std::string CellText(int type, double value) const;

  SettingsHost& m_host;
  WndRegistration m_registration;
  CPriceTypeEditDlg m_editor;
  int m_nComboIndex = -1;
  int m_nGlobalType = -1;
  std::vector<ProductRow> m_rows;
  bool m_bHeldArrived = false;
  std::function<void()> m_onChanged;
};
