#include "ThreadSafePrompt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <thread>

namespace {

TEST(ThreadSafePrompt, CancelAnswersAWorkersWaitingQuestionWithoutABox) {
  ThreadSafePrompt prompt;
  int answer = 0;
  std::thread worker([&] { answer = prompt.Question("下载完成, 是否安装更新程序?", "提示"); });
  // The window thread does not serve the question: it stops the worker instead.
  prompt.Cancel();
  worker.join();
  EXPECT_EQ(answer, KelvoPrompt::kNo);
  QApplication::processEvents();  // the queued question, cancelled, shows nothing
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  std::thread later([&] { answer = prompt.Information("升级失败", "提示"); });
  later.join();
  EXPECT_EQ(answer, KelvoPrompt::kOk);
}

}  // namespace
