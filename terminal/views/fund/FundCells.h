#pragma once
// The cell rules the fund-account pane's rows share: amounts with a
// placeholder near zero, signed values coloured by their sign, and texts
// formatted on the spot.
#include <cstdint>
#include <string>

class CKelvoReportColumn;
class ReportCell;
class ReportRow;

namespace FundCells {

constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kGreen = 0x00C800;

// The slot's cell of the row, made when missing; null for a null slot.
ReportCell* CellOf(ReportRow* row, CKelvoReportColumn* slot);
std::string Amount(double value);
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Within (-band, band): the placeholder and key 0; else the amount and key value.
void SetAmount(ReportCell* cell, double value, const char* placeholder, double band = 0.001);
// The amount and key coloured red above threshold, green below -threshold;
// between them the placeholder, key 0 and textColor.
void SetSigned(ReportCell* cell, double value, double threshold, const char* placeholder, int32_t textColor);
// Only the colour of SetSigned.
void SetColorOnly(ReportCell* cell, double value, double threshold, int32_t textColor);
void SetText(ReportCell* cell, const std::string& text, int32_t color = -1);
void SetTextKey(ReportCell* cell, const std::string& text, double key);

}  // namespace FundCells
