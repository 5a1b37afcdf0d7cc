#pragma once
// The user's prompts as message boxes over a parent window.
#include "KelvoPrompt.h"

class QWidget;

class QtPrompt : public KelvoPrompt {
 public:
  explicit QtPrompt(QWidget* parent = nullptr) : m_pParent(parent) {}
  // No is the default button, so QuestionDefaultNo is this very box.
  int Question(const char* text, const char* caption) override;
  int Information(const char* text, const char* caption) override;
  int Warning(const char* text, const char* caption) override;
  int OkCancel(const char* text, const char* caption) override;
  int Error(const char* text, const char* caption) override;

 private:
  QWidget* m_pParent;
};
