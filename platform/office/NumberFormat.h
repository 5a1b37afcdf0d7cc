#pragma once
// The displayed text of a number cell under its number format: the built-in
// formats 1 "0", 2 "0.00", 3 "#,##0", 4 "#,##0.00", 9 "0%", 10 "0.00%" and
// custom codes of those shapes; every other format shows the value as %.15g.
#include <string>

struct NumberFormat {
  bool shaped = false;    // one of the shapes above; false: %.15g
  bool thousands = false;
  bool percent = false;
  int decimals = 0;

  static NumberFormat BuiltIn(int id);
  // A custom format code ("0.000", "#,##0.0", "0.0%").
  static NumberFormat FromCode(const std::string& code);
  std::string Render(double value) const;
};
