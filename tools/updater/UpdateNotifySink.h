#pragma once
// Where the update engine reports its progress: the updater's dialog, through
// posted window messages. The numbers are the dialog's.
#include <cstdint>

#include "WndHandle.h"

constexpr uint32_t UM_UpdateConnecting = 1125;
constexpr uint32_t UM_UpdateCheckResult = 1126;
constexpr uint32_t UM_UpdateListReady = 1128;
constexpr uint32_t UM_InstallStarted = 1129;
constexpr uint32_t UM_UpdateFailed = 1130;
constexpr uint32_t UM_UpdateSucceeded = 1131;
constexpr uint32_t UM_UpdateStarted = 1133;
constexpr uint32_t UM_UpdateIdle = 1134;
constexpr uint32_t UM_DownloadStarted = 2024;
constexpr uint32_t UM_DownloadProgress = 2025;
constexpr uint32_t UM_DownloadFinished = 2026;

class UpdateNotifySink {
 public:
  virtual ~UpdateNotifySink() = default;
  // Posted: never waits for the dialog.
  virtual void Post(uint32_t message, intptr_t wParam) = 0;
  // A new updater has started and takes over: the dialog closes.
  virtual void HandOver() = 0;
};

// Posts to a window of the window registry; the hand-over closes it.
class WndUpdateNotifySink : public UpdateNotifySink {
 public:
  explicit WndUpdateNotifySink(WndHandle wnd) : m_wnd(wnd) {}
  void Post(uint32_t message, intptr_t wParam) override;
  void HandOver() override;

 private:
  WndHandle m_wnd;
};
