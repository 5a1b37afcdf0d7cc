/*
 * Implements a growable byte string on top of m_buffer, which holds the storage, the length and
 * the write position. The length is counted, so the methods that take a byte count can carry NUL
 * bytes, while those that take C text stop at the first one. Copying, appending and inserting meet
 * in AssignBytes, AppendBytes and InsertBytes, which also accept a pointer into the string's own
 * storage. Growth may move that storage, so a pointer from c_str, right or Find is good only until
 * the next change. Time formatting, parsing and GetTimePeriod share the tokenizer NextToken and so
 * agree on what a pattern means.
 */
#include "Kelvo_String.h"

#include <locale.h>
#include <strings.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "OsFiles.h"

namespace {

constexpr int32_t kInitialCapacity = 256;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Bytes of what (its first len, or all of it for len <= 0) searched in [begin, end).
const char* SearchBytes(const char* begin, const char* end, const char* what, int32_t whatLength) {
  if (whatLength <= 0 || end - begin < whatLength) return nullptr;
  // The last place where the pattern still fits: 10 bytes and a pattern of 3 give offset 7.
  const char* last = end - whatLength;
  for (const char* p = begin; p <= last; ++p) {
    // Jumps to the next candidate first byte. Searching no further than last keeps the memcmp
    // below inside the range.
    p = static_cast<const char*>(std::memchr(p, what[0], static_cast<size_t>(last - p + 1)));
    if (p == nullptr) return nullptr;
    if (std::memcmp(p, what, static_cast<size_t>(whatLength)) == 0) return p;
  }
  return nullptr;
}

// A len of 0 or less means up to the NUL. Null gives 0, which the callers treat as not found.
int32_t PatternLength(const char* what, int len) {
  if (what == nullptr) return 0;
  if (len > 0) return len;
  return static_cast<int32_t>(std::strlen(what));
}

locale_t CLocale() {
  // Created on first use and kept for the life of the process. It fixes the decimal point as '.',
  // whatever locale the program has set.
  static locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// ---- time patterns ----

enum class Field { Literal, Year4, Year2, Month, Day, Hour, Quarter, Minute, Second };

// One step through a pattern; letters tells the caller how far to advance.
struct PatternToken {
  Field field;
  int letters;  // characters of the pattern the token takes
};

bool IsFieldLetter(char c) {
  switch (c) {
    case 'Y': case 'y': case 'M': case 'm': case 'D': case 'd':
    case 'H': case 'h': case 'K': case 'k': case 'S': case 's':
      return true;
    default:
      return false;
  }
}

// A field is two equal letters of one case ("YYYY" four), or "MI"/"mi".
PatternToken NextToken(const char* p) {
  const char c = p[0];
  // Each further character is looked at only after the one before it matched, so the end of the
  // pattern is not passed.
  if ((c == 'Y' || c == 'y') && p[1] == c) {
    // Three letters are not enough for a long year: "YYY" gives Year2 and then a single literal.
    if (p[2] == c && p[3] == c) return {Field::Year4, 4};
    return {Field::Year2, 2};
  }
  // Minutes need both letters in the same case. "MM" falls through to the month, and "Mi" becomes
  // two literals.
  if (c == 'M' && p[1] == 'I') return {Field::Minute, 2};
  if (c == 'm' && p[1] == 'i') return {Field::Minute, 2};
  if (IsFieldLetter(c) && p[1] == c) {
    switch (c) {
      case 'M': case 'm': return {Field::Month, 2};
      case 'D': case 'd': return {Field::Day, 2};
      case 'H': case 'h': return {Field::Hour, 2};
      case 'K': case 'k': return {Field::Quarter, 2};
      // Just S and s are left at this point, because a doubled Y has already returned above.
      default: return {Field::Second, 2};
    }
  }
  return {Field::Literal, 1};
}

struct TimeFields {
  int year = 0;  // full year
  int month = 0;  // 1-12, 0 for durations
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// 14,400 seconds and more are calendar times; anything below is a negated duration.
TimeFields BreakDown(int32_t time) {
  TimeFields f;
  if (time >= 14400) {
    struct tm local {};
    OsLayer::LocalTime(static_cast<time_t>(time), &local);
    f.year = local.tm_year + 1900;
    f.month = local.tm_mon + 1;
    f.day = local.tm_mday;
    f.hour = local.tm_hour;
    f.minute = local.tm_min;
    f.second = local.tm_sec;
    // A filled tm has a day of at least 1, so 0 means the zeroed struct was left as it was, and
    // every field is then shown as zero.
    if (local.tm_mday == 0) f = TimeFields{};
    return f;
  }
  // Widened before the sign changes, since the smallest 32-bit value has no positive counterpart.
  // For -90061 the fields become day 1, 01:01:01.
  const int64_t d = -static_cast<int64_t>(time);
  // Year 1900 with month 0 reads back as a date before 1970, which is how ToTime recognises a
  // duration: "1900-00-01 01:01:01" returns to -90061.
  f.year = 1900;
  f.month = 0;
  f.day = static_cast<int>(d / 86400);
  f.hour = static_cast<int>(d % 86400 / 3600);
  f.minute = static_cast<int>(d % 3600 / 60);
  f.second = static_cast<int>(d % 60);
  return f;
}

// Appends to out without clearing it, which lets FormatDate and Append_FormatDate share it. A null
// pattern adds nothing.
void AppendFormattedTime(StringBuffer& out, int32_t time, const char* pattern) {
  if (pattern == nullptr) return;
  const TimeFields f = BreakDown(time);
  for (const char* p = pattern; *p != 0;) {
    const PatternToken token = NextToken(p);
    switch (token.field) {
      case Field::Year4: out.Printf("%04d", f.year); break;
      case Field::Year2: out.Printf("%02d", f.year % 100); break;
      case Field::Month: out.Printf("%02d", f.month); break;
      case Field::Day: out.Printf("%02d", f.day); break;
      case Field::Hour: out.Printf("%02d", f.hour); break;
      // Quarters of an hour count from 1: minute 37 gives 37 / 15 + 1 = 3, and minutes 45 to 59
      // give 4.
      case Field::Quarter: out.Printf("%02d", f.minute / 15 + 1); break;
      case Field::Minute: out.Printf("%02d", f.minute); break;
      case Field::Second: out.Printf("%02d", f.second); break;
      case Field::Literal:
        // A field letter that starts no field is dropped.
        if (!IsFieldLetter(*p)) out.PutByte(static_cast<unsigned char>(*p));
        break;
    }
    p += token.letters;
  }
}

// ---- Base64 ----

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  // Padding gets 64, one past the six-bit range, so the decoder can tell it from data and still
  // mask it to zero bits.
  if (c == '=') return 64;
  return -1;
}

}  // namespace

// ---- construction and whole replacement ----

Kelvo_String::Kelvo_String() : m_buffer(kInitialCapacity) {}

Kelvo_String::Kelvo_String(const char* text) : m_buffer(kInitialCapacity) { strcpy(text); }

Kelvo_String::Kelvo_String(const char* text, int n) : m_buffer(kInitialCapacity) { strncpy(text, n); }

Kelvo_String::Kelvo_String(char ch, int count) : m_buffer(kInitialCapacity) { addch(ch, count); }

// Storage is sized for the whole source up front, so the single write that follows has room.
Kelvo_String::Kelvo_String(const Kelvo_String& other) : m_buffer(std::max(kInitialCapacity, other.m_buffer.Length())) {
  m_buffer.WriteBytes(other.m_buffer.Start(), other.m_buffer.Length());
}

Kelvo_String::~Kelvo_String() = default;

Kelvo_String& Kelvo_String::operator=(const Kelvo_String& other) {
  if (this != &other) {
    // The replacing methods clear the buffer's quote mark; the appending ones leave it alone.
    m_buffer.SetQuoteMark(0);
    AssignBytes(other.m_buffer.Start(), other.m_buffer.Length());
  }
  return *this;
}

Kelvo_String& Kelvo_String::operator=(const char* text) {
  strcpy(text);
  return *this;
}

// Common end of the copying replacements. Data must be readable for n bytes and n must not be
// negative; n of 0 empties the string, even with null data.
void Kelvo_String::AssignBytes(const char* data, int32_t n) {
  // Source inside our own storage: clearing first would give up the bytes still to be copied. With
  // "abcdef", assigning from offset 3 moves "def" to the front and sets the length to 3.
  if (data >= m_buffer.Start() && data <= m_buffer.Start() + m_buffer.Capacity()) {
    // A part of this very content: it can only get shorter.
    std::memmove(m_buffer.Start(), data, static_cast<size_t>(n));
    m_buffer.SetLength(n);
    return;
  }
  m_buffer.StreamBuffer::Clear();
  if (n > m_buffer.Capacity()) m_buffer.Reserve(n);
  m_buffer.WriteBytes(data, n);
}

Kelvo_String* Kelvo_String::strcpy(const char* text) {
  m_buffer.SetQuoteMark(0);
  AssignBytes(text, text ? static_cast<int32_t>(std::strlen(text)) : 0);
  return this;
}

Kelvo_String* Kelvo_String::strncpy(const char* text, int n) {
  m_buffer.SetQuoteMark(0);
  if (text == nullptr) {
    AssignBytes(nullptr, 0);
    return this;
  }
  // With n of 0 or more the text needs no terminator within those n bytes; a negative n takes all
  // of it and does need one.
  AssignBytes(text, static_cast<int32_t>(n < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(n))));
  return this;
}

Kelvo_String* Kelvo_String::memcpy(const void* data, int n) {
  m_buffer.SetQuoteMark(0);
  // Unlike strncpy this keeps NUL bytes. Null data or n of 0 or less leaves an empty string.
  AssignBytes(static_cast<const char*>(data), data != nullptr && n > 0 ? n : 0);
  return this;
}

Kelvo_String* Kelvo_String::sprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsprintf(format, args);
  va_end(args);
  return this;
}

Kelvo_String* Kelvo_String::vsprintf(const char* format, va_list args) {
  // Formatted into fresh storage: an argument may be this string's own text.
  StringBuffer fresh(kInitialCapacity);
  fresh.Format(format, args);
  // After the swap fresh holds the old storage and releases it on return, by which time the
  // arguments have been read.
  m_buffer.Swap(fresh);
  m_buffer.SetQuoteMark(0);
  return this;
}

void Kelvo_String::Reset() { m_buffer.Clear(); }

// ---- appending ----

void Kelvo_String::AppendBytes(const char* data, int32_t n) {
  if (data == nullptr || n <= 0) return;
  char* start = m_buffer.Start();
  // Fits, and is not our own text: the common case.
  if ((data < start || data > start + m_buffer.Capacity()) && m_buffer.TryAppend(data, n)) return;
  if (data >= start && data <= start + m_buffer.Capacity()) {
    // An offset is kept instead of the pointer because Reserve may move the storage. Appending
    // "abc" to itself copies from offset 0 to offset 3.
    const int32_t offset = static_cast<int32_t>(data - start);
    const int32_t length = m_buffer.Length();
    // If the room cannot be had, the string stays as it was.
    if (m_buffer.Reserve(n) < n) return;
    std::memmove(m_buffer.Start() + length, m_buffer.Start() + offset, static_cast<size_t>(n));
    // The bytes were written directly behind the content, so the length has to be advanced by
    // hand.
    m_buffer.Skip(n);
    return;
  }
  if (m_buffer.Count() < n) m_buffer.Reserve(n);
  m_buffer.WriteBytes(data, n);
}

Kelvo_String* Kelvo_String::strcat(const char* text) {
  if (text != nullptr) AppendBytes(text, static_cast<int32_t>(std::strlen(text)));
  return this;
}

Kelvo_String* Kelvo_String::strncat(const char* text, int n) {
  // n is an upper limit: the copy also ends at a NUL before it. memcat copies exactly n bytes.
  if (text != nullptr && n > 0) AppendBytes(text, static_cast<int32_t>(strnlen(text, static_cast<size_t>(n))));
  return this;
}

Kelvo_String* Kelvo_String::memcat(const void* data, int n) {
  AppendBytes(static_cast<const char*>(data), n);
  return this;
}

Kelvo_String* Kelvo_String::sprintf_append(const char* format, ...) {
  va_list args;
  va_start(args, format);
  m_buffer.Format(format, args);
  va_end(args);
  return this;
}

Kelvo_String* Kelvo_String::vsprintf_append(const char* format, va_list args) {
  m_buffer.Format(format, args);
  return this;
}

Kelvo_String* Kelvo_String::addch(char ch, int count) {
  if (count <= 0) return this;
  // Either all count characters fit or nothing is added. Callers get no error, so a changed length
  // is the sign of success.
  if (m_buffer.Count() < count && m_buffer.Reserve(count) < count) return this;
  std::memset(m_buffer.Position(), static_cast<unsigned char>(ch), static_cast<size_t>(count));
  m_buffer.Skip(count);
  return this;
}

// ---- editing ----

Kelvo_String* Kelvo_String::truncate(int n) {
  // Can only shorten; a negative n or one at or past the length changes nothing.
  if (n >= 0 && n < m_buffer.Length()) m_buffer.SetLength(n);
  return this;
}

Kelvo_String* Kelvo_String::truncate_right(int n) {
  const int32_t length = m_buffer.Length();
  // A negative n counts as 0 and removes nothing, while n at or past the length empties the
  // string. "abcdef" with 2 becomes "abcd".
  n = std::max(n, 0);
  m_buffer.SetLength(n >= length ? 0 : length - n);
  return this;
}

Kelvo_String* Kelvo_String::Delete(int pos, int count) {
  const int32_t length = m_buffer.Length();
  if (count <= 0 || pos >= length) return this;
  // Moving a negative pos to 0 does not reduce count: pos -2 with count 3 removes the first three
  // bytes.
  pos = std::max(pos, 0);
  // Written as a subtraction, because pos + count could overflow for a very large count.
  count = std::min(count, length - pos);
  m_buffer.Erase(pos, count);
  return this;
}

// Inserts exactly n bytes, NULs included. A negative pos means the front, and a pos at or past the
// end turns into an append.
void Kelvo_String::InsertBytes(int32_t pos, const char* data, int32_t n) {
  if (n <= 0) return;
  pos = std::max(pos, 0);
  if (pos >= m_buffer.Length()) {
    AppendBytes(data, n);
    return;
  }
  Kelvo_String* source = nullptr;
  // Opening the gap shifts the tail and may move the storage, so data taken from this string is
  // copied out first.
  if (data >= m_buffer.Start() && data <= m_buffer.Start() + m_buffer.Capacity()) {
    source = new Kelvo_String;
    source->memcpy(data, n);
    data = source->data();
  }
  char* gap = m_buffer.OpenGap(pos, n);
  // A null gap means there was no room; the string then keeps its old content.
  if (gap != nullptr) std::memcpy(gap, data, static_cast<size_t>(n));
  delete source;
}

Kelvo_String* Kelvo_String::insert(int pos, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vinsert(pos, format, args);
  va_end(args);
  return this;
}

Kelvo_String* Kelvo_String::vinsert(int pos, const char* format, va_list args) {
  Kelvo_String formatted;
  // Formatting goes into a separate string, so the arguments may point into this one.
  formatted.vsprintf(format, args);
  if (pos >= m_buffer.Length()) {
    strcat(formatted.c_str());  // appended up to its first NUL
  } else {
    InsertBytes(pos, formatted.data(), formatted.m_buffer.Length());
  }
  return this;
}

Kelvo_String* Kelvo_String::insert_char(int pos, char ch, int count) {
  if (count <= 0) return this;
  pos = std::max(pos, 0);
  if (pos >= m_buffer.Length()) return addch(ch, count);
  char* gap = m_buffer.OpenGap(pos, count);
  if (gap != nullptr) std::memset(gap, static_cast<unsigned char>(ch), static_cast<size_t>(count));
  return this;
}

Kelvo_String* Kelvo_String::insert_string(int pos, const char* data, int n) {
  if (data == nullptr || n == 0) return this;
  pos = std::max(pos, 0);
  if (pos >= m_buffer.Length()) return strcat(data);
  if (n < 0) n = static_cast<int>(std::strlen(data));
  InsertBytes(pos, data, n);
  return this;
}

Kelvo_String* Kelvo_String::replace(char from, char to) {
  char* p = m_buffer.Start();
  for (int32_t i = 0, n = m_buffer.Length(); i < n; ++i) {
    if (p[i] == from) p[i] = to;
  }
  return this;
}

Kelvo_String* Kelvo_String::replace(int pos, char ch) {
  if (pos < 0) return this;
  // Past the end exactly one character is appended, without padding: "abc" with pos 10 becomes
  // four characters long.
  if (pos >= m_buffer.Length()) return addch(ch, 1);
  m_buffer.Start()[pos] = ch;
  return this;
}

Kelvo_String* Kelvo_String::replace(int pos, const char* text, int count) {
  const int32_t length = m_buffer.Length();
  if (text == nullptr || pos < 0 || pos >= length) return this;
  if (count < 0) count = static_cast<int>(std::strlen(text));
  // Overwrites in place and does not lengthen the string: "abcdef" with "XYZ" at 4 becomes
  // "abcdXY".
  count = std::min(count, length - pos);
  // memmove, because text may overlap the target when it comes from this string.
  if (count > 0) std::memmove(m_buffer.Start() + pos, text, static_cast<size_t>(count));
  return this;
}

// Replaces the first match at or after pos and returns the position just behind the new text, or
// -1 when nothing was replaced. That position is where replace_all continues.
int Kelvo_String::replace(int pos, const char* what, const char* with) {
  const int32_t length = m_buffer.Length();
  if (what == nullptr || *what == 0) return -1;
  pos = std::max(pos, 0);
  if (pos >= length) return -1;
  const int32_t whatLength = static_cast<int32_t>(std::strlen(what));
  const char* found = SearchBytes(m_buffer.Start() + pos, m_buffer.Start() + length, what, whatLength);
  if (found == nullptr) return -1;
  const int32_t at = static_cast<int32_t>(found - m_buffer.Start());
  m_buffer.Erase(at, whatLength);
  // Null or empty with is a plain deletion, and the result is then the place where the match was.
  const int32_t withLength = with != nullptr ? static_cast<int32_t>(std::strlen(with)) : 0;
  if (withLength == 0) return at;
  if (at >= m_buffer.Length()) {
    AppendBytes(with, withLength);
  } else {
    InsertBytes(at, with, withLength);
  }
  return at + withLength;
}

int Kelvo_String::replace_all(int pos, const char* what, const char* with) {
  int replaced = 0;
  // Continuing behind the inserted text keeps it from being searched again, so replacing "-" by
  // "--" ends: "a-b-c" becomes "a--b--c" with a result of 2.
  for (int next = replace(pos, what, with); next >= 0; next = replace(next, what, with)) ++replaced;
  return replaced;
}

// A negative n counts as 0. fill is used only for growth, which goes through addch, so the length
// stays short if no room can be had.
void Kelvo_String::resize(int n, char fill) {
  const int32_t length = m_buffer.Length();
  if (n < 0) n = 0;
  if (n <= length) {
    m_buffer.SetLength(n);
  } else {
    addch(fill, n - length);
  }
}

void Kelvo_String::SetAt(int pos, char ch) {
  if (pos >= 0 && pos < m_buffer.Length()) m_buffer.Start()[pos] = ch;
}

Kelvo_String* Kelvo_String::Align(char mode, char fill, int width) {
  const int32_t length = m_buffer.Length();
  if (mode != 'L' && mode != 'M' && mode != 'R') return this;
  // Too long for width: 'R' keeps the rightmost bytes, 'L' and 'M' the leftmost. A negative width
  // empties the string.
  if (width < length) {
    if (width < 0) width = 0;
    if (mode == 'R') {
      m_buffer.Erase(0, length - width);
    } else {
      m_buffer.SetLength(width);
    }
    return this;
  }
  // The left half is rounded down, so an odd fill goes to the right: "ab" in width 5 gets one
  // before and two after.
  if (mode == 'M') insert_char(0, fill, (width - length) / 2);
  if (mode == 'R') insert_char(0, fill, width - length);
  // Uses the length after any left fill, so it adds whatever is still missing, which is nothing
  // for 'R'.
  addch(fill, width - m_buffer.Length());
  return this;
}

void Kelvo_String::TrimLeft() {
  int32_t n = 0;
  const char* p = m_buffer.Start();
  while (n < m_buffer.Length() && IsBlank(p[n])) ++n;
  // One erase for the whole run moves the remaining bytes once instead of once per blank.
  if (n > 0) m_buffer.Erase(0, n);
}

void Kelvo_String::TrimRight() {
  int32_t length = m_buffer.Length();
  const char* p = m_buffer.Start();
  while (length > 0 && IsBlank(p[length - 1])) --length;
  m_buffer.SetLength(length);
}

void Kelvo_String::Trim() {
  // The right end goes first, so TrimLeft has fewer bytes to move.
  TrimRight();
  TrimLeft();
}

// Only ASCII letters change: the bytes of a GBK character stay as they are.
Kelvo_String* Kelvo_String::MakeUpper() {
  char* p = m_buffer.Start();
  for (int32_t i = 0, n = m_buffer.Length(); i < n; ++i) {
    if (p[i] >= 'a' && p[i] <= 'z') p[i] = static_cast<char>(p[i] - 'a' + 'A');
  }
  return this;
}

Kelvo_String* Kelvo_String::MakeLower() {
  char* p = m_buffer.Start();
  for (int32_t i = 0, n = m_buffer.Length(); i < n; ++i) {
    if (p[i] >= 'A' && p[i] <= 'Z') p[i] = static_cast<char>(p[i] - 'A' + 'a');
  }
  return this;
}

// Reverses bytes, not characters, so the bytes inside a multi-byte character change order too.
void Kelvo_String::MakeReverse() { std::reverse(m_buffer.Start(), m_buffer.Start() + m_buffer.Length()); }

// ---- reading ----

const char* Kelvo_String::c_str() const { return m_buffer.Text(); }

char Kelvo_String::GetAt(int pos) const {
  // Out of range gives 0, which a caller cannot tell from a stored NUL byte.
  if (pos < 0 || pos >= m_buffer.Length()) return 0;
  return m_buffer.Start()[pos];
}

// Returns a pointer into this string, not a copy. n at or past the length gives the whole text, 0
// or less the empty end.
const char* Kelvo_String::right(int n) const {
  const char* text = c_str();
  const int32_t length = m_buffer.Length();
  if (n >= length) return text;
  if (n <= 0) return text + length;
  return text + length - n;
}

int Kelvo_String::FindLastChar(char ch) const {
  const char* p = m_buffer.Start();
  for (int32_t i = m_buffer.Length() - 1; i >= 0; --i) {
    if (p[i] == ch) return i;
  }
  return -1;
}

// index counts from the start of the string, not from pos, and is -1 whenever the result is null.
const char* Kelvo_String::Find(int pos, const char* what, int& index, int len) const {
  index = -1;
  const int32_t whatLength = PatternLength(what, len);
  const int32_t length = m_buffer.Length();
  pos = std::max(pos, 0);
  if (whatLength <= 0 || pos >= length) return nullptr;
  const char* found = SearchBytes(m_buffer.Start() + pos, m_buffer.Start() + length, what, whatLength);
  if (found == nullptr) return nullptr;
  index = static_cast<int>(found - m_buffer.Start());
  return found;
}

const char* Kelvo_String::FindLast(const char* what, int& index, int len) const {
  index = -1;
  const int32_t whatLength = PatternLength(what, len);
  const int32_t length = m_buffer.Length();
  // Rejecting a pattern longer than the content keeps the first position tried below from lying
  // before start.
  if (whatLength <= 0 || whatLength > length) return nullptr;
  const char* start = m_buffer.Start();
  for (const char* p = start + length - whatLength; p >= start; --p) {
    if (std::memcmp(p, what, static_cast<size_t>(whatLength)) == 0) {
      index = static_cast<int>(p - start);
      return p;
    }
  }
  return nullptr;
}

const char* Kelvo_String::MatchBrack(int pos, const char* open, const char* close, int& openIndex,
                                     int& closeIndex) const {
  // Both results start at -1 and are set only at the end, so a missing mark leaves neither half
  // filled.
  openIndex = -1;
  closeIndex = -1;
  int first = -1;
  const char* result = Find(pos, open, first);
  if (result == nullptr) return nullptr;
  int closing = -1;
  // Gives a provisional closing mark, right unless further opening marks come before it.
  if (Find(first, close, closing) == nullptr) return nullptr;
  const int openLength = static_cast<int>(std::strlen(open));
  const int closeLength = static_cast<int>(std::strlen(close));
  // Opening marks between the first one and the first closing mark.
  int nested = 0;
  int at = first;
  for (;;) {
    int next = -1;
    if (Find(at + openLength, open, next) == nullptr || next >= closing) break;
    ++nested;
    at = next;
  }
  // Each nested opening mark pushes the answer one closing mark on. In "(a(b)c)" the first one is
  // at 4, one nested mark was counted, and the result is 0 and 6.
  for (int i = 0; i < nested; ++i) {
    int next = -1;
    if (Find(closing + closeLength, close, next) == nullptr) return nullptr;
    closing = next;
  }
  openIndex = first;
  closeIndex = closing;
  return result;
}

// ---- comparison ----

int Kelvo_String::Compare(const char* text) const {
  // A string without storage counts as less than any text, even an empty one.
  if (m_buffer.Capacity() <= 0) return -1;
  const unsigned char* a = reinterpret_cast<const unsigned char*>(c_str());
  const unsigned char* b = reinterpret_cast<const unsigned char*>(text ? text : "");
  // strcmp compares bytes as unsigned and stops at the first NUL, so content behind an embedded
  // NUL does not count. The result is then reduced to -1, 0 or 1.
  int r = std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// Passes on strcasecmp's value unreduced: test its sign, not for 1 or -1. Null compares as empty
// text.
int Kelvo_String::CompareNoCase(const char* text) const { return strcasecmp(c_str(), text ? text : ""); }

int operator==(const Kelvo_String& s, const char* text) {
  // Null equals nothing, not even an empty string, unlike in Compare.
  if (text == nullptr) return 0;
  const size_t n = s.length();
  // The whole stored length must match, so a string with an embedded NUL is unequal to any C text.
  return std::strlen(text) == n && std::memcmp(s.data(), text, n) == 0 ? 1 : 0;
}

int operator!=(const Kelvo_String& s, const char* text) {
  if (text == nullptr) return 1;
  const size_t n = s.length();
  if (std::strlen(text) != n) return 1;
  const int r = std::memcmp(text, s.data(), n);
  // More than a yes or no: at equal length it is -1 when text sorts before s and 1 when after.
  // Different lengths give 1 without an order.
  return r == 0 ? 0 : r < 0 ? -1 : 1;
}

int operator==(const Kelvo_String& a, const Kelvo_String& b) { return b == a.c_str(); }
int operator!=(const Kelvo_String& a, const Kelvo_String& b) { return b != a.c_str(); }

// ---- conversions ----

long Kelvo_String::ToInt(int base) {
  // Changes the string itself: blanks at both ends are gone after the call.
  Trim();
  const char* p = c_str();
  // Every base other than 16 is read as decimal.
  if (base != 16) return std::atoi(p);
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  int32_t value = 0;
  for (;; ++p) {
    const char c = *p;
    if (c == 'x' || c == 'X') {
      // An x restarts the number, which is how a prefix is skipped: "0x1F" gives 0, restarts, then
      // 1 * 16 + 15 = 31.
      value = 0;
    } else if (c >= '0' && c <= '9') {
      // Unsigned arithmetic lets long input wrap without undefined behaviour: the last eight
      // digits count, and "FFFFFFFF" gives -1.
      value = static_cast<int32_t>(static_cast<uint32_t>(value) * 16u + static_cast<uint32_t>(c - '0'));
    } else if (c >= 'a' && c <= 'f') {
      value = static_cast<int32_t>(static_cast<uint32_t>(value) * 16u + static_cast<uint32_t>(c - 'a' + 10));
    } else if (c >= 'A' && c <= 'F') {
      value = static_cast<int32_t>(static_cast<uint32_t>(value) * 16u + static_cast<uint32_t>(c - 'A' + 10));
    } else {
      break;
    }
  }
  return negative ? -static_cast<long>(value) : value;
}

double Kelvo_String::ToFloat() const { return strtod_l(c_str(), nullptr, CLocale()); }

char Kelvo_String::ToChar() const {
  const char* p = c_str();
  // The hexadecimal form is tested before the plain '0' below, which would otherwise catch it.
  // "0x41" gives 'A'.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    unsigned value = 0;
    for (const char* q = p + 2;; ++q) {
      const char c = *q;
      if (c == 'x' || c == 'X') {
        value = 0;
      } else if (c >= '0' && c <= '9') {
        value = value * 16 + static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value = value * 16 + static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value = value * 16 + static_cast<unsigned>(c - 'A' + 10);
      } else {
        break;
      }
    }
    // Keeps the low eight bits, so "0x141" gives the same as "0x41".
    return static_cast<char>(value);
  }
  // Any other text starting with 0 means the digit itself; a NUL character is written as a
  // backslash and 0.
  if (p[0] == '0') return '0';
  if (p[0] == '\\') {
    switch (p[1]) {
      case '0': return 0;
      case '\\': return '\\';
      case 'n': return '\n';
      case 'r': return '\r';
      case 't': return '\t';
      default: return ' ';
    }
  }
  // Otherwise the text is a decimal character code: "65" gives 'A', and text without a leading
  // number gives 0.
  return static_cast<char>(std::atoi(p));
}

int32_t Kelvo_String::ToTime(const char* pattern) const {
  struct tm t {};
  // The text is taken as standard time, with no daylight saving in force.
  t.tm_isdst = 0;
  bool yearUnfinished = false;
  if (pattern != nullptr) {
    const char* text = c_str();
    const char* end = text + m_buffer.Length();
    const char* p = pattern;
    while (*p != 0 && text < end && *text != 0) {
      const PatternToken token = NextToken(p);
      if (token.field == Field::Literal) {
        // A literal skips one character of the text whatever it is; separators are not compared.
        ++p;
        ++text;
        continue;
      }
      const int digits = token.field == Field::Year4 ? 4 : 2;
      // Too few characters for the field ends the parsing, and later fields keep their zero. A
      // cut-off four-digit year also rules out a calendar result.
      if (end - text < digits) {
        if (token.field == Field::Year4) yearUnfinished = true;
        break;
      }
      // The characters are read as digits without checking them.
      int value = 0;
      for (int i = 0; i < digits; ++i) value = value * 10 + (text[i] - '0');
      text += digits;
      p += token.letters;
      switch (token.field) {
        case Field::Year4: t.tm_year = value - 1900; break;
        // Two-digit years span 1970 to 2069: 69 gives 2069 and 70 gives 1970.
        case Field::Year2: t.tm_year = value < 70 ? value + 100 : value; break;
        case Field::Month: t.tm_mon = value - 1; break;
        case Field::Day: t.tm_mday = value; break;
        case Field::Hour: t.tm_hour = value; break;
        // A quarter stands for its first minute: 3 gives 30. The lower bound keeps quarter 0 from
        // giving -15.
        case Field::Quarter: t.tm_min = std::max(0, (value - 1) * 15); break;
        case Field::Minute: t.tm_min = value; break;
        case Field::Second: t.tm_sec = value; break;
        case Field::Literal: break;
      }
    }
  }
  // Worked out in 64 bits and without year and month, which have no fixed length in seconds.
  const int64_t duration =
      static_cast<int64_t>(t.tm_sec) + 60LL * t.tm_min + 3600LL * t.tm_hour + 86400LL * t.tm_mday;
  if (!yearUnfinished) {
    // mktime normalises the struct it is given, so it works on a copy.
    struct tm copy = t;
    const time_t calendar = mktime(&copy);
    // Times before 1970 or past 32 bits are no calendar time: the text is a duration.
    if (calendar >= 0 && calendar <= INT32_MAX) return static_cast<int32_t>(calendar);
  }
  // The minus sign marks a duration, the form BreakDown expects for values below its calendar
  // limit.
  return static_cast<int32_t>(-duration);
}

Kelvo_String* Kelvo_String::FormatDate(int32_t time, const char* pattern) {
  // The old text goes before pattern is read, so pattern must not point into this string.
  m_buffer.Clear();
  AppendFormattedTime(m_buffer, time, pattern);
  return this;
}

Kelvo_String* Kelvo_String::Append_FormatDate(int32_t time, const char* pattern) {
  AppendFormattedTime(m_buffer, time, pattern);
  return this;
}

// Returns the seconds covered by the last field of the pattern, not the smallest: "YYYY-MM-DD HH"
// ends at 3600. Years and patterns without fields give 365 days, and a month counts as 30.
int32_t Kelvo_String::GetTimePeriod(const char* pattern) {
  int32_t period = 31536000;
  if (pattern == nullptr) return period;
  for (const char* p = pattern; *p != 0;) {
    const PatternToken token = NextToken(p);
    switch (token.field) {
      case Field::Day: period = 86400; break;
      case Field::Hour: period = 3600; break;
      case Field::Quarter: period = 900; break;
      case Field::Month: period = 2592000; break;
      case Field::Minute: period = 60; break;
      case Field::Second: period = 1; break;
      default: break;
    }
    p += token.letters;
  }
  return period;
}

// ---- binary writing ----

int Kelvo_String::Write(char value) { return m_buffer.PutByte(static_cast<unsigned char>(value)) < 0 ? -1 : 1; }
int Kelvo_String::Write(unsigned char value) { return m_buffer.PutByte(value) < 0 ? -1 : 1; }
int Kelvo_String::Write(short value) { return m_buffer.WriteValue(&value, 2); }
int Kelvo_String::Write(unsigned short value) { return m_buffer.WriteValue(&value, 2); }
int Kelvo_String::Write(int value) { return m_buffer.WriteValue(&value, 4); }
int Kelvo_String::Write(unsigned int value) { return m_buffer.WriteValue(&value, 4); }
// Written as four bytes even where long has eight, so a larger value loses its upper half.
int Kelvo_String::Write(long value) { return Write(static_cast<int>(value)); }
int Kelvo_String::Write(unsigned long value) { return Write(static_cast<unsigned int>(value)); }
int Kelvo_String::Write(float value) { return m_buffer.WriteValue(&value, 4); }
int Kelvo_String::Write(double value) { return m_buffer.WriteValue(&value, 8); }
// Stored as a double in eight bytes, because the size of long double differs between platforms.
int Kelvo_String::Write(long double value) { return Write(static_cast<double>(value)); }

int Kelvo_String::Write(const char* data, int n) {
  if (data == nullptr) return 0;
  if (n < 0) n = static_cast<int>(std::strlen(data));
  const int32_t before = m_buffer.Length();
  AppendBytes(data, n);
  // Measures what was really added, so the result is 0 when nothing could be appended.
  return m_buffer.Length() - before;
}

// ---- Base64 ----

const char* Kelvo_String::Base64Encode(const char* data, int n) {
  if (data == nullptr || n <= 0) return c_str();
  const unsigned char* in = reinterpret_cast<const unsigned char*>(data);
  const int groups = n / 3;
  // Upper limit for the output: four characters per group, a line break after every 20 groups and
  // four for the tail. For 61 bytes that is 80 + 1 + 4 = 85, all of it used.
  const int32_t size = groups * 4 + groups / 20 + 4;
  // Encoding our own text: keep a copy of the source before the storage grows.
  Kelvo_String* source = nullptr;
  if (data >= m_buffer.Start() && data <= m_buffer.Start() + m_buffer.Capacity()) {
    source = new Kelvo_String;
    source->memcpy(data, n);
    in = reinterpret_cast<const unsigned char*>(source->data());
  }
  if (m_buffer.Count() < size) m_buffer.Reserve(size);
  // The output goes straight into the free room behind the content; the length does not change
  // until Skip below.
  char* out = m_buffer.Position();
  char* const begin = out;
  for (int g = 0; g < groups; ++g, in += 3) {
    // Packs three bytes into 24 bits and takes them out six at a time: "Man" is 0x4D616E and
    // becomes "TWFu".
    const uint32_t v = (static_cast<uint32_t>(in[0]) << 16) | (static_cast<uint32_t>(in[1]) << 8) | in[2];
    *out++ = kBase64[v >> 18];
    *out++ = kBase64[(v >> 12) & 63];
    *out++ = kBase64[(v >> 6) & 63];
    *out++ = kBase64[v & 63];
    // Breaks the line after 80 characters, also when that group was the last.
    if ((g + 1) % 20 == 0) *out++ = '\n';
  }
  const int rest = n - groups * 3;
  // Left-over bytes are filled up with zero bits and padded to four characters: "M" gives "TQ=="
  // and "Ma" gives "TWE=".
  if (rest == 1) {
    *out++ = kBase64[in[0] >> 2];
    *out++ = kBase64[(in[0] & 3) << 4];
    *out++ = '=';
    *out++ = '=';
  } else if (rest == 2) {
    *out++ = kBase64[in[0] >> 2];
    *out++ = kBase64[((in[0] & 3) << 4) | (in[1] >> 4)];
    *out++ = kBase64[(in[1] & 15) << 2];
    *out++ = '=';
  }
  m_buffer.Skip(static_cast<int32_t>(out - begin));
  // Must stay behind the loop and the tail, because in may point into this copy.
  delete source;
  return c_str();
}

const char* Kelvo_String::Base64Decode(const char* text) {
  return Base64Decode(text, text != nullptr ? static_cast<int>(std::strlen(text)) : 0);
}

const char* Kelvo_String::Base64Decode(const char* text, int n) {
  if (text == nullptr || n <= 0) return c_str();
  // Decoding into a separate string lets text be this string's own content, which is unchanged
  // until the final append.
  Kelvo_String decoded;
  int group[4];
  int collected = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Base64Encode breaks lines between whole groups, so its output loses nothing here.
    if (c == '\r' || c == '\n') {
      collected = 0;  // a line break discards a partly collected group
      continue;
    }
    const int v = Base64Value(c);
    // A character outside the alphabet, a blank included, ends the decoding; the groups finished
    // before it are kept.
    if (v < 0) break;
    group[collected++] = v;
    if (collected < 4) continue;
    collected = 0;
    // The mask turns padding into zero bits, so the shifts work for full and padded groups alike.
    const uint32_t bits = (static_cast<uint32_t>(group[0] & 63) << 18) | (static_cast<uint32_t>(group[1] & 63) << 12) |
                          (static_cast<uint32_t>(group[2] & 63) << 6) | static_cast<uint32_t>(group[3] & 63);
    decoded.Write(static_cast<char>(bits >> 16));
    // Padding in third place leaves one byte, in fourth place two. The loop goes on afterwards, so
    // padded pieces joined together decode in one call.
    if (group[2] == 64) continue;
    decoded.Write(static_cast<char>(bits >> 8));
    if (group[3] == 64) continue;
    decoded.Write(static_cast<char>(bits));
  }
  // Appends to the existing content. A last group of fewer than four characters has produced no
  // bytes.
  AppendBytes(decoded.data(), decoded.m_buffer.Length());
  return c_str();
}
