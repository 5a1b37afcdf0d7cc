/*
 * Turns the engine's reports into messages posted to one window.
 */
#include "UpdateNotifySink.h"

#include "PostWndMessage.h"

namespace {
// Same value as WM_CLOSE, a request the window handles itself.
constexpr uint32_t kWmClose = 0x0010;
}

void WndUpdateNotifySink::Post(uint32_t message, intptr_t wParam) { PostWndMessage(m_wnd, message, wParam, 0); }

void WndUpdateNotifySink::HandOver() { PostWndMessage(m_wnd, kWmClose, 0, 0); }
