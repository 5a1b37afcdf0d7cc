#pragma once
// Message boxes that any thread may ask for: off the user-interface thread the
// question waits while that thread shows it (the update engine asks from its
// worker). Cancel answers every question still waiting and every later one
// at once, so the user-interface thread may then wait for such a thread.
#include <QObject>
#include <condition_variable>
#include <mutex>

#include "KelvoPrompt.h"
#include "QtPrompt.h"

class ThreadSafePrompt : public QObject, public KelvoPrompt {
 public:
  // Lives on the thread that creates it, the user-interface thread.
  explicit ThreadSafePrompt(QWidget* parent = nullptr) : m_prompt(parent) {}
  int Question(const char* text, const char* caption) override;
  int Information(const char* text, const char* caption) override;
  int Warning(const char* text, const char* caption) override;
  // Answered without a box: kNo for a question, kOk otherwise.
  void Cancel();

 private:
  enum Kind { kAsk, kInform, kWarn };
  int Ask(Kind kind, const char* text, const char* caption);
  int Show(Kind kind, const std::string& text, const std::string& caption);

  QtPrompt m_prompt;
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_cancelled = false;
};
