// The operation-account pane's batch proxy orders (批量第三方报单): a
// workbook or a comma-separated file of one order per line is read, each line
// checked, the rejected ones listed in dialog 237, and the others sent as
// order inserts through the risk-server session.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "CBatchOrderErrorDlg.h"
#include "CVirtualAccountView.h"
#include "CommonHelpers.h"
#include "CsvLines.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "KVMonitorRecords.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "Kelvo_String.h"
#include "MonitorApi.h"
#include "OsFiles.h"
#include "VirtualAccountManager.h"
#include "Workbook.h"

namespace {

// Every order line must hold this many fields, so exactly nine commas, and a workbook row is read
// this many cells wide.
constexpr int kBatchOrderFields = 10;

// The column order of the imported file, counted from 0. The values index BatchOrderFields, so
// moving one changes which column is read. Workbook columns count from 1, so cell column 1 becomes
// ColInstrument.
enum BatchOrderColumn {
  ColInstrument, ColSide, ColOffset, ColVolume, ColPrice, ColHedge, ColFeeTakesMoney, ColFee, ColPremium, ColAccount
};

// The lower-case extension of a path's file name ("" without one).
std::string ExtensionOf(const std::string& path) {
  // A dot in front of the last separator belongs to a folder: "a.b/orders" has no extension, while
  // "a.b/orders.CSV" gives "csv".
  const ptrdiff_t separator = OsLayer::LastSeparator(path.c_str(), path.size());
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || static_cast<ptrdiff_t>(dot) < separator) return "";
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// A line's ten fields, each without full-width spaces and trimmed of blanks
// and tabs; columns 6, 7 and 9 end at a carriage return.
struct BatchOrderFields {
  std::string field[kBatchOrderFields];

  explicit BatchOrderFields(const std::string& line) {
    size_t start = 0;
    for (int column = 0; column < kBatchOrderFields; ++column) {
      // The last column looks for no comma and takes the rest of the line. Splitting ends where no
      // comma is found, so the missing fields of a short line stay empty; ValidateBatchOrderLines
      // counts the commas before it splits.
      const size_t comma = column + 1 < kBatchOrderFields ? line.find(',', start) : std::string::npos;
      Kelvo_String text(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start).c_str());
      TrimFullWidthSpaces(text);
      field[column] = text.c_str();
      if (column == ColHedge || column == ColFeeTakesMoney || column == ColPremium) {
        const size_t cr = field[column].find('\r');
        if (cr != std::string::npos) field[column].erase(cr);
      }
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  const std::string& operator[](int column) const { return field[column]; }
  const char* c(int column) const { return field[column].c_str(); }
};

// Tests the half-open range from..to. An empty range passes, which lets IsDecimal take ".5" and
// "5.", so callers must rule out empty text themselves.
bool IsDigits(const std::string& text, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

// Digits with an optional fraction (".5" and "5." too); a sign when allowed.
bool IsDecimal(const std::string& text, bool signAllowed) {
  // Length is measured behind the sign, so "-", "." and "-." fail while "-.5" passes: start 1,
  // point 1, end 3, two characters left. A second point fails as a non-digit of the fraction.
  size_t start = signAllowed && !text.empty() && text[0] == '-' ? 1 : 0;
  const size_t point = text.find('.', start);
  const size_t end = text.size();
  if (point == std::string::npos) return end > start && IsDigits(text, start, end);
  return end - start > 1 && IsDigits(text, start, point) && IsDigits(text, point + 1, end);
}

// Digits, optionally followed by a point and zeros ("10", "10.00").
bool IsWholeNumber(const std::string& text) {
  // A digit is needed before the point: "10." passes, ".0" and "10.5" do not. For text that
  // passes, atoi may stop at the point without losing anything.
  const size_t point = text.find('.');
  if (point == std::string::npos) return !text.empty() && IsDigits(text, 0, text.size());
  if (point == 0) return false;
  for (size_t i = point + 1; i < text.size(); ++i)
    if (text[i] != '0') return false;
  return IsDigits(text, 0, point);
}

// The product classes whose price may lie below 1 in ValidateBatchOrderLines.
bool IsOptionClass(char productClass) { return productClass == '2' || productClass == '6'; }

// Packs the local date into one number, yyyymmdd. tm_year counts from 1900 and tm_mon from 0,
// hence the two corrections.
int32_t LocalToday() {
  struct tm now;
  OsLayer::LocalTime(std::time(nullptr), &now);
  return (now.tm_year + 1900) * 10000 + (now.tm_mon + 1) * 100 + now.tm_mday;
}

}  // namespace

// Starts each import from empty lists; ReadBatchOrderFile then drives the rest, through the checks
// to either sending at once or waiting on the error dialog.
void CVirtualAccountView::OnBatchThirdOrder() {
  LogUi("VirVew Batch 3rdOrd");
  if (!m_ctx.comReady) {
    ShowBox(kComFailedText);
    return;
  }
  m_batchOrderLines.clear();
  m_batchOrderErrors.clear();
  // The list of an earlier import goes: its 继续报单 would send this one's lines.
  if (m_pBatchErrorDlg != nullptr) m_pBatchErrorDlg->OnCancel();
  ReadBatchOrderFile();
}

// Fills m_batchOrderLines without the heading and passes it on to the checks. False means the pick
// was cancelled, the file could not be used or a line had the wrong number of fields. True says
// only that ShowBatchOrderErrors was reached, not that orders were sent.
bool CVirtualAccountView::ReadBatchOrderFile() {
  std::string path;
  if (m_pFilePicker == nullptr || !m_pFilePicker->PickOpenFile("", kBatchOrderFilter, path)) return false;
  Log(3, "[VirVew] batch 3rd ord file[%s]", path.c_str());
  const std::string extension = ExtensionOf(path);
  if (extension == "csv") {
    std::vector<std::string> lines;
    if (!CsvLines::Read(path, lines)) {
      Log(1, "<Error> batch 3rd ord file cannot be read [%s]", path.c_str());
      ShowBox(kOpenFileFailedText);
      return false;
    }
    // The first line is taken as the heading. The test keeps begin() + 1 from running past the end
    // when the file gave no lines.
    if (!lines.empty()) m_batchOrderLines.assign(lines.begin() + 1, lines.end());
  } else if (extension == "xlsx" || extension == "xls") {
    std::string error;
    std::unique_ptr<Workbook> book = Workbook::Open(path, error);
    if (book == nullptr) {
      Log(1, "<Error> batch 3rd ord workbook [%s] %s", path.c_str(), error.c_str());
      if (m_pPrompt != nullptr) m_pPrompt->Error(kExcelFailedText, kExcelFailedTitle);
      return false;
    }
    const Worksheet& sheet = book->ActiveSheet();
    for (int row = 2; row <= sheet.LastRow(); ++row) {
      std::string line;
      for (int column = 1; column <= kBatchOrderFields; ++column) {
        // Blanks and tabs go from anywhere in the cell, not just its ends. A comma inside a cell
        // stays and counts as a separator, so the line then has too many fields.
        for (char c : sheet.CellText(row, column))
          if (c != ' ' && c != '\t') line += c;
        line += ',';
      }
      // Ten cells gave ten commas; without the last one the line has the nine that the check
      // expects, even for a blank row.
      line.pop_back();
      m_batchOrderLines.push_back(std::move(line));
    }
  } else {
    Log(1, "<Error> batch 3rd ord file of an unknown kind [%s]", path.c_str());
    ShowBox(kOpenFileFailedText);
    return false;
  }
  if (!ValidateBatchOrderLines()) return false;
  ShowBatchOrderErrors();
  return true;
}

// Failures come in two grades. A wrong field count stops the whole import with a box, as the
// fields can no longer be told apart. Wrong content is gathered into one entry per line and the
// method still returns true. Lines are numbered from 1 over m_batchOrderLines, and
// OnContinueBatchOrder relies on the same numbering.
bool CVirtualAccountView::ValidateBatchOrderLines() {
  m_batchOrderErrors.clear();
  int n = 0;
  for (const std::string& line : m_batchOrderLines) {
    ++n;
    const long commas = std::count(line.begin(), line.end(), ',');
    if (commas != kBatchOrderFields - 1) {
      char text[1024];
      std::snprintf(text, sizeof text, commas < kBatchOrderFields - 1 ? kTooFewFieldsText : kTooManyFieldsText, n,
                    line.c_str());
      ShowBox(text);
      return false;
    }
    const BatchOrderFields f(line);
    std::string problems;
    const InstrumentInfo* instrument =
        m_ctx.instruments != nullptr ? m_ctx.instruments->FindInstrument(f.c(ColInstrument)) : nullptr;
    // An unknown instrument or an unsupported class ends the checks of the line, so its entry
    // names that one problem. In the last branch the texts add up, and one entry can list several.
    if (instrument == nullptr || instrument->ProductClass == '9') {
      Log(1, "<error> wrong ins [%s]", f.c(ColInstrument));
      problems = "合约非法,";
    } else if (instrument->ProductClass == '3') {
      problems = "组合合约暂不支持补单,";
    } else if (instrument->ProductClass == '7') {
      problems = "TAS合约暂不支持补单,";
    } else {
      if (instrument->IsTrading == 0) problems += "合约不可交易,";
      if (f[ColSide] != "买" && f[ColSide] != "卖") {
        Log(1, "<error> wrong dir [%s]", f.c(ColSide));
        problems += "买卖填写错误,";
      }
      if (f[ColOffset] != "开仓" && f[ColOffset] != "平仓" && f[ColOffset] != "平今") {
        Log(1, "<error> wrong offset [%s]", f.c(ColOffset));
        problems += "开平填写错误,";
      }
      // The shape alone would let "0" through, hence the test of the value; "10.00" passes both
      // and counts as 10.
      if (!IsWholeNumber(f[ColVolume]) || std::atoi(f.c(ColVolume)) <= 0) {
        Log(1, "<error> wrong vol [%s]", f.c(ColVolume));
        problems += "数量填写错误,";
      }
      // atoi drops the fraction: "0.5" reads as 0 and is refused unless the instrument is of an
      // option class, while "12.5" reads as 12 and passes for any class. "0" fails for all of
      // them, since its value is not above 0.
      const bool priceShaped = IsDecimal(f[ColPrice], false) && std::strtod(f.c(ColPrice), nullptr) > 0;
      if (!priceShaped || (std::atoi(f.c(ColPrice)) < 1 && !IsOptionClass(instrument->ProductClass))) {
        Log(1, "<error> wrong price [%s]", f.c(ColPrice));
        problems += "价格填写错误,";
      }
      if (f[ColHedge] != "投机" && f[ColHedge] != "套保") {
        Log(1, "<error> wrong hedgefalg [%s]", f.c(ColHedge));
        problems += "投保填写错误,";
      }
      if (f[ColFeeTakesMoney] != "是" && f[ColFeeTakesMoney] != "否") {
        Log(1, "<error> wrong comm [%s]", f.c(ColFeeTakesMoney));
        problems += "手续费占用填写错误";
      }
      // A fee may be filled in only where it takes up money; 是 with an empty fee is accepted. An
      // empty flag beside a fee gets this text on top of the one above.
      if ((f[ColFeeTakesMoney] == "否" || f[ColFeeTakesMoney].empty()) && !f[ColFee].empty()) {
        Log(1, "<error> wrong comm2 [%s]", f.c(ColFee));
        problems += "手续费不占用,手续费输入无需填写,";
      }
      // A minus sign is allowed here, but OnContinueBatchOrder does not copy a negative fee into
      // the order.
      if (f[ColFeeTakesMoney] == "是" && !f[ColFee].empty() && !IsDecimal(f[ColFee], true)) {
        Log(1, "<error> wrong fee [%s]", f.c(ColFee));
        problems += "手续费填写错误,";
      }
      // Unlike the fee flag, this one may be empty, and is then sent like 否.
      if (f[ColPremium] != "是" && f[ColPremium] != "否" && !f[ColPremium].empty()) {
        Log(1, "<error> wrong preium [%s]", f.c(ColPremium));
        problems += "权利金填写错误,";
      }
      if (m_ctx.accounts == nullptr || m_ctx.accounts->GetVirtualAccount(f.c(ColAccount)) == nullptr) {
        Log(1, "<error> wrong acc [%s]", f.c(ColAccount));
        problems += "操作账户输入有误";
      }
    }
    if (!problems.empty()) m_batchOrderErrors.push_back(std::make_unique<BatchOrderError>(BatchOrderError{n, problems}));
  }
  return true;
}

// Without rejected lines the orders go out at once, through the handler that 继续报单 also uses.
// Otherwise sending waits for the user's choice in the dialog, which is created on first need and
// kept for later imports.
void CVirtualAccountView::ShowBatchOrderErrors() {
  if (m_batchOrderErrors.empty()) {
    OnContinueBatchOrder(0, 0);
    return;
  }
  if (m_pBatchErrorDlg == nullptr) {
    m_pBatchErrorDlg = std::make_unique<CBatchOrderErrorDlg>(m_ctx.frame);
    m_pBatchErrorDlg->OnInitDialog();
  }
  m_pBatchErrorDlg->Show();
  if (m_showBatchErrorDlg) m_showBatchErrorDlg(*m_pBatchErrorDlg);
  m_pBatchErrorDlg->ShowErrors(m_batchOrderErrors);
}

intptr_t CVirtualAccountView::OnContinueBatchOrder(intptr_t /*wParam*/, intptr_t /*lParam*/) {
  Log(3, "<App>ChooseUser3Order<CLICK> Click ChooseUser3Order");
  char orderRef[16];
  // One OrderRef serves the whole batch, built from the day's number; m_ctx.today, when set, takes
  // the place of the local clock.
  std::snprintf(orderRef, sizeof orderRef, "%d", m_ctx.today ? m_ctx.today() : LocalToday());
  int sent = 0;
  int failed = 0;
  int n = 0;
  for (const std::string& line : m_batchOrderLines) {
    ++n;
    bool rejected = false;
    for (const auto& error : m_batchOrderErrors) rejected = rejected || error->m_nLine == n;
    if (rejected) continue;
    const BatchOrderFields f(line);
    const InstrumentInfo* instrument =
        m_ctx.instruments != nullptr ? m_ctx.instruments->FindInstrument(f.c(ColInstrument)) : nullptr;
    // The instrument is looked up afresh, as its state may have changed while the error dialog
    // stood open. A line dropped here enters neither count.
    if (instrument == nullptr || instrument->IsTrading == 0) continue;
    InputOrderField order;
    // Only element 0 of the two flag strings is set below, so the zeroing is what ends them;
    // fields not named below stay 0.
    std::memset(&order, 0, sizeof order);
    CopyText(order.InvestorID, f.c(ColAccount));
    CopyText(order.InstrumentID, f.c(ColInstrument));
    CopyText(order.OrderRef, orderRef);
    order.OrderPriceType = '2';
    order.Direction = f[ColSide] == "买" ? '0' : '1';
    // SHFE and INE tell closing today's position from closing an older one, so 平今 sends '3' and 平仓
    // '4' there. Elsewhere both send '1'.
    const bool shfeOrIne = std::strcmp(instrument->ExchangeID, "SHFE") == 0 || std::strcmp(instrument->ExchangeID, "INE") == 0;
    if (f[ColOffset] == "开仓")
      order.CombOffsetFlag[0] = '0';
    else if (shfeOrIne)
      order.CombOffsetFlag[0] = f[ColOffset] == "平今" ? '3' : '4';
    else
      order.CombOffsetFlag[0] = '1';
    order.CombHedgeFlag[0] = f[ColHedge] == "套保" ? '3' : '1';
    order.LimitPrice = std::strtod(f.c(ColPrice), nullptr);
    order.VolumeTotalOriginal = std::atoi(f.c(ColVolume));
    order.TimeCondition = '3';
    order.VolumeCondition = '1';
    order.MinVolume = 1;
    order.ContingentCondition = '1';
    order.StopPrice = 0;
    order.ForceCloseReason = '0';
    const bool feeTakesMoney = f[ColFeeTakesMoney] == "是";
    const bool premium = f[ColPremium] == "是";
    // Two answers share one number, the fee adding 1 and the premium 2: 是 for both gives 3, for
    // neither 0.
    order.IsAutoSuspend = (feeTakesMoney ? 1 : 0) + (premium ? 2 : 0);
    CopyText(order.BusinessUnit, "Kelvo");
    order.UserForceClose = 5;
    if (feeTakesMoney && std::strtod(f.c(ColFee), nullptr) >= 0) CopyText(order.FeeText, f.c(ColFee));
    // Without a session the order counts as failed. Only the call's return value is judged;
    // nothing here waits for a reply to the order.
    const int result =
        m_ctx.monitorApi != nullptr ? m_ctx.monitorApi->ReqOrderInsert(&order, m_ctx.monitorApi->GetRequestID()) : -1;
    ++(result == 0 ? sent : failed);
  }
  // Sent once: a stale 继续报单 finds nothing left.
  m_batchOrderLines.clear();
  // Both lists go together, since the entries' line numbers mean nothing without the lines.
  m_batchOrderErrors.clear();
  if (failed == 0) {
    ShowBox(kOrdersSentText);
  } else {
    char text[128];
    std::snprintf(text, sizeof text, kOrdersPartlySentText, sent, failed);
    ShowBox(text);
  }
  return 0;
}
