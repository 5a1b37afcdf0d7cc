#pragma once
// Message boxes that any thread may ask for: off the user-interface thread the
// question waits while that thread shows it (the update engine asks from its
// worker).
#include <QObject>

#include "KelvoPrompt.h"
#include "QtPrompt.h"

class ThreadSafePrompt : public QObject, public KelvoPrompt {
 public:
  // Lives on the thread that creates it, the user-interface thread.
  explicit ThreadSafePrompt(QWidget* parent = nullptr) : m_prompt(parent) {}
  int Question(const char* text, const char* caption) override;
  int Information(const char* text, const char* caption) override;
  int Warning(const char* text, const char* caption) override;

 private:
  template <typename Call>
  int OnUiThread(Call call);
  QtPrompt m_prompt;
};
