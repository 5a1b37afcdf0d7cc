/*
 * Writes log lines into files split by day and by size, and deletes the oldest ones when the disk
 * runs low. Print and HexPrint drop a line above the threshold before they take the lock; then
 * CheckFile settles the file, a prefix goes out and the text follows through m_writer. m_size
 * counts the bytes the writer took and is what triggers the next rollover. A size equal to the
 * limit also stands for "no usable file", so the next line looks for one. WatchdogCheck does its
 * file check under the lock but searches and deletes without it.
 */
#include "LogEngine.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "Kelvo_AutoLock.h"
#include "Kelvo_FileItem.h"
#include "Kelvo_FindFiles.h"
#include "Kelvo_KernelDebug.h"
#include "Kelvo_BaseLock.h"
#include "Kelvo_Lock.h"
#include "Kelvo_Thread.h"
#include "OsFiles.h"
#include "OsThread.h"

namespace {

// SetSizeLimit and SetLineLimit raise smaller values to these floors.
constexpr int32_t kMinimumSizeLimit = 1048576;
constexpr int32_t kMinimumLineLimit = 5120;
// "[yyyy-mm-dd hh:mi:ss mmm tttt] " is 31 characters wide, the buffered
// style's "[yyyy-mm-dd hh:mi:ss] " 22; continuation text is indented by one
// character less in that style.
constexpr int kPrefixWidth = 31;
constexpr int kScribaPrefixWidth = 22;
constexpr int kScribaContinuationWidth = 21;

int64_t SystemClockMs() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Atomic because any thread may read the clock while another replaces it.
std::atomic<LogEngine::ClockFunction> g_clock{SystemClockMs};

// A failed query leaves freeMegabytes alone and returns 0, on which WatchdogCheck deletes nothing.
// With 4096-byte blocks and 256000 of them free the result is 1000.
int DiskFreeMegabytes(const char* folder, int64_t* freeMegabytes) {
  int64_t blockSize = 0, totalBlocks = 0, freeBlocks = 0;
  if (!Kelvo_FileItem::GetDiskInfo(folder, blockSize, totalBlocks, freeBlocks)) return 0;
  *freeMegabytes = blockSize * freeBlocks / 1048576;
  return 1;
}

std::atomic<LogEngine::FreeSpaceFunction> g_freeSpace{DiskFreeMegabytes};

// Reads exactly n characters without looking for the terminator, so the caller checks the length
// first.
bool AllDigits(const char* p, int n) {
  for (int i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
  }
  return true;
}

// Only what the log itself lays out is ever deleted: "logfiles-YYYY", "MM",
// "YYYY-MM-DD" folders and "*.log" files; anything else beside them stays.
enum class LogLevelOfTree { Year, Month, Day, File };

bool IsLogEntry(Kelvo_FileItem* item, LogLevelOfTree level) {
  const char* name = item->GetName();
  const size_t n = std::strlen(name);
  switch (level) {
    case LogLevelOfTree::Year:
      // The length test comes before the digits are read: "logfiles-2024" is 9 + 4 = 13
      // characters.
      return item->IsDir() && n == 13 && std::strncmp(name, "logfiles-", 9) == 0 && AllDigits(name + 9, 4);
    case LogLevelOfTree::Month:
      return item->IsDir() && n == 2 && AllDigits(name, 2);
    case LogLevelOfTree::Day:
      return item->IsDir() && n == 10 && AllDigits(name, 4) && name[4] == '-' && AllDigits(name + 5, 2) &&
             name[7] == '-' && AllDigits(name + 8, 2);
    case LogLevelOfTree::File:
      // More than four characters, so a file named just ".log" is left alone.
      return !item->IsDir() && n > 4 && std::strcmp(name + n - 4, ".log") == 0;
  }
  return false;
}

// Searches pattern, sorted by creation time; the log entries of that level, oldest first.
std::vector<std::string> OldestFirst(Kelvo_FindFiles& search, const char* pattern, LogLevelOfTree level) {
  std::vector<std::string> found;
  search.Find(pattern);
  search.QSortByCreateTime();
  for (Kelvo_FileItem* item = search.FindFirst(); item != nullptr; item = search.FindNext()) {
    // Each path is copied into a string, so the result stays valid when the caller uses the same
    // search for the next level.
    if (IsLogEntry(item, level)) found.emplace_back(item->GetFullPathName2());
  }
  return found;
}

void Announce(const char* format, const char* path) {
  Kelvo_KernelDebugLog(3, format, path);
  Kelvo_KernelDebugPrint(3, format, path);
}

void DefaultMainFolder(Kelvo_String* folder) { folder->sprintf("%s/log_files", OsLayer::ProgramFolder()); }

}  // namespace

// Null brings the system clock back.
void LogEngine::SetClock(ClockFunction clock) { g_clock.store(clock ? clock : SystemClockMs); }

int64_t LogEngine::NowMs() { return g_clock.load()(); }

// No file is opened here. The recorded date starts as 0, which matches no real day, so the first
// check always takes the new-day branch of CheckFile.
LogEngine::LogEngine(int withLock, int style)
    : m_lock(withLock ? new Kelvo_Lock : new Kelvo_BaseLock), m_style(style) {
  m_writer.SetKind(StreamWriter::SinkFile, 0);
  if (m_style == StyleScriba) m_writer.SetLineFlush(0);
  DefaultMainFolder(&m_mainFolder);
  m_lastWrite = NowMs() / 1000;
}

LogEngine::~LogEngine() {
  {
    // The inner block ends the guard before the lock is deleted; otherwise the guard would unlock
    // a lock that no longer exists.
    Kelvo_AutoLock guard(m_lock);
    CloseFile();
  }
  delete m_lock;
}

// The lock is held by the caller. The buffered bytes need the descriptor, so the writer lets go of
// it before it is closed.
void LogEngine::CloseFile() {
  m_writer.Detach();  // flushes first
  if (m_handle >= 0) close(m_handle);
  m_handle = -1;
}

void LogEngine::Init(const char* name, int level) {
  Kelvo_AutoLock guard(m_lock);
  m_name.strcpy(name);
  // Stored atomically because Print and HexPrint read the threshold before they take the lock.
  m_threshold.store(level, std::memory_order_relaxed);
}

void LogEngine::ChangeLevel(int level) {
  Kelvo_AutoLock guard(m_lock);
  m_threshold.store(level, std::memory_order_relaxed);
}

void LogEngine::SetSizeLimit(int32_t bytes) {
  Kelvo_AutoLock guard(m_lock);
  // A limit of 500000 becomes 1048576.
  m_sizeLimit = bytes < kMinimumSizeLimit ? kMinimumSizeLimit : bytes;
}

void LogEngine::SetLineLimit(int32_t lines) {
  Kelvo_AutoLock guard(m_lock);
  m_lineLimit = lines < kMinimumLineLimit ? kMinimumLineLimit : lines;
}

// Called with the lock held, before a line is written. It returns at once while the day is the
// same and the file has room; otherwise it closes the file and, if allowOpen is set, moves to the
// next name with room. Since the size is tested only between lines, a line is never split over two
// files and the last one may run past the limit.
void LogEngine::CheckFile(const struct tm& t, bool allowOpen) {
  const int year = t.tm_year + 1900;
  const int month = t.tm_mon + 1;
  if (year == m_year && month == m_month && t.tm_mday == m_day) {
    if (m_size < m_sizeLimit) return;
    if (m_style == StyleScriba) {
      // The recorded time stays as it was, so the names keep their hour and quarter. Recorded
      // 09:05, rollover at 09:40: 40 / 15 = 2 differs from 5 / 15 = 0, so the search starts again
      // at 1 and passes over the full files.
      if (t.tm_hour != m_hour || t.tm_min / 15 != m_minute / 15) m_sequence = 1;
    } else {
      m_hour = t.tm_hour;
      m_minute = t.tm_min;
      m_sequence = 1;
    }
  } else {
    m_year = year;
    m_month = month;
    m_day = t.tm_mday;
    m_hour = t.tm_hour;
    m_minute = t.tm_min;
    m_sequence = 1;
    // With main folder "/data", 5 March 2024 gives "/data/logfiles-2024/03/2024-03-05".
    m_dayFolder.sprintf("%s/logfiles-%04d/%02d/%4.4d-%2.2d-%2.2d", m_mainFolder.c_str(), year, month, year, month,
                        t.tm_mday);
  }
  CloseFile();
  if (!allowOpen) {
    Kelvo_String parents(m_dayFolder);
    parents.strcat("/");
    OsLayer::MakeParentFolders(parents.c_str());
    m_size = m_sizeLimit;  // the next line opens a file
    return;
  }
  Kelvo_String name;
  Kelvo_String path;
  for (;;) {
    // The quarter hour is numbered from 1: for the name "app" at 14:37, 37 / 15 + 1 = 3 gives
    // "app_2024-03-05 14-3[001].log".
    name.sprintf("%s_%04d-%02d-%02d %02d-%d[%03d].log", m_name.c_str(), year, month, t.tm_mday, m_hour,
                 m_minute / 15 + 1, m_sequence);
    // From here on m_sequence is one above the number in name, so 1000 means that name holds 999.
    ++m_sequence;
    // The formatter keeps three digits, so sequence 999 names the last file of
    // the quarter hour; past it the names repeat. With every one full, the
    // lines go on into that last file instead of searching without end.
    const bool lastName = m_sequence > kLastSequence;
    if (name == m_fileName && !lastName) continue;
    path.sprintf("%s/%s", m_dayFolder.c_str(), name.c_str());
    const int64_t existing = OsLayer::FileSize(path.c_str());
    // A file left with room is continued, and m_size goes on from its present length. With a limit
    // of 2097152, a first file of 2097200 bytes is passed over and a second of 500000 is taken.
    if (existing < m_sizeLimit || lastName) {
      m_size = existing;
      break;
    }
  }
  m_fileName = name;
  const int handle = OsLayer::OpenWithFolders(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0660);
  if (handle < 0) {
    m_size = m_sizeLimit;  // lines are dropped until a later line opens a file
    return;
  }
  m_handle = handle;
  m_writer.Attach(handle);
}

// Turns plain arguments into the va_list the writer expects. The result is the writer's count,
// which WritePrefix adds to m_size.
int LogEngine::WriteFormatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = m_writer.Printf(format, args);
  va_end(args);
  return n;
}

namespace {

// Fills from the last place backwards, with leading zeros and no terminator: 7 in two digits is
// "07". Higher digits that do not fit are dropped.
void PutDigits(char* at, unsigned value, int digits) {
  for (int k = digits - 1; k >= 0; --k) {
    at[k] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

// "[yyyy-mm-dd hh:mi:ss " into m_prefixHead, made once a second: every line
// writes one, and it must stay cheap. Only for four-digit years.
void LogEngine::WriteDateTimeHead(const struct tm& t) {
  const int year = t.tm_year + 1900;
  // Each factor is larger than the greatest value of the field it makes room for (61 because
  // tm_sec may be 60), so two different seconds never share a key. The initial -1 matches none.
  const int64_t key = ((((static_cast<int64_t>(year) * 13 + t.tm_mon) * 32 + t.tm_mday) * 24 + t.tm_hour) * 60 +
                       t.tm_min) * 61 + t.tm_sec;
  if (key != m_prefixKey) {
    char* p = m_prefixHead;
    p[0] = '[';
    PutDigits(p + 1, static_cast<unsigned>(year), 4);
    p[5] = '-';
    PutDigits(p + 6, static_cast<unsigned>(t.tm_mon + 1), 2);
    p[8] = '-';
    PutDigits(p + 9, static_cast<unsigned>(t.tm_mday), 2);
    p[11] = ' ';
    PutDigits(p + 12, static_cast<unsigned>(t.tm_hour), 2);
    p[14] = ':';
    PutDigits(p + 15, static_cast<unsigned>(t.tm_min), 2);
    p[17] = ':';
    PutDigits(p + 18, static_cast<unsigned>(t.tm_sec), 2);
    p[20] = ' ';
    m_prefixKey = key;
  }
}

// "[%4d-%02d-%02d %02d:%02d:%02d %03d %04x] ", or "[%4d-%02d-%02d %02d:%02d:%02d] "
// in the buffered style.
void LogEngine::WritePrefix(const struct tm& t, int milliseconds) {
  const int year = t.tm_year + 1900;
  if (m_style == StyleScriba) {
    if (year < 1000 || year > 9999) {
      const int n = WriteFormatted("[%4d-%02d-%02d %02d:%02d:%02d] ", year, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                                   t.tm_min, t.tm_sec);
      if (n > 0) m_size += n;
      return;
    }
    WriteDateTimeHead(t);
    char text[kScribaPrefixWidth];
    // Only 20 of the 21 prepared characters are used: the closing bracket takes the place of the
    // blank that precedes the milliseconds in the other style.
    std::memcpy(text, m_prefixHead, 20);
    text[20] = ']';
    text[21] = ' ';
    const int32_t n = m_writer.WriteBytes(text, kScribaPrefixWidth);
    if (n > 0) m_size += n;
    return;
  }
  const unsigned thread = OsLayer::CurrentThreadId();
  // PutDigits would cut or garble values outside these ranges, so they go through the slower
  // formatter.
  if (year < 1000 || year > 9999 || milliseconds < 0 || milliseconds > 999) {
    const int n = WriteFormatted("[%4d-%02d-%02d %02d:%02d:%02d %03d %04x] ", year, t.tm_mon + 1, t.tm_mday,
                                 t.tm_hour, t.tm_min, t.tm_sec, milliseconds, thread);
    if (n > 0) m_size += n;
    return;
  }
  WriteDateTimeHead(t);
  char text[32];
  std::memcpy(text, m_prefixHead, 21);
  PutDigits(text + 21, static_cast<unsigned>(milliseconds), 3);
  text[24] = ' ';
  // The thread id in four hexadecimal digits: zero-padded, a longer one cut
  // to its first four, as the formatter's exact field width does.
  char hex[8];
  int length = 0;
  unsigned rest = thread;
  do {
    hex[length++] = "0123456789abcdef"[rest & 15u];
    rest >>= 4;
  } while (rest != 0);
  while (length < 4) hex[length++] = '0';
  // The digits were stored lowest first, so they are read back from the end: 0x2f gives "002f",
  // and 0x1a2b3 gives "1a2b".
  for (int k = 0; k < 4; ++k) text[25 + k] = hex[length - 1 - k];
  text[29] = ']';
  text[30] = ' ';
  const int32_t n = m_writer.WriteBytes(text, 31);
  if (n > 0) m_size += n;
}

void LogEngine::EndLine() {
  // Text that already ends in a newline gets no second one.
  if (m_writer.LastByte() != '\n' && m_writer.WriteByte('\n') == 1) ++m_size;
}

void LogEngine::Print(int64_t time, int level, const char* format, va_list args) {
  // Higher levels are less important: with a threshold of 3, level 3 is written and level 4 is
  // dropped without waiting for the lock.
  if (level > m_threshold.load(std::memory_order_relaxed)) return;
  Kelvo_AutoLock guard(m_lock);
  try {
    struct tm t;
    OsLayer::LocalTime(static_cast<time_t>(time), &t);
    m_lastWrite = time;
    CheckFile(t, true);
    WritePrefix(t, static_cast<int>(NowMs() % 1000));
    if (format != nullptr) {
      const int n = m_writer.Printf(format, args);
      if (n > 0) m_size += n;
    }
    EndLine();
    // The base style puts each line out at once; the buffered style leaves that to the writer or
    // to Flush.
    if (m_style != StyleScriba) m_writer.Flush();
  } catch (...) {
    // A failed line may be incomplete; the lock is released all the same.
  }
}

void LogEngine::HexPrint(int level, const char* data, int len, const char* format, va_list args) {
  if (level > m_threshold.load(std::memory_order_relaxed)) return;
  Kelvo_AutoLock guard(m_lock);
  try {
    const int64_t time = NowMs() / 1000;
    struct tm t;
    OsLayer::LocalTime(static_cast<time_t>(time), &t);
    m_lastWrite = time;
    CheckFile(t, true);
    WritePrefix(t, static_cast<int>(Kelvo_THREAD_GetTickCount() % 1000));
    if (format != nullptr) {
      const int n = m_writer.Printf(format, args);
      if (n > 0) m_size += n;
    }
    EndLine();
    static const char kHex[] = "0123456789ABCDEF";
    // Null data or a length of 0 or less writes no bytes of the dump, only the line end below it.
    for (int i = 0; data != nullptr && i < len; ++i) {
      // Unsigned, so that a byte above 127 gives a table index from 0 to 15 and not a negative
      // one.
      const unsigned char byte = static_cast<unsigned char>(data[i]);
      const char pair[3] = {kHex[byte >> 4], kHex[byte & 15], ' '};
      if (m_writer.WriteBytes(pair, 3) == 3) m_size += 3;
      // Rows hold 32 bytes. 40 bytes give one full row and one of 8, which the newline after the
      // loop ends: 40 * 3 + 2 = 122 characters.
      if ((i + 1) % 32 == 0 && m_writer.WriteByte('\n') == 1) ++m_size;
    }
    if (m_writer.WriteByte('\n') == 1) ++m_size;
    m_writer.Flush();
  } catch (...) {
  }
}

// Neither the threshold nor the file is checked here, so a continuation never starts a new file
// itself. Its bytes still count in m_size and can make the next line roll over.
void LogEngine::WriteContinuation(const char* text) {
  Kelvo_AutoLock guard(m_lock);
  static const char kBlanks[kPrefixWidth + 1] = "                               ";
  // The buffered style's text carries its own line ends.
  const bool asGiven = m_style == StyleScriba;
  const int32_t width = asGiven ? kScribaContinuationWidth : kPrefixWidth;
  if (m_writer.WriteBytes(kBlanks, width) == width) m_size += width;
  const int32_t n = text ? static_cast<int32_t>(std::strlen(text)) : 0;
  if (n > 0 && m_writer.WriteBytes(text, n) == n) m_size += n;
  // The empty case is tested first, so text is not read when it is null or has no last character.
  if (!asGiven && (n == 0 || text[n - 1] != '\n')) {
    if (m_writer.WriteByte('\n') == 1) ++m_size;
  }
}

// Null changes nothing and blank text restores the default. A path starting with '/' or with ':'
// as its second character is used as given; others are placed under the program folder. The day
// folder is rebuilt only when CheckFile sees a new date, and the new setting takes effect then.
void LogEngine::SetMainDir(const char* folder) {
  if (folder == nullptr) return;
  Kelvo_AutoLock guard(m_lock);
  Kelvo_String text(folder);
  text.Trim();
  if (text.length() == 0) {
    DefaultMainFolder(&m_mainFolder);
  } else if (text[0] == '/' || text[1] == ':') {
    m_mainFolder = text;
  } else {
    m_mainFolder.sprintf("%s/%s", OsLayer::ProgramFolder(), text.c_str());
  }
}

const char* LogEngine::MainDir() {
  Kelvo_AutoLock guard(m_lock);
  // Points into m_mainFolder and outlives the lock, so it must not be kept across a SetMainDir;
  // GetWatchInfo gives a copy.
  return m_mainFolder.c_str();
}

void LogEngine::GetWatchInfo(Kelvo_String* mainFolder, int64_t* lastWrite) {
  Kelvo_AutoLock guard(m_lock);
  if (mainFolder) *mainFolder = m_mainFolder;
  if (lastWrite) *lastWrite = m_lastWrite;
}

void LogEngine::GetCurrentFile(Kelvo_String* path) {
  Kelvo_AutoLock guard(m_lock);
  // m_fileName keeps the name of a closed file, so the handle decides whether there is a current
  // one.
  if (m_handle < 0) {
    path->Reset();
  } else {
    path->sprintf("%s/%s", m_dayFolder.c_str(), m_fileName.c_str());
  }
}

void LogEngine::Flush() {
  Kelvo_AutoLock guard(m_lock);
  m_writer.Flush();
}

void LogEngine::CheckFile() {
  Kelvo_AutoLock guard(m_lock);
  struct tm t;
  OsLayer::LocalTime(static_cast<time_t>(NowMs() / 1000), &t);
  // Without leave to open, a full file or yesterday's is closed even if no further line comes, and
  // the folder for today is prepared.
  CheckFile(t, false);
}

void LogEngine::SetFreeSpaceProbe(FreeSpaceFunction probe) { g_freeSpace.store(probe ? probe : DiskFreeMegabytes); }

// Removes at most one folder, or ten files, per call and relies on being called again while space
// stays short. It goes down through the oldest year, month and day.
int LogEngine::WatchdogCheck() {
  CheckFile();
  Kelvo_String mainFolder;
  GetWatchInfo(&mainFolder, nullptr);
  int64_t freeMegabytes = 0;
  if (!g_freeSpace.load()(mainFolder.c_str(), &freeMegabytes)) return 0;
  if (freeMegabytes > 500) return 0;

  Kelvo_FindFiles search;
  Kelvo_String pattern;
  pattern.sprintf("%s/logfiles-*", mainFolder.c_str());
  const std::vector<std::string> years = OldestFirst(search, pattern.c_str(), LogLevelOfTree::Year);
  if (years.empty()) return 1;
  const std::vector<std::string> months = OldestFirst(search, years[0].c_str(), LogLevelOfTree::Month);
  if (months.empty()) {
    // An empty year goes at once, so that the next call starts with the year after it; an empty
    // month is treated alike below.
    Kelvo_FileItem::DeleteTree(years[0].c_str());
    return 1;
  }
  const std::vector<std::string> days = OldestFirst(search, months[0].c_str(), LogLevelOfTree::Day);
  if (days.empty()) {
    Kelvo_FileItem::DeleteTree(months[0].c_str());
    return 1;
  }
  // More than one entry at some level means that the oldest day is not the only one left, so it
  // can go as a whole.
  if (years.size() > 1 || months.size() > 1 || days.size() > 1) {
    Kelvo_FileItem::DeleteTree(days[0].c_str());
    Announce("[重要信息] !!!!!!!由于磁盘空间不足，系统自动删除日志目录 %s !!!!!!!\n", days[0].c_str());
    return 1;
  }
  // Only today's folder is left: its oldest files go, ten at a time.
  const std::vector<std::string> files = OldestFirst(search, days[0].c_str(), LogLevelOfTree::File);
  // Of 50 files ten go and 40 stay; with fewer than 50 nothing is deleted, though the result is
  // still 1.
  if (files.size() >= 50) {
    for (size_t i = 0; i < 10; ++i) {
      Announce("[重要信息] !!!!!!!由于磁盘空间不足，系统自动删除日志文件 %s !!!!!!!\n", files[i].c_str());
      Kelvo_FileItem item;
      item.AttachFile(files[i].c_str());
      item.Delete();
    }
  }
  return 1;
}
