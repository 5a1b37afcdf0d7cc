#include "ThreadSafePrompt.h"

#include <QMetaObject>
#include <QThread>

template <typename Call>
int ThreadSafePrompt::OnUiThread(Call call) {
  if (QThread::currentThread() == thread()) return call();
  int answer = kCancel;
  QMetaObject::invokeMethod(this, [&] { answer = call(); }, Qt::BlockingQueuedConnection);
  return answer;
}

int ThreadSafePrompt::Question(const char* text, const char* caption) {
  return OnUiThread([&] { return m_prompt.Question(text, caption); });
}

int ThreadSafePrompt::Information(const char* text, const char* caption) {
  return OnUiThread([&] { return m_prompt.Information(text, caption); });
}

int ThreadSafePrompt::Warning(const char* text, const char* caption) {
  return OnUiThread([&] { return m_prompt.Warning(text, caption); });
}
