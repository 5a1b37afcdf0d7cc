#pragma once
// The font picker of the dialogs (screen fonts). False when the user
// cancelled; font is then unchanged.
#include <cstddef>
#include <vector>

#include "LogFont.h"

class KelvoFontPicker {
 public:
  virtual ~KelvoFontPicker() = default;
  // Starts from font and replaces it with the choice.
  virtual bool PickFont(LogFont& font) = 0;
};

// Hands out scripted fonts in order (a cancel once the script is used up) and
// keeps the fonts it was started from.
class ScriptedFontPicker : public KelvoFontPicker {
 public:
  void AddFont(const LogFont& font) { m_answers.push_back({true, font}); }
  void AddCancel() { m_answers.push_back({false, LogFont()}); }
  bool PickFont(LogFont& font) override {
    m_started.push_back(font);
    if (m_next >= m_answers.size()) return false;
    const Answer& answer = m_answers[m_next++];
    if (answer.chosen) font = answer.font;
    return answer.chosen;
  }
  const std::vector<LogFont>& GetStartedFrom() const { return m_started; }

 private:
  struct Answer {
    bool chosen;
    LogFont font;
  };
  std::vector<Answer> m_answers;
  size_t m_next = 0;
  std::vector<LogFont> m_started;
};
