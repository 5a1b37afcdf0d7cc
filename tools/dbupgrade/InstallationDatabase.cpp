/*
 * Loads the database engine on first use, creates one database object and opens a file with it.
 * Both open methods go through MakeDatabase first, and later calls reuse the object, which the
 * destructor releases. Path and error text describe the latest attempt.
 */
#include "InstallationDatabase.h"

#include "KelvoDB.h"
#include "OsFiles.h"

InstallationDatabase::InstallationDatabase() : m_db(nullptr) {}

InstallationDatabase::~InstallationDatabase() {
  if (m_db != nullptr) m_db->Release();
}

int InstallationDatabase::MakeDatabase() {
  if (m_db == nullptr) {
    if (m_loader.Load() != KelvoDBLoader::LoadOk) {
      // An installation folder from KELVO_HOME may hold only the data files.
      std::string programFolder = OsLayer::ProgramPath();
      const std::string::size_type slash = programFolder.rfind('/');
      // "/opt/app/tool" gives "/opt/app"; a path without a slash gives an empty folder, which
      // skips the second load.
      programFolder = slash == std::string::npos ? std::string() : programFolder.substr(0, slash);
      // Kept now because the second load may replace the loader's text, and the report should name
      // both failures.
      const std::string firstError = m_loader.ErrorText();
      if (programFolder.empty() ||
          m_loader.Load((programFolder + "/" + KelvoDBLoader::LibraryFileName).c_str()) != KelvoDBLoader::LoadOk) {
        m_errorText = firstError + "; " + m_loader.ErrorText();
        return EngineMissing;
      }
    }
    m_db = m_loader.Create();
    if (m_db == nullptr) {
      m_errorText = m_loader.ErrorText();
      return EngineMissing;
    }
  }
  return Opened;
}

int InstallationDatabase::Open(bool createWhenMissing) {
  const int made = MakeDatabase();
  if (made != Opened) return made;
  m_path = std::string(OsLayer::ProgramFolder()) + "/" + FileName;
  if (m_db->Open(m_path.c_str(), KelvoDB::FileEngine, KelvoDB::OpenReadWrite) == 0) return Opened;
  m_errorText = m_db->GetLastErrorText();
  // Creation is tried only after the plain open fails, so an existing file that opens is used as
  // it is.
  if (createWhenMissing && m_db->Open(m_path.c_str(), KelvoDB::FileEngine, KelvoDB::OpenCreate) == 0) return Opened;
  if (createWhenMissing) m_errorText = m_db->GetLastErrorText();
  return CannotOpen;
}

int InstallationDatabase::OpenFile(const std::string& path) {
  const int made = MakeDatabase();
  if (made != Opened) return made;
  m_path = path;
  if (m_db->Open(m_path.c_str(), KelvoDB::FileEngine, KelvoDB::OpenReadWrite) == 0) return Opened;
  m_errorText = m_db->GetLastErrorText();
  return CannotOpen;
}
