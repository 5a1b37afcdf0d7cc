#pragma once
// What the settings pages call on the exception-message view.
// User-interface thread only.
class MessageViewSettings {
 public:
  virtual ~MessageViewSettings() = default;
  // Reads table riskmessage again.
  virtual void LoadKeyWords() = 0;
  // Drops the shown messages and asks the server for them again, so they pass
  // the new keywords.
  virtual void ResetMsg() = 0;
};
