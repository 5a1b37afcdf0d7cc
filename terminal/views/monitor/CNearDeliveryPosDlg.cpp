/*
 * Finds positions close to expiry that do not fill whole delivery units and lists them in a grid
 * of fixed columns. Create builds the grid once; FillPositions then empties and refills it at each
 * opening, and LayoutButtons and CentreAndShow settle the strip and visibility. The dialog draws
 * nothing itself: it keeps plain state and calls Changed after each change, so that whoever set
 * the handler can read the state again.
 */
#include "CNearDeliveryPosDlg.h"

#include <cstdio>
#include <unordered_map>

#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "InstrumentInfo.h"
#include "Kelvo_Log.h"
#include "Kelvo_String.h"
#include "PositionInfo.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "StoreSystemSetting.h"
#include "SystemConfigItem.h"
#include "SystemConfigManager.h"
#include "TradingCalendar.h"

namespace {

std::string Printed(int value) {
  // The longest int, -2147483648, takes 11 characters and the terminator, so 16 is enough.
  char text[16];
  std::snprintf(text, sizeof(text), "%d", value);
  return text;
}

}  // namespace

CNearDeliveryPosDlg::CNearDeliveryPosDlg(const Services& services) : m_services(services) {}

void CNearDeliveryPosDlg::Create() {
  // A second call does nothing, which keeps the fixed columns from being added twice.
  if (m_bCreated) return;
  m_bCreated = true;
  OnInitDialog();
}

int CNearDeliveryPosDlg::StripHeight() const {
  const SystemConfigItem* setting =
      m_services.systemConfig != nullptr ? m_services.systemConfig->GetConfig(kPromptSetting) : nullptr;
  // A missing setting counts as prompting allowed, so the strip shows unless the stored value is 0
  // or the user opened the dialog.
  if ((setting != nullptr && setting->value == 0) || m_bOpenedOnRequest) return 0;
  return kStripHeight;
}

void CNearDeliveryPosDlg::OnInitDialog() {
  m_nStrip = StripHeight();
  ApplyFixedGridSettings(m_grid, kGridId);
  CKelvoReportPaintManager* paint = m_grid.GetPaintManager();
  paint->SetGridStyle(false, 0);
  m_headerFont = LogFont();
  m_headerFont.SetFaceName("Arial");
  // 96 * 11.5 / 72 is 15.33, which the cast cuts to 15.
  m_headerFont.height = static_cast<int32_t>(kPixelsPerInch * 11.5 / 72);
  m_headerFont.weight = 400;
  paint->SetCaptionFont(m_headerFont);
  LogFont text;
  text.SetFaceName("Arial");
  text.height = -14;
  text.weight = 400;
  paint->SetTextFont(text);
  // The padding depends on the text height, so this line must follow the choice of the text font.
  paint->SetRowHeight(paint->GetDefaultRowHeight() + PublicData::GetRowHeightPadding(text.height));
  AddFixedColumns(m_grid, kColumns);
  m_grid.Populate();
  m_bCheckBoxVisible = m_nStrip == kStripHeight;
  Changed();
}

// Returns the number of rows added, not of positions: one position can give a speculation row and
// a hedge row.
int CNearDeliveryPosDlg::FillPositions() {
  m_grid.GetRecords()->RemoveAll();
  int added = 0;
  const int tradingDay = m_services.publicData != nullptr ? m_services.publicData->TradingDay : 0;
  // Static, so that both branches below are existing maps and the reference binds without copying
  // either.
  static const std::map<std::string, int32_t> kNoUnits;
  const std::map<std::string, int32_t>& units = m_services.deliveryUnits ? m_services.deliveryUnits() : kNoUnits;
  std::unordered_map<int, int> daysTo;
  if (m_services.fundAccounts != nullptr) {
    for (const auto& entry : m_services.fundAccounts->GetAccounts()) {
      const RealAccount& account = *entry.second;
      for (const auto& held : account.GetPositions()) {
        const PositionInfo& position = *held.second;
        const InstrumentInfo* instrument = position.Instrument;
        if (instrument == nullptr) {
          if (m_services.log != nullptr) m_services.log->Trace(1, kNoInstrumentLog, position.InstrumentID);
          continue;
        }
        // Many positions share an expiry: each date is counted once a fill.
        auto counted = daysTo.find(instrument->ExpireDate);
        if (counted == daysTo.end()) {
          // Without a calendar the count is 0, which passes the limit below, so the position is
          // still checked.
          const int count = m_services.calendar != nullptr
                                ? m_services.calendar->CountTradingDaysAfter(tradingDay, instrument->ExpireDate)
                                : 0;
          counted = daysTo.emplace(instrument->ExpireDate, count).first;
        }
        const int days = counted->second;
        // The limit is inclusive: 30 days stay in, 31 are left out.
        if (days > kMaxTradingDays) continue;
        const auto unit = units.find(instrument->ProductID);
        // A unit of 0 or less is skipped here, before it could become the divisor of the
        // remainders below.
        if (unit == units.end() || unit->second <= 0) continue;
        // With a unit of 10, a speculation volume of 25 leaves 5 and gives a row; a hedge volume
        // of 20 or 0 leaves nothing and gives none.
        if (position.SpecVolume % unit->second != 0) {
          AddRow(account, position, false, days, unit->second);
          ++added;
        }
        if (position.HedgeVolume % unit->second != 0) {
          AddRow(account, position, true, days, unit->second);
          ++added;
        }
      }
    }
  }
  m_grid.Populate();
  Changed();
  return added;
}

// Items are added in the order of the item indexes in kColumns, so the two must change together.
// The position must have its instrument, which FillPositions checks before calling.
void CNearDeliveryPosDlg::AddRow(const RealAccount& account, const PositionInfo& position, bool hedge, int days,
                                 int unit) {
  auto* record = new CKelvoReportRecord();
  record->AddItem(new CKelvoReportRecordItem(account.accountId.c_str()));
  record->AddItem(new CKelvoReportRecordItem(position.InstrumentID));
  record->AddItem(new CKelvoReportRecordItem(hedge ? "套保" : "投机"));
  Kelvo_String exchange;
  PublicData::GetExchangeName(position.Instrument->ExchangeID, exchange);
  record->AddItem(new CKelvoReportRecordItem(exchange.c_str()));
  const bool buy = position.Direction == '0';
  CKelvoReportRecordItem* direction = record->AddItem(new CKelvoReportRecordItem(buy ? "买" : "卖"));
  direction->SetTextColor(buy ? kBuyColor : kSellColor);
  direction->SetAlignment(buy ? kBuyAlignment : kSellAlignment);
  record->AddItem(new CKelvoReportRecordItem(Printed(hedge ? position.HedgeVolume : position.SpecVolume).c_str()));
  record->AddItem(new CKelvoReportRecordItem(Printed(days).c_str()));
  record->AddItem(new CKelvoReportRecordItem(Printed(unit).c_str()));
  for (int i = 0; i < record->GetItemCount(); ++i) {
    CKelvoReportRecordItem* item = record->GetItem(i);
    // Item 4 is the direction, which keeps its buy or sell colour; the rest are set to black.
    if (i != 4) item->SetTextColor(0);
    item->SetBackgroundColor(0xFFFFFF);
  }
  m_grid.AddRecord(record);
}

void CNearDeliveryPosDlg::CentreAndShow() {
  m_bCentred = true;
  m_bVisible = true;
  Changed();
}

void CNearDeliveryPosDlg::LayoutButtons() {
  // Worked out anew because the setting and the way of opening may have changed since the dialog
  // was made.
  m_nStrip = StripHeight();
  m_bCheckBoxVisible = m_nStrip != 0;
  Changed();
}

void CNearDeliveryPosDlg::OnCheckBoxClicked() {
  // Ticked means "do not prompt": the setting stores 0; unticked stores 1.
  m_bCheckBoxTicked = !m_bCheckBoxTicked;
  if (m_services.systemConfig != nullptr)
    StoreSystemSetting(*m_services.systemConfig, kPromptSetting, m_bCheckBoxTicked ? 0 : 1);
  Changed();
}

void CNearDeliveryPosDlg::OnCancel() {
  // Hiding keeps the grid and the tick as they are; the rows are replaced by the next
  // FillPositions.
  m_bVisible = false;
  Changed();
}

void CNearDeliveryPosDlg::Changed() {
  // No handler may be set yet, for instance while Create runs.
  if (m_changed) m_changed();
}
