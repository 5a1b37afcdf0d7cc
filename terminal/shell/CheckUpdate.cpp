// The application object's side of an update: the check on "CheckUpdateThread",
// the prompt on the user-interface thread, the start of the updater, and the
// stop of a check under way at shutdown.
#include <cstdlib>
#include <string>

#include "CKelvoServerRiskControlApp.h"
#include "ChildProcess.h"
#include "ConfigObject.h"
#include "HttpDownloader.h"
#include "KelvoLogHttpLogger.h"
#include "KelvoPrompt.h"
#include "KelvoVersion.h"
#include "Kelvo_Log.h"
#include "Kelvo_Thread.h"
#include "OsFiles.h"
#include "OsSync.h"
#include "ProductDescription.h"
#include "ShellWindows.h"
#include "UpdateInfoDlgModel.h"

namespace {

constexpr char kOfferedFile[] = "product.ini.tmp";
constexpr char kLocalFile[] = "product.ini";

}  // namespace

int CKelvoServerRiskControlApp::CheckUpdate() {
  KelvoLogHttpLogger logger(m_pLog);
  auto* downloader = new HttpDownloader(&logger, nullptr, nullptr);
  HttpDownloader::StartNetwork();
  {
    std::lock_guard<std::mutex> guard(m_downloaderLock);
    m_pDownloader = downloader;
    if (m_bUpdateStopping.load()) downloader->RequestStop();
  }
  // The blank the server's address format ends in is cut: it would put two
  // blanks before "HTTP/1.1" in the request line, which a strict server refuses.
  std::string address;
  if (m_pConfig) {
    address.append(m_pConfig->m_strUpdateAddr.c_str()).append("/default.aspx?Brokenid=");
    address.append(m_pConfig->m_strUpdateId.c_str()).append("&&type=0 ");
  }
  while (!address.empty() && address.back() == ' ') address.pop_back();
  const bool downloaded = downloader->Download(address.c_str(), kOfferedFile, HttpDownloader::kDescriptionLimit);
  HttpDownloader::StopNetwork();
  {
    std::lock_guard<std::mutex> guard(m_downloaderLock);
    m_pDownloader = nullptr;
  }
  delete downloader;
  if (!downloaded) {
    m_pLog->Trace(1, "<Error>Fail to get the update server info.");
    return 0;
  }

  const std::string localVersion = ProductDescription::ReadVersion(kLocalFile);
  std::string offered;
  ProductDescription::ReadText(kOfferedFile, offered);
  const std::string offeredVersion = ProductDescription::VersionOf(offered);
  m_strUpdateInfo = ProductDescription::UpdateInfoOf(offered, m_strUpdateInfo);
  if (ProductDescription::HasCouldIgnore(offered))
    m_pLog->Trace(4, "<Debug> couldignore is Update [%s]", offered.c_str());
  m_strCouldIgnore = ProductDescription::CouldIgnoreOf(offered);
  OsLayer::RemoveFile(kOfferedFile);
  if (localVersion == offeredVersion || offeredVersion.empty()) return 0;
  if (std::atoi(m_strCouldIgnore.c_str()) == 0) m_bForceUpdate = 1;
  return 1;
}

void CKelvoServerRiskControlApp::OfferUpdate() {
  if (m_bUpdateStopping.load() || !m_uiThreadCall) return;
  m_loginFields.m_bUpdateDlgClosed.store(0);
  std::shared_ptr<std::atomic<bool>> alive = m_pAlive;
  m_uiThreadCall([this, alive] {
    if (alive->load()) OnUpdateOffered();
  });
}

void CKelvoServerRiskControlApp::OnUpdateOffered() {
  UpdateInfoDlgModel model(m_pLog, m_szCurrentDir, KelvoVersionString(), m_prompt);
  model.SetUpdateInfo(m_strUpdateInfo);
  model.SetForceUpdate(m_bForceUpdate != 0);
  const int answer = m_windows.RunUpdateInfoDlg(model);
  m_loginFields.m_bUpdateDlgClosed.store(1);
  if (answer == ShellWindows::kIdOk) {
    if (StartUpdater()) RequestExit(-1);
  } else if (m_bForceUpdate) {
    RequestExit(-1);
  }
}

bool CKelvoServerRiskControlApp::StartUpdater() {
  const std::string folder = m_szCurrentDir;
  const std::string updater = folder + "/KelvoUpdate";
  if (ChildProcess::StartDetached(updater, {"2", m_bForceUpdate ? "1" : "0"}, folder)) {
    m_pLog->Trace(3, "<App> updater started [%s]", updater.c_str());
    return true;
  }
  m_pLog->Trace(1, "<Error> cannot start the updater [%s]", updater.c_str());
  m_prompt.Warning("升级程序启动失败!", "KelvoServerRiskControl");
  return false;
}

void CKelvoServerRiskControlApp::MarkUpdateCheckEnded() {
  std::lock_guard<std::mutex> guard(m_updateEndLock);
  m_bUpdateCheckEnded = true;
  m_updateEnded.notify_all();
}

void CKelvoServerRiskControlApp::WaitForUpdateCheck() {
  // A thread that could not be made never runs its entry.
  if (!m_pUpdateThread || !m_pUpdateThread->IsValid()) return;
  std::unique_lock<std::mutex> guard(m_updateEndLock);
  m_updateEnded.wait(guard, [this] { return m_bUpdateCheckEnded; });
}

void CKelvoServerRiskControlApp::StopUpdateCheck() {
  if (!m_pUpdateThread) return;
  m_bUpdateStopping.store(true);
  {
    std::lock_guard<std::mutex> guard(m_downloaderLock);
    if (m_pDownloader) m_pDownloader->RequestStop();
  }
  // The entry is let run to its end (a stop before it began would skip it,
  // and with it the mark), then the thread is joined.
  WaitForUpdateCheck();
  m_pUpdateThread->WaitFor(OsLayer::WaitForever);
}
