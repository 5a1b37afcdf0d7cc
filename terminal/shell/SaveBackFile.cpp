/*
 * Copies an installation's libraries, programs, data and settings into a fresh numbered folder
 * under "back", then records that folder in back.ini. The work runs as five passes, one for each
 * kind of file; a pass first gathers its entries and then makes folders and copies files in that
 * order. The flag saved carries the result from step to step, and the first failure stops the
 * rest. Because back.ini is written last, it names a folder only after all passes have succeeded.
 */
#include "SaveBackFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "KelvoPrompt.h"
#include "Kelvo_FileItem.h"
#include "Kelvo_FileSafeCopy.h"
#include "Kelvo_FindFiles.h"
#include "Kelvo_Log.h"
#include "Kelvo_Thread.h"
#include "OsFiles.h"
#include "PrivateProfile.h"

namespace {

// Changes A to Z and no other byte, whatever the locale. Folded text is for comparing; paths are
// built from the names as listed.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Folded(const std::string& text) {
  std::string folded(text);
  for (char& c : folded) c = FoldAscii(c);
  return folded;
}

// The caller folds the first argument; here the ending alone is folded, so it may be written in
// any case.
bool EndsWith(const std::string& folded, const char* ending) {
  const std::string end = Folded(ending);
  return folded.size() >= end.size() && folded.compare(folded.size() - end.size(), end.size(), end) == 0;
}

bool EndsWithAny(const std::string& folded, const std::vector<const char*>& endings) {
  for (const char* ending : endings)
    if (EndsWith(folded, ending)) return true;
  return false;
}

// One pass of the back-up: which names it takes and which of those it leaves out.
struct BackupPass {
  bool (*takes)(const std::string& folded);
  // Compared as endings, not whole names: "log.dat" also leaves out a file called "tradelog.dat".
  std::vector<const char*> leftOut;  // endings
};

// The search for ".so." takes versioned libraries such as "libx.so.1", which do not end in ".so".
bool IsLibrary(const std::string& name) {
  return EndsWith(name, ".dll") || EndsWith(name, ".so") || name.find(".so.") != std::string::npos;
}
bool IsProgram(const std::string& name) {
  static const char* const programs[] = {"KelvoServerRiskControl", "KelvoUpdate", "Patchlet", "ConfigDbUpgrade",
                                         "ConfigDbAddress"};
  if (EndsWith(name, ".exe")) return true;
  // Programs without an extension must match as whole names, so "KelvoUpdate.old" is not taken.
  for (const char* program : programs)
    if (name == Folded(program)) return true;
  return false;
}
bool IsData(const std::string& name) { return EndsWith(name, ".dat"); }
bool IsIni(const std::string& name) { return EndsWith(name, ".ini"); }
bool IsCfg(const std::string& name) { return EndsWith(name, ".cfg"); }

const std::vector<BackupPass>& Passes() {
  static const std::vector<BackupPass> passes = {
      {IsLibrary, {"mfc42.dll", "msvcp60.dll"}},
      {IsProgram, {"KelvoClientBAK.exe", "KelvoClientBAKD.exe", "KelvoClientBAK", "KelvoClientBAKD"}},
      {IsData, {"log.dat"}},
      {IsIni, {"back.ini", "product.ini"}},
      {IsCfg, {}},
  };
  return passes;
}

// The sub-folders that hold the trading interfaces' files and settings.
bool IsEnteredFolder(const std::string& name) {
  // "trader" matches in any case but must be the whole name; the other two match anywhere in the
  // name and in just these two spellings.
  return Folded(name) == "trader" || name.find("Fut_") != std::string::npos || name.find("FUT_") != std::string::npos;
}

// Judges the link itself, not its target. status is read only after the call has succeeded.
bool IsLinkOrMissing(const std::string& path) {
  struct stat status;
  return OsLayer::LinkStat(path.c_str(), &status) != 0 || S_ISLNK(status.st_mode);
}

struct Entry {
  std::string relative;  // "/"-separated, from the installation folder
  bool folder;
};

// The pass's files and entered folders below folder/relative, in listing order,
// each folder before its contents.
void Gather(const std::string& folder, const std::string& relative, const BackupPass& pass,
            std::vector<Entry>& entries) {
  const std::string here = relative.empty() ? folder : folder + "/" + relative;
  Kelvo_FindFiles find;
  find.Find((here + "/*").c_str());
  std::vector<std::pair<std::string, bool>> listed;
  for (Kelvo_FileItem* item = find.FindFirst(); item != nullptr; item = find.FindNext())
    listed.emplace_back(item->GetName(), item->IsDir() != 0);
  for (const auto& [name, isFolder] : listed) {
    const std::string path = relative.empty() ? name : relative + "/" + name;
    // A folder with any other name is skipped with all it holds. That also keeps "back" out, so a
    // back-up never copies earlier back-ups or itself.
    if (isFolder) {
      // A link to a folder may lead outside the installation or round in a circle.
      if (!IsEnteredFolder(name) || IsLinkOrMissing(folder + "/" + path)) continue;
      // Entered before its contents, so RunPass has made the parent by the time it copies a file
      // into it.
      entries.push_back({path, true});
      Gather(folder, path, pass, entries);
    } else if (pass.takes(Folded(name))) {
      entries.push_back({path, false});
    }
  }
}

bool RunPass(const std::string& folder, const std::string& target, const BackupPass& pass) {
  std::vector<Entry> entries;
  Gather(folder, "", pass, entries);
  for (const Entry& entry : entries) {
    const std::string destination = target + "/" + entry.relative;
    if (entry.folder) {
      // Each pass lists the entered folders again, so from the second pass on the destination
      // normally exists already and that is no failure.
      if (OsLayer::PathKind(destination.c_str()) != OsLayer::PathFolder &&
          OsLayer::MakeFolder(destination.c_str(), 0755) != 0)
        return false;
      continue;
    }
    const size_t slash = entry.relative.rfind('/');
    // The endings are tested on the last path part: "trader/Log.dat" becomes "log.dat" and is left
    // out of the data pass.
    const std::string name = Folded(slash == std::string::npos ? entry.relative : entry.relative.substr(slash + 1));
    if (EndsWithAny(name, pass.leftOut)) continue;
    if (Kelvo_FileSafeCopy((folder + "/" + entry.relative).c_str(), destination.c_str(), 1) < 0) return false;
  }
  return true;
}

bool MakeFolderIfMissing(const std::string& path) {
  return OsLayer::PathKind(path.c_str()) == OsLayer::PathFolder || OsLayer::MakeFolder(path.c_str(), 0755) == 0;
}

}  // namespace

bool SaveBackFileAt(const char* folder, const char* version, uint32_t tick, time_t now, Kelvo_Log* log,
                    KelvoPrompt& prompt) {
  if (log) log->Trace(3, "<App>SaveBackFile start!");
  // A null folder means the current directory.
  const std::string installation = folder != nullptr ? folder : ".";
  const std::string back = installation + "/back";
  bool saved = MakeFolderIfMissing(back);

  // A back-up is never overwritten: a taken name moves on to the next number.
  char name[32] = {};
  std::string target;
  // With "5BAK" taken the loop tries "6BAK". The number is printed as signed, so tick 4294967295
  // gives "-1BAK", and the next step wraps to "0BAK".
  for (uint32_t number = tick; saved; ++number) {
    std::snprintf(name, sizeof(name), "%dBAK", static_cast<int32_t>(number));
    target = back + "/" + name;
    struct stat status;
    // A failed look-up is taken as a free name. A link whose target is gone still counts as taken,
    // as the link itself is examined.
    if (OsLayer::LinkStat(target.c_str(), &status) != 0) break;
  }
  saved = saved && OsLayer::MakeFolder(target.c_str(), 0755) == 0;

  for (const BackupPass& pass : Passes()) {
    if (!saved) break;
    saved = RunPass(installation, target, pass);
  }
  if (saved) {
    struct tm local = {};
    OsLayer::LocalTime(now, &local);
    char time[64];
    // tm_year counts from 1900 and tm_mon from 0. The clock parts are not padded, so five past
    // nine and three seconds reads "9:5:3".
    std::snprintf(time, sizeof(time), "%04d年%02d月%02d日 %d:%d:%d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    const std::string ini = installation + "/back.ini";
    // The writes stop at the first failure, which is then reported like a failed copy although the
    // files are already in place.
    saved = PrivateProfile::WriteString("Back", "Name", name, ini.c_str()) &&
            PrivateProfile::WriteString("Version", "version", version != nullptr ? version : "", ini.c_str()) &&
            PrivateProfile::WriteString("Time", "time", time, ini.c_str());
  }
  if (!saved) {
    prompt.Warning("升级前客户端备份失败!", "KelvoServerRiskControl");
    return false;
  }
  if (log) log->Trace(3, "<App>SaveBackFile end!");
  return true;
}

bool SaveBackFile(const char* folder, const char* version, Kelvo_Log* log, KelvoPrompt& prompt) {
  return SaveBackFileAt(folder, version, Kelvo_THREAD_GetTickCount(), std::time(nullptr), log, prompt);
}
