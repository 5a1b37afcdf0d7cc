/*
 * Keeps the page's price-type choices in m_rows and moves them between the grid, the cell editor
 * and the configuration database. OnInitDialog reads the global type and requests the held
 * instruments, whose arrival through OnWndMessage fills the rows. A click loads the one shared
 * editor for that cell, and its result returns as another message that changes the rows. The
 * database is written in Save, which reads the types back out of the shown texts.
 */
#include "CPriceTypeSetDlg.h"

#include <cctype>
#include <cstdio>

#include "ConfigTransaction.h"
#include "InstrumentInfo.h"
#include "KelvoPrompt.h"
#include "PriceTypeEdit.h"
#include "ProductInstrumentIndex.h"
#include "RiskTrialViewSettings.h"
#include "SettingsHost.h"
#include "SettingsStore.h"
#include "SystemConfigManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

namespace {
constexpr int kGlobalTypeSetting = 22;

// A custom price is told from a type name by its first character. The cast is needed because
// std::isdigit is undefined for negative values, which the bytes of Chinese text give where char
// is signed.
bool BeginsWithDigit(const std::string& text) {
  return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0]));
}
}  // namespace

const std::vector<const char*>& CPriceTypeSetDlg::TypeTexts() {
  static const std::vector<const char*> texts = {"最新价", "均价", "今结算", "今收盘", "停板价"};
  return texts;
}

// A custom type on a product row comes with a null instrument and shows "--", as the price format
// belongs to an instrument. With an empty PriceFormat the price is rounded to a whole number, so
// 3520.4 becomes "3520".
std::string CPriceTypeSetDlg::FormatPriceSetting(int type, double price, const InstrumentInfo* instrument) {
  if (type >= 0 && type < static_cast<int>(TypeTexts().size())) return TypeTexts()[static_cast<size_t>(type)];
  if (type != kCustomType) return "未知";
  if (instrument == nullptr) return "--";
  char text[64];
  std::snprintf(text, sizeof(text), instrument->PriceFormat[0] != '\0' ? instrument->PriceFormat : "%.0f", price);
  return text;
}

// Turns a shown text back into its code: "今结算" gives 2, "3520.00" gives 5. Text that matches no
// name and has no leading digit, such as "--" or an empty string, gives 0.
int CPriceTypeSetDlg::ParsePriceType(const std::string& text) {
  for (size_t i = 0; i < TypeTexts().size(); ++i)
    if (text == TypeTexts()[i]) return static_cast<int>(i);
  if (text == CPriceTypeEditDlg::kCustomText) return kCustomType;
  return BeginsWithDigit(text) ? kCustomType : 0;
}

CPriceTypeSetDlg::CPriceTypeSetDlg(SettingsHost& host) : m_host(host), m_registration(this) {}

CPriceTypeSetDlg::~CPriceTypeSetDlg() = default;

void CPriceTypeSetDlg::OnInitDialog() {
  m_editor.SetOwner(GetHandle());
  m_editor.ClearChoices();
  for (const char* text : TypeTexts()) m_editor.AddChoice(text);
  const SystemConfigItem* global = m_host.GetSystemConfig()->GetConfig(kGlobalTypeSetting);
  const int index = global != nullptr && global->value != 0 ? global->value : 0;
  // A value written by hand outside the list selects nothing.
  m_nComboIndex = index >= 0 && index < static_cast<int>(TypeTexts().size()) ? index : -1;
  // Remembers the last accepted choice, to which OnGlobalTypeChange returns when the user refuses.
  m_nGlobalType = m_nComboIndex;
  m_rows.clear();
  m_bHeldArrived = false;
  m_host.ReqHeldInstrumentsToQueue(GetHandle());
}

std::string CPriceTypeSetDlg::GetComboText() const {
  return m_nComboIndex >= 0 ? TypeTexts()[static_cast<size_t>(m_nComboIndex)] : "";
}

void CPriceTypeSetDlg::OnHeldInstruments(std::unique_ptr<ProductInstrumentIndex> index) {
  if (index) FillGrid(*index);
  m_bHeldArrived = true;
  Changed();
}

void CPriceTypeSetDlg::FillGrid(const ProductInstrumentIndex& index) {
  const std::string global = GetComboText();
  RiskTrialViewSettings* trial = m_host.GetRiskTrialView();
  auto setting = [trial](const std::string& key) -> const TryRiskPriceSetting* {
    if (trial == nullptr) return nullptr;
    const TryRiskPriceMap& map = trial->GetPriceSettings();
    const auto found = map.find(key);
    return found != map.end() ? found->second.get() : nullptr;
  };
  for (const auto& [productId, instruments] : index.Products) {
    ProductRow product;
    product.id = productId;
    const TryRiskPriceSetting* own = setting(productId);
    product.text = own != nullptr ? FormatPriceSetting(own->priceType, own->price, nullptr) : global;
    for (const auto& [instrumentId, instrument] : instruments) {
      Row row;
      row.id = instrumentId;
      if (const TryRiskPriceSetting* its = setting(instrumentId)) {
        row.text = FormatPriceSetting(its->priceType, its->price, instrument);
        // The shown text may be rounded, so the exact price is kept beside it for Save.
        if (its->priceType == kCustomType) row.price = its->price;
      } else {
        row.text = global;
      }
      // Inserting at the front reverses the order of the index: ids visited as a1, a2, a3 are
      // listed as a3, a2, a1.
      product.instruments.insert(product.instruments.begin(), row);
    }
    m_rows.push_back(std::move(product));
  }
}

void CPriceTypeSetDlg::OnGridClick(int productRow, int instrumentRow, int column,
                                   const CPriceTypeEditDlg::Rect& cell) {
  if (column != 1) return;
  if (productRow < 0 || productRow >= static_cast<int>(m_rows.size())) return;
  const ProductRow& product = m_rows[static_cast<size_t>(productRow)];
  if (instrumentRow >= static_cast<int>(product.instruments.size())) return;
  const Row& row = instrumentRow >= 0 ? product.instruments[static_cast<size_t>(instrumentRow)] : product;

  // The list is rebuilt at each click because the custom entry is offered for instruments but not
  // for products.
  m_editor.ClearChoices();
  for (const char* text : TypeTexts()) m_editor.AddChoice(text);
  if (instrumentRow >= 0) m_editor.AddChoice(CPriceTypeEditDlg::kCustomText);
  const bool custom = BeginsWithDigit(row.text);
  m_editor.SetCurrentText(custom ? CPriceTypeEditDlg::kCustomText : row.text);
  m_editor.SetValueText(custom ? row.text : std::string());
  if (m_editor.IsCreated())
    m_editor.Refill();
  else
    m_editor.Create();
  m_editor.SetCell(1, productRow, instrumentRow);
  m_editor.MoveTo(cell);
  m_editor.Show();
  if (custom) m_editor.Widen(true);
}

// Unlike FormatPriceSetting this gives a custom price two decimals whatever the instrument, so
// 3520 shows as "3520.00" after an edit.
std::string CPriceTypeSetDlg::CellText(int type, double value) const {
  if (type >= 0 && type < static_cast<int>(TypeTexts().size())) return TypeTexts()[static_cast<size_t>(type)];
  if (type != kCustomType) return "未知";
  char text[64];
  std::snprintf(text, sizeof(text), "%.2f", value);
  return text;
}

void CPriceTypeSetDlg::OnPriceTypeEdited(std::unique_ptr<PriceTypeEdit> edit, int lParam) {
  if (!edit || !edit->cell) return;
  // A custom price of zero or less leaves the row as it was and the editor open. Suppression
  // covers the prompt and the hide and show, and is lifted once the editor is visible again.
  if (edit->priceType == kCustomType && edit->value <= 0) {
    m_editor.SetSuppress(true);
    m_host.GetPrompt()->Information("输入数值需要大于0", "");
    m_editor.Hide();
    m_editor.Show();
    m_editor.SetSuppress(false);
    Changed();
    return;
  }
  const std::string text = CellText(edit->priceType, edit->value);
  // A named type stores 0, so no earlier custom price lingers in the row.
  const double price = edit->priceType == kCustomType ? edit->value : 0.0;
  const PriceTypeCell& cell = *edit->cell;
  if (cell.productRow >= 0 && cell.productRow < static_cast<int>(m_rows.size())) {
    ProductRow& product = m_rows[static_cast<size_t>(cell.productRow)];
    if (cell.instrumentRow == -1) {
      // A product's type replaces those of all its instruments, custom prices included. Any answer
      // but yes leaves the rows alone, yet the editor still closes and an lParam of 1 still saves.
      if (m_host.GetPrompt()->Question("该品种下所有合约的价格类型将被修改，是否确定修改 ?", "") == KelvoPrompt::kYes) {
        product.text = text;
        product.price = price;
        for (Row& row : product.instruments) {
          row.text = text;
          row.price = price;
        }
      }
    } else if (cell.instrumentRow >= 0 && cell.instrumentRow < static_cast<int>(product.instruments.size())) {
      Row& row = product.instruments[static_cast<size_t>(cell.instrumentRow)];
      row.text = text;
      row.price = price;
    }
  }
  m_editor.Hide();
  Changed();
  if (lParam == 1 && !Save()) m_host.GetPrompt()->Information(kSaveFailedText, "");
}

void CPriceTypeSetDlg::OnGlobalTypeChange(int index) {
  // The combo on screen has already moved to the new choice, so a refusal must restore the old
  // index and call Changed to show it.
  if (m_host.GetPrompt()->Question("修改价格类型后将对所有品种、合约生效，确定修改吗？", "") != KelvoPrompt::kYes) {
    m_nComboIndex = m_nGlobalType;
    Changed();
    return;
  }
  m_nComboIndex = index;
  m_nGlobalType = index;
  const std::string text = GetComboText();
  for (ProductRow& product : m_rows) {
    product.text = text;
    product.price = 0.0;
    for (Row& row : product.instruments) {
      row.text = text;
      row.price = 0.0;
    }
  }
  Changed();
}

void CPriceTypeSetDlg::Apply() {
  // An open editor may hold a value the rows lack, so it is committed instead of saving here;
  // OnPriceTypeEdited saves when its message carries 1.
  if (m_editor.IsCreated() && m_editor.IsVisible()) {
    m_editor.Commit();
    return;
  }
  const bool saved = Save();
  m_host.GetPrompt()->Information(saved ? " 设置完成" : kSaveFailedText, "");
}

bool CPriceTypeSetDlg::Save() {
  ConfigTransaction transaction(m_host.GetConfigDB());
  bool stored = transaction.GetBeginResult() == 0;
  // Setting 22 holds 0..4 only.
  const int global = m_nComboIndex >= 0 && m_nComboIndex < static_cast<int>(TypeTexts().size()) ? m_nComboIndex : 0;
  stored = StoreSetting(*m_host.GetSystemConfig(), kGlobalTypeSetting, global) && stored;
  RiskTrialViewSettings* trial = m_host.GetRiskTrialView();
  // Before the held instruments arrived the grid is empty, and rebuilding
  // the map from it would drop every stored choice.
  if (trial != nullptr && m_bHeldArrived) {
    trial->ClearPriceSettings();
    TryRiskPriceMap& map = trial->GetPriceSettings();
    auto enter = [&map](const Row& row, bool instrument) {
      auto setting = std::make_unique<TryRiskPriceSetting>();
      // The type comes from the shown text, and a price is added just for an instrument with a
      // custom one. try_emplace keeps the first entry for an id, so a repeated id does not
      // overwrite it.
      setting->priceType = ParsePriceType(row.text);
      if (instrument && setting->priceType == kCustomType) setting->price = row.price;
      map.try_emplace(row.id, std::move(setting));
    };
    for (const ProductRow& product : m_rows) {
      enter(product, false);
      for (const Row& row : product.instruments) enter(row, true);
    }
    // The call stands left of && so that it runs even after an earlier step failed; one false
    // result is enough to end in Rollback.
    stored = trial->SavePriceSettings() && stored;
  }
  if (stored)
    stored = transaction.Commit() == 0;
  else
    transaction.Rollback();
  return stored;
}

// Take hands the record over as a unique_ptr, so the handler owns it and frees it.
void CPriceTypeSetDlg::OnWndMessage(WndMessage& message) {
  if (message.message == UM_HeldInstruments) OnHeldInstruments(message.record.Take<ProductInstrumentIndex>());
  if (message.message == UM_PriceTypeEdited)
    OnPriceTypeEdited(message.record.Take<PriceTypeEdit>(), static_cast<int>(message.lParam));
}
