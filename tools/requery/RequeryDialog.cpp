/*
 * Opens the installation's database once, when the window is set up, and then runs one fixed
 * statement on it for each button press.
 */
#include "RequeryDialog.h"

#include "KelvoDB.h"

namespace {
const char kCaption[] = "Patchlet";
}

RequeryDialog::~RequeryDialog() = default;

void RequeryDialog::OnInitDialog() {
  m_database = std::make_unique<InstallationDatabase>();
  const int opened = m_database->Open(false);
  if (opened == InstallationDatabase::EngineMissing) {
    // Without the object HasDatabase is false, so a later OnRequery returns at once.
    m_database.reset();
    if (m_prompt != nullptr) m_prompt->Information("无法找到kelvodb.dll", kCaption);
  } else if (opened != InstallationDatabase::Opened) {
    // The object stays: the button still asks the engine, whose answer is shown.
    if (m_prompt != nullptr) m_prompt->Information("打开数据库失败", kCaption);
  }
}

void RequeryDialog::OnRequery() {
  if (!HasDatabase()) return;
  // Success means only that Execute returned 0; how many rows matched is not looked at.
  m_result = m_database->Database()->Execute(Statement) == 0 ? "执行完成" : "执行失败";
  if (m_onChanged) m_onChanged();
}
