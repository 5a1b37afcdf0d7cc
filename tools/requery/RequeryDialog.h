#pragma once
// The instrument re-query program's window, without a toolkit: it opens the
// installation's config.dat through the database engine and, on its button,
// marks the terminal's instrument cache as written on 20010101, so that the
// terminal's next start fetches the instruments from the server again.
#include <functional>
#include <memory>
#include <string>

#include "InstallationDatabase.h"
#include "KelvoPrompt.h"

class RequeryDialog {
 public:
  static constexpr const char* Statement =
      "update Instrument set InstrumentName='20010101' where ProductName='time'";

  explicit RequeryDialog(KelvoPrompt* prompt) : m_prompt(prompt) {}
  // Releases the database object, when there is one.
  ~RequeryDialog();
  RequeryDialog(const RequeryDialog&) = delete;
  RequeryDialog& operator=(const RequeryDialog&) = delete;

  void OnInitDialog();
  // Button 1000: nothing without a database object.
  void OnRequery();

  static const char* Caption() { return "风控工具"; }
  // Static 1001.
  const std::string& ResultText() const { return m_result; }
  bool HasDatabase() const { return m_database && m_database->Database() != nullptr; }
  void SetOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }

 private:
  KelvoPrompt* m_prompt;
  std::unique_ptr<InstallationDatabase> m_database;
  std::string m_result;
  std::function<void()> m_onChanged;
};
