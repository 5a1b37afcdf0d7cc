/*
 * Turns numbers into the text, sort key and colour of report cells. CellOf supplies a cell,
 * creating it on first use, and the setters fill it; they ignore a null cell, so the result of
 * CellOf can be passed on unchecked. The text is for reading and the double key keeps the
 * undivided number beside it.
 */
#include "FundCells.h"

#include <cstdarg>
#include <cstdio>

#include "ReportCell.h"
#include "ReportRow.h"
#include "SystemConfigManager.h"

namespace FundCells {

ReportCell* CellOf(ReportRow* row, CKelvoReportColumn* slot) {
  if (row == nullptr || slot == nullptr) return nullptr;
  ReportCell* cell = row->FindCell(slot);
  // The new cell is handed to the row, so the next call for the same slot finds it.
  if (cell == nullptr) {
    cell = new ReportCell();
    row->SetCell(slot, cell);
  }
  return cell;
}

std::string Amount(double value) {
  std::string text;
  FormatAmount(value, text);
  return text;
}

std::string Format(const char* format, ...) {
  // Longer results are cut to 127 characters plus the terminator.
  char buffer[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

void SetAmount(ReportCell* cell, double value, const char* placeholder, double band) {
  if (cell == nullptr) return;
  if (value > -band && value < band) {
    cell->SetText(placeholder);
    cell->SetDoubleKey(0);
  } else {
    cell->SetText(Amount(value));
    cell->SetDoubleKey(value);
  }
}

void SetSigned(ReportCell* cell, double value, double threshold, const char* placeholder, int32_t textColor) {
  if (cell == nullptr) return;
  // A value exactly at the threshold still gets the placeholder: with 0.5, both 0.5 and -0.5 do,
  // and 0.6 turns red.
  if (value - threshold > 0 || value + threshold < 0) {
    cell->SetText(Amount(value));
    cell->SetDoubleKey(value);
    cell->SetForeColor(value > 0 ? kRed : kGreen);
  } else {
    cell->SetText(placeholder);
    cell->SetDoubleKey(0);
    cell->SetForeColor(textColor);
  }
}

void SetColorOnly(ReportCell* cell, double value, double threshold, int32_t textColor) {
  if (cell == nullptr) return;
  if (value - threshold > 0)
    cell->SetForeColor(kRed);
  else if (value + threshold < 0)
    cell->SetForeColor(kGreen);
  else
    cell->SetForeColor(textColor);
}

void SetText(ReportCell* cell, const std::string& text, int32_t color) {
  if (cell == nullptr) return;
  cell->SetText(text);
  // -1 means the cell keeps the colour it has.
  if (color != -1) cell->SetForeColor(color);
}

void SetTextKey(ReportCell* cell, const std::string& text, double key) {
  if (cell == nullptr) return;
  cell->SetText(text);
  cell->SetDoubleKey(key);
}

}  // namespace FundCells
