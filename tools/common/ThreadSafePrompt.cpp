/*
 * Calls on the object's own thread show the box directly; calls from another thread are queued to
 * it and wait on a condition variable. One mutex guards the cancelled flag and each answer, and
 * Cancel wakes all waiters, which then return the preset answer.
 */
#include "ThreadSafePrompt.h"

#include <QMetaObject>
#include <QThread>
#include <memory>
#include <string>

int ThreadSafePrompt::Show(Kind kind, const std::string& text, const std::string& caption) {
  switch (kind) {
    case kAsk:
      return m_prompt.Question(text.c_str(), caption.c_str());
    case kInform:
      return m_prompt.Information(text.c_str(), caption.c_str());
    default:
      return m_prompt.Warning(text.c_str(), caption.c_str());
  }
}

int ThreadSafePrompt::Ask(Kind kind, const char* text, const char* caption) {
  const int cancelled = kind == kAsk ? kNo : kOk;
  // The texts are copied because a cancelled caller may return, and free its strings, while the
  // queued call is still pending. The answer is shared for the same reason.
  const std::string body = text != nullptr ? text : "";
  const std::string title = caption != nullptr ? caption : "";
  if (QThread::currentThread() == thread()) return Show(kind, body, title);
  struct Answer {
    bool done = false;
    int value = 0;
  };
  auto answer = std::make_shared<Answer>();
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_cancelled) return cancelled;
  }
  QMetaObject::invokeMethod(
      this,
      [this, answer, kind, body, title] {
        {
          std::lock_guard<std::mutex> lock(m_lock);
          if (m_cancelled) return;
        }
        // The box runs without the lock, so Cancel can get in and release the waiting thread while
        // it is still open.
        const int value = Show(kind, body, title);
        std::lock_guard<std::mutex> lock(m_lock);
        answer->value = value;
        answer->done = true;
        m_changed.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock<std::mutex> lock(m_lock);
  m_changed.wait(lock, [&] { return answer->done || m_cancelled; });
  // A given answer wins over a cancellation that arrives at the same time.
  return answer->done ? answer->value : cancelled;
}

void ThreadSafePrompt::Cancel() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_cancelled = true;
  m_changed.notify_all();
}

int ThreadSafePrompt::Question(const char* text, const char* caption) { return Ask(kAsk, text, caption); }
int ThreadSafePrompt::Information(const char* text, const char* caption) { return Ask(kInform, text, caption); }
int ThreadSafePrompt::Warning(const char* text, const char* caption) { return Ask(kWarn, text, caption); }
