/*
 * Keeps an INI-like text file as a tree of sections that can be searched, edited and written back
 * with its comments. Read splits the file into lines and ParseLine hangs sections, entries and
 * plain text lines below m_root; Dump walks that tree through WriteTree and, for a regular file,
 * puts the result in place by a rename. The path and movement calls set m_current: typed reads and
 * writes need it and fail when it is null, while child lookups and the key walk fall back to the
 * root through Working(). A caller therefore reads a file, selects a section, works on its keys
 * and calls Dump to store changes. The profile functions at the end run such a round on a local
 * object per call.
 */
#include "Kelvo_XIni.h"

#include <fcntl.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Kelvo_Hash.h"
#include "Kelvo_KValueTable.h"
#include "Kelvo_StringArray.h"
#include "Kelvo_Value.h"
#include "OsFiles.h"
#include "StreamReader.h"
#include "StreamWriter.h"

namespace {

// Finding, adding and dropping a group must take the hash modulo this same number, or a name is
// looked for in the wrong chain.
constexpr uint32_t kNameBuckets = 197;
// The two header forms, "[name]" and "<name>". The mark is kept as the quote mark of the section's
// name, so it travels with m_name and Form() reads it back.
constexpr char kSquareForm = '[';
constexpr char kAngleForm = '<';
// Widths and precisions taken from path arguments stay within reason.
constexpr int kMaxFieldWidth = 65535;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Shortens the view and copies nothing, so the result lives only as long as the text behind it. An
// empty or all-blank view comes back empty.
std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return TrimRight(s);
}

// substr cuts at the end of s, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Copies by length, not up to a NUL, so a view into the middle of a line gives just its own bytes.
Kelvo_String Bytes(std::string_view s) {
  Kelvo_String text;
  text.memcpy(s.data(), static_cast<int>(s.size()));
  return text;
}

// Names, keys and values are stored one per line in the file, so callers refuse text for which
// this is true.
bool HasLineBreak(const char* data, size_t n) {
  return std::memchr(data, '\n', n) != nullptr || std::memchr(data, '\r', n) != nullptr;
}

bool HasLineBreak(const char* text) { return HasLineBreak(text, std::strlen(text)); }

// Made on first use and kept for the life of the process. Numbers in the file and in paths thus
// use '.' as decimal point whatever locale the program has set.
locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// Digits accumulate in base 16, an 'x' starts again from 0 (so "0x1F" is 31),
// anything else ends the number.
uint32_t HexNumber(const char* p) {
  // Unsigned arithmetic drops the high bits, so a long number keeps its low 32: "0123456789" gives
  // 0x23456789. The terminating NUL ends the loop like any other foreign character.
  uint32_t n = 0;
  for (;; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      n = n * 16 + static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      n = n * 16 + static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      n = n * 16 + static_cast<uint32_t>(c - 'A' + 10);
    } else if (c == 'x' || c == 'X') {
      n = 0;
    } else {
      return n;
    }
  }
}

// A value beginning with '0' is hexadecimal, anything else decimal as atol reads it; the low 32 bits.
uint32_t IntegerOf(const char* text) {
  // The leading zero changes the base: "10" gives 10, but "010" gives 16. A minus sign goes the
  // decimal way, so "-1" gives 0xFFFFFFFF, which the signed readers turn back into -1.
  if (text[0] == '0') return HexNumber(text);
  return static_cast<uint32_t>(strtol_l(text, nullptr, 10, CLocale()));
}

// The hexadecimal rule of IntegerOf does not apply here: "010" is 10.0. Text without a number
// gives 0.
double FloatOf(const char* text) { return strtod_l(text, nullptr, CLocale()); }

// The value text of a char: printable bytes as themselves, a few escapes, the rest in hexadecimal.
// A '0' is written in hexadecimal too, since a value beginning with '0' reads as a number.
Kelvo_String CharText(unsigned char byte, uint32_t widened) {
  Kelvo_String text;
  // ReadByteValue undoes these escapes, so a new one needs a case there too. A blank must be
  // escaped because the parser trims values, and a backslash because it introduces an escape.
  switch (byte) {
    case '\t':
      text = "\\t";
      break;
    case '\n':
      text = "\\n";
      break;
    case '\r':
      text = "\\r";
      break;
    case ' ':
      text = "\\space";
      break;
    case '\\':
      text = "\\\\";
      break;
    default:
      // '0' falls through to the number form: it is written as "0x30", since a bare "0" would be
      // read back as the byte 0.
      if (byte >= '!' && byte <= '~' && byte != '0') {
        text.addch(static_cast<char>(byte), 1);
      } else {
        // widened carries the sign of a char, so the byte 0xE9 of a negative char becomes
        // "0xffffffe9". Reading keeps the low byte and gets 0xE9 again.
        text.sprintf("0x%x", widened);
      }
      break;
  }
  return text;
}

}  // namespace

// ---- sections ----

class XIniSection {
 public:
  // The sections below one section that share a name, in order of appearance.
  struct Group {
    // The key of the hash lookup; the form of the sections does not count, so "[a]" and "<a>"
    // below the root share one group.
    Kelvo_String m_name;
    // Owns the sections. The index in this vector is the n of "name[n]", so removing one moves the
    // later ones down.
    std::vector<std::unique_ptr<XIniSection>> m_sections;
    // Links groups whose names fall into the same bucket; not owning, m_groups holds them.
    Group* m_nextInBucket = nullptr;
  };

  XIniSection(std::string_view name, char form, XIniSection* parent) : m_name(Bytes(name)), m_parent(parent) {
    // Must follow the name's construction, as the form is an attribute of that string.
    m_name.SetQuote(form);
    m_entries.SetCaseFlag(1);
  }

  // Deep trees are taken apart level by level here, not by recursion, so a
  // file of many nested sections cannot exhaust the stack.
  ~XIniSection() {
    std::vector<std::unique_ptr<XIniSection>> pending;
    TakeChildren(pending);
    while (!pending.empty()) {
      std::unique_ptr<XIniSection> section = std::move(pending.back());
      pending.pop_back();
      // The children move to the list before this section dies at the end of the round, so its own
      // destructor finds none and the nesting of destructor calls stays flat.
      section->TakeChildren(pending);
    }
  }

  // Children hold a raw pointer to their parent, which a member-wise copy would leave aimed at the
  // old tree. Copies are made by CopyOwn and CopyTree.
  XIniSection(const XIniSection&) = delete;
  XIniSection& operator=(const XIniSection&) = delete;

  char Form() const { return m_name.GetQuote(); }

  // ---- children ----

  Group* FindGroup(const char* name) const {
    // The bucket array does not exist until the first child is added, so a leaf section answers
    // here without hashing.
    if (name == nullptr || !m_buckets) return nullptr;
    for (Group* group = m_buckets[Kelvo_HashKey(name) % kNameBuckets]; group != nullptr;
         group = group->m_nextInBucket) {
      if (std::strcmp(group->m_name.c_str(), name) == 0) return group;
    }
    return nullptr;
  }

  // The child of that name at position n (negative or past the last: the last).
  XIniSection* Child(const char* name, int n, int* position) const {
    Group* group = FindGroup(name);
    if (group == nullptr || group->m_sections.empty()) return nullptr;
    const int count = static_cast<int>(group->m_sections.size());
    // With three sections of the name, n = 1 gives position 1, while n = -1 and n = 7 both give
    // position 2.
    const int at = n < 0 || n >= count ? count - 1 : n;
    // Written on success only; a caller that reads it afterwards gives it a value beforehand or
    // checks the result.
    if (position != nullptr) *position = at;
    return group->m_sections[static_cast<size_t>(at)].get();
  }

  // Takes ownership and returns the section as a plain pointer. That pointer stays good while the
  // tree grows, since the vectors move the owning pointers and not the sections.
  XIniSection* AppendChild(std::unique_ptr<XIniSection> child) {
    child->m_parent = this;
    const char* name = child->m_name.c_str();
    Group* group = FindGroup(name);
    if (group == nullptr) {
      // The trailing () sets all the chain heads to null; FindGroup relies on that to end its
      // search.
      if (!m_buckets) m_buckets.reset(new Group*[kNameBuckets]());
      m_groups.push_back(std::make_unique<Group>());
      group = m_groups.back().get();
      group->m_name = name;
      // A new group goes to the head of its chain. The order in which names are listed and written
      // comes from m_groups, so the chain order does not matter.
      Group*& head = m_buckets[Kelvo_HashKey(name) % kNameBuckets];
      group->m_nextInBucket = head;
      head = group;
    }
    group->m_sections.push_back(std::move(child));
    return group->m_sections.back().get();
  }

  // Gives 0 also for a section that is not a child here, so the result alone does not prove
  // membership.
  int PositionOf(const XIniSection* child) const {
    if (Group* group = FindGroup(child->m_name.c_str())) {
      for (size_t i = 0; i < group->m_sections.size(); ++i) {
        if (group->m_sections[i].get() == child) return static_cast<int>(i);
      }
    }
    return 0;
  }

  // Compares addresses, so the right one goes even among sections with equal names. The section is
  // destroyed with everything below it, and pointers to it, m_current included, must not be used
  // afterwards.
  void RemoveChild(const XIniSection* child) {
    Group* group = child != nullptr ? FindGroup(child->m_name.c_str()) : nullptr;
    if (group == nullptr) return;
    auto& sections = group->m_sections;
    for (auto it = sections.begin(); it != sections.end(); ++it) {
      if (it->get() == child) {
        sections.erase(it);
        break;
      }
    }
    // An empty group is not kept: GroupCount counts names that have at least one section.
    if (sections.empty()) DropGroup(group);
  }

  // n below 0: all of that name.
  void RemoveChildren(const char* name, int n) {
    Group* group = FindGroup(name);
    if (group == nullptr) return;
    if (n < 0) {
      DropGroup(group);
      return;
    }
    // Child limits n to the last position, so removing number 7 of three sections removes the
    // third. A missing section arrives as NULL and is ignored.
    RemoveChild(Child(name, n, nullptr));
  }

  int GroupCount() const { return static_cast<int>(m_groups.size()); }
  // There is no range check; i must lie between 0 and GroupCount() - 1.
  Group& GroupAt(int i) const { return *m_groups[static_cast<size_t>(i)]; }

  // ---- entries ----

  // The strings of a key's entry ([0] the value text, [1] the trailing comment), or NULL.
  Kelvo_StringArray* Strings(const char* key) {
    if (key == nullptr) return nullptr;
    Kelvo_Value* value = m_entries.GetValue(key);
    return value != nullptr ? value->GetStringArray() : nullptr;
  }

  // The string belongs to the entry. Setting the key again or removing it ends the string's life,
  // so callers copy what they want to keep.
  const Kelvo_String* ValueText(const char* key) {
    Kelvo_StringArray* strings = Strings(key);
    return strings != nullptr && strings->GetSize() > 0 ? strings->GetAt(0) : nullptr;
  }

  // An existing key keeps its place.
  void SetEntry(const char* key, const Kelvo_String& text, char quote, const Kelvo_String& comment) {
    Kelvo_Value* value = m_entries.Insert(key);
    // Init throws the old strings away, so the two additions below land at positions 0 and 1 for a
    // repeated key too. It also means that text and comment must not be the entry's own strings.
    value->Init(VALUE_STRING_ARRAY);
    Kelvo_StringArray* strings = value->GetStringArray();
    // The quote mark is remembered on the string itself; WriteOwnLines puts it around the value
    // again, and 0 means the value stood bare.
    strings->Add(text)->SetQuote(quote);
    strings->Add(comment)->SetQuote(0);
  }

  // Position -1 appends a pair without a string key. Key lookups pass it by, while the writer
  // meets it in its place between the entries; blank lines are kept this way as well.
  void AddTextLine(std::string_view text) { m_entries.InsertAt(-1)->Set(text.data(), static_cast<int>(text.size())); }

  // Visits every entry in order, then puts the table's cursor back where the
  // key-name walk left it (the walk itself moves it).
  template <class Visit>
  void ForEachEntry(Visit visit) {
    Kelvo_Key* key = nullptr;
    for (Kelvo_Value* value = m_entries.GetFirst(key); value != nullptr; value = m_entries.GetNext(key)) {
      visit(*key, *value);
    }
    // Called for its effect on the table's cursor, not for its result. Without it, writing the
    // file in the middle of a FirstKeyName / NextKeyName walk would leave the walk at the end. The
    // visitor must not add or remove entries.
    if (m_cursorIndex >= 0 && m_cursorIndex < static_cast<int>(m_entries.GetCount())) m_entries.GetAt(m_cursorIndex);
  }

  const char* FirstKeyName() {
    Kelvo_Key* key = nullptr;
    Kelvo_Value* value = m_entries.GetFirst(key);
    // m_cursorIndex mirrors the table's own cursor, which cannot be asked for its position here.
    // Both must move together, so entries are walked through these methods or ForEachEntry.
    m_cursorIndex = value != nullptr ? 0 : -1;
    return value != nullptr ? key->GetSKey() : nullptr;
  }

  const char* NextKeyName() {
    Kelvo_Key* key = nullptr;
    Kelvo_Value* value = m_entries.GetNext(key);
    // A finished walk sets -1, which tells ForEachEntry and RemoveKey that there is no place to
    // restore.
    m_cursorIndex = value != nullptr ? m_cursorIndex + 1 : -1;
    return value != nullptr ? key->GetSKey() : nullptr;
  }

  void RemoveKey(const char* key) {
    if (key == nullptr || m_entries.GetValue(key) == nullptr) return;
    // With no walk under way there is no position to correct, and the search through all entries
    // is saved.
    if (m_cursorIndex < 0) {
      m_entries.Remove(key);
      return;
    }
    // Finds the place of the key counted over all pairs, text lines included, because
    // m_cursorIndex counts them too. ForEachEntry puts the cursor back before the removal below.
    int position = -1;
    int i = 0;
    ForEachEntry([&](Kelvo_Key& k, Kelvo_Value&) {
      if (position < 0 && k.GetType() == Kelvo_Key::KEY_STRING && k == key) position = i;
      ++i;
    });
    // The table steps a cursor that stood on the removed pair to the next one.
    m_entries.Remove(key);
    // A removal before the cursor shifts it: standing at 3 and removing pair 1 leaves the same
    // pair at 2. Removing the pair at the cursor keeps the number, which now means the following
    // pair, unless it was the last.
    if (position < m_cursorIndex) {
      --m_cursorIndex;
    } else if (position == m_cursorIndex && m_cursorIndex >= static_cast<int>(m_entries.GetCount())) {
      m_cursorIndex = -1;
    }
  }

  Kelvo_String m_name;  // quote mark: '[' square, '<' angle, 0 for the root
  // What followed the ']' or '>' of the header, blanks included, so that a comment there is
  // written back as it was.
  Kelvo_String m_headerTail;
  // What followed the closing tag. A square section has one as well when a closing tag ended it.
  Kelvo_String m_closingTail;
  // Keyed entries and unkeyed text lines together, in file order.
  Kelvo_KValueTable m_entries;
  // Not owned; NULL marks the root, and AppendChild sets it for the others.
  XIniSection* m_parent;

 private:
  // The moved-from pointers in the groups are empty, so the groups and the buckets pointing at
  // them are cleared at once.
  void TakeChildren(std::vector<std::unique_ptr<XIniSection>>& into) {
    for (auto& group : m_groups) {
      for (auto& section : group->m_sections) into.push_back(std::move(section));
    }
    m_groups.clear();
    m_buckets.reset();
  }

  void DropGroup(Group* group) {
    // link is the address of the pointer that leads to the group, so the head of a chain and a
    // later member are unlinked alike. The group must be in this table: the loop has no test for
    // the end of the chain.
    Group** link = &m_buckets[Kelvo_HashKey(group->m_name.c_str()) % kNameBuckets];
    while (*link != group) link = &(*link)->m_nextInBucket;
    *link = group->m_nextInBucket;
    std::unique_ptr<Group> owned;  // its sections go when the lists no longer hold it
    for (auto it = m_groups.begin(); it != m_groups.end(); ++it) {
      if (it->get() == group) {
        owned = std::move(*it);
        m_groups.erase(it);
        break;
      }
    }
    // FindGroup takes a missing bucket array as "no children", and the next AppendChild makes a
    // new one.
    if (m_groups.empty()) m_buckets.reset();
  }

  std::vector<std::unique_ptr<Group>> m_groups;  // in order of first appearance
  std::unique_ptr<Group*[]> m_buckets;           // with the first name, released with the last
  int m_cursorIndex = -1;                        // where the key-name walk stands; -1 none
};

namespace {

// Name, form, tails and entries, without children.
std::unique_ptr<XIniSection> CopyOwn(XIniSection& from) {
  // The parent stays NULL: right for the copy of a root, and AppendChild fills it in for the rest.
  auto to =
      std::make_unique<XIniSection>(std::string_view(from.m_name.data(), from.m_name.length()), from.Form(), nullptr);
  to->m_headerTail = from.m_headerTail;
  to->m_closingTail = from.m_closingTail;
  // Pair by pair: a table assignment would merge the unkeyed text lines into one.
  from.ForEachEntry([&](Kelvo_Key& key, Kelvo_Value& value) {
    if (key.GetType() == Kelvo_Key::KEY_STRING) {
      Kelvo_Key copy(key);
      *to->m_entries.Insert(copy) = value;
    } else {
      *to->m_entries.InsertAt(-1) = value;
    }
  });
  return to;
}

std::unique_ptr<XIniSection> CopyTree(XIniSection& from) {
  std::unique_ptr<XIniSection> root = CopyOwn(from);
  // Each pair is a source section and its finished copy whose children are still to come. The
  // explicit list replaces recursion, so deep trees cost heap and not stack.
  std::vector<std::pair<XIniSection*, XIniSection*>> pending{{&from, root.get()}};
  while (!pending.empty()) {
    auto [source, target] = pending.back();
    pending.pop_back();
    for (int g = 0; g < source->GroupCount(); ++g) {
      for (auto& child : source->GroupAt(g).m_sections) {
        // All children of one source are appended in a single pass, so siblings keep their order
        // even though the pending list is worked off from its end.
        XIniSection* copy = target->AppendChild(CopyOwn(*child));
        pending.emplace_back(child.get(), copy);
      }
    }
  }
  return root;
}

// The levels of a path from the root down: "name", or "name[n]" past the first of that name.
Kelvo_String PathOf(const XIniSection* section) {
  std::vector<const XIniSection*> chain;
  // Climbs from the section and stops before the root, which has no name in a path; the loop below
  // reads the chain backwards.
  for (; section != nullptr && section->m_parent != nullptr; section = section->m_parent) chain.push_back(section);
  Kelvo_String path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const XIniSection* s = *it;
    // The third "b" below the first "a" gives "a.b[2]", a form that VSetSectionName can resolve
    // again.
    const int position = s->m_parent->PositionOf(s);
    if (path.length() != 0) path.addch('.', 1);
    path.strcat(s->m_name.c_str());
    if (position > 0) path.sprintf_append("[%d]", position);
  }
  return path;
}

// "name" or "name[n]" below parent.
XIniSection* FindLevel(const XIniSection* parent, std::string_view level, int* position) {
  const size_t bracket = level.find('[');
  // A level without a bracket is looked up as it stands, blanks included; before a bracket the
  // name is trimmed.
  if (bracket == std::string_view::npos) return parent->Child(std::string(level).c_str(), 0, position);
  const std::string name(Trim(level.substr(0, bracket)));
  const std::string number(level.substr(bracket + 1));
  // strtol stops at the ']', so "srv[2]" asks for position 2, "srv[]" for 0 and "srv[-1]" for the
  // last one. The clamp below keeps a huge number from changing its sign when cut to int.
  const long n = strtol(number.c_str(), nullptr, 10);
  return parent->Child(name.c_str(), static_cast<int>(std::clamp<long>(n, INT_MIN, INT_MAX)), position);
}

// ---- path expansion ----

// One conversion rendered by the C library's printf in the C locale.
template <class T>
void AppendRendered(std::string& out, const std::string& pattern, T value) {
  // uselocale affects this thread alone. The previous locale must be put back at the end, or the
  // caller's later output would change.
  const locale_t previous = uselocale(CLocale());
  char text[256];
  const int n = std::snprintf(text, sizeof text, pattern.c_str(), value);
  // snprintf returns the length it needed without the NUL: a result of 256 or more was cut short
  // and is rendered again into a string of n + 1 bytes. A negative result, such as from an
  // unconvertible wide text, adds nothing.
  if (n >= static_cast<int>(sizeof text)) {
    std::string large(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(large.data(), large.size(), pattern.c_str(), value);
    out.append(large.data(), static_cast<size_t>(n));
  } else if (n > 0) {
    out.append(text, static_cast<size_t>(n));
  }
  uselocale(previous);
}

enum class Length { None, Char, Short, Long, LongLong, LongDouble, Max, Size, Difference };

// Expands format as printf does into out and notes where each '.' of the
// format itself lands: those end the path's levels, while a '.' produced by a
// conversion stays inside its level. A NULL text adds nothing, a conversion
// the path does not know takes one argument and adds nothing.
void ExpandPath(const char* format, va_list args, std::string& out, std::vector<size_t>& boundaries) {
  // Taken first, as later library calls may change errno, and "%m" must report the value the
  // caller had.
  const int savedErrno = errno;
  va_list ap;
  // Works on a copy, so the caller's list is not advanced and va_end here matches this va_copy.
  va_copy(ap, args);
  const char* p = format;
  while (*p != 0) {
    if (*p != '%') {
      // The offset is that of the '.' about to be added. The format "a.%s" with the text "x.y"
      // gives "a.x.y" and the single boundary 1, so "x.y" remains one level.
      if (*p == '.') boundaries.push_back(out.size());
      out.push_back(*p++);
      continue;
    }
    ++p;
    if (*p == '%') {
      out.push_back('%');
      ++p;
      continue;
    }
    // The conversion is put together again piece by piece, so that '*' values can be inserted as
    // digits and the length letter replaced to suit the type actually passed.
    std::string pattern = "%";
    while (*p != 0 && std::strchr("-+ #0", *p) != nullptr) pattern.push_back(*p++);
    // Reads a width or precision from the next int argument for '*', or from digits in the format.
    // Its size is held to kMaxFieldWidth, which bounds the memory one conversion can ask for.
    auto number = [&p, &ap](bool* negative) {
      long n = 0;
      if (*p == '*') {
        ++p;
        const int value = va_arg(ap, int);
        *negative = value < 0;
        // Widened before the sign is turned, since the most negative int has no positive int
        // counterpart where long is wider.
        n = value < 0 ? -static_cast<long>(value) : value;
      } else {
        while (*p >= '0' && *p <= '9') n = std::min<long>(n * 10 + (*p++ - '0'), kMaxFieldWidth);
      }
      return std::min<long>(n, kMaxFieldWidth);
    };
    if (*p == '*' || (*p >= '1' && *p <= '9')) {
      bool negative = false;
      const long width = number(&negative);
      // As in printf, a negative '*' width means left-justified: -8 becomes the flag '-' and the
      // width 8.
      if (negative) pattern.push_back('-');
      pattern += std::to_string(width);
    }
    if (*p == '.') {
      ++p;
      bool negative = false;
      const long precision = number(&negative);
      // A negative '*' precision counts as not given. A '.' with no digits after it leaves 0, so
      // "%.f" is rendered with ".0".
      if (!negative) {
        pattern.push_back('.');
        pattern += std::to_string(precision);
      }
    }
    Length length = Length::None;
    // The two-letter lengths are tested before the single letters; otherwise "hh" would be taken
    // as 'h' with a conversion 'h'.
    if (p[0] == 'h' && p[1] == 'h') {
      length = Length::Char, p += 2;
    } else if (p[0] == 'l' && p[1] == 'l') {
      length = Length::LongLong, p += 2;
    } else if (*p == 'h') {
      length = Length::Short, ++p;
    } else if (*p == 'l') {
      length = Length::Long, ++p;
    } else if (*p == 'q') {
      length = Length::LongLong, ++p;
    } else if (*p == 'L') {
      length = Length::LongDouble, ++p;
    } else if (*p == 'j') {
      length = Length::Max, ++p;
    } else if (*p == 'z') {
      length = Length::Size, ++p;
    } else if (*p == 't') {
      length = Length::Difference, ++p;
    }
    if (*p == 0) break;  // the format ends inside a conversion
    const char conversion = *p++;
    switch (conversion) {
      case 'd':
      case 'i': {
        // The argument must be fetched with the type the caller passed, or the following ones are
        // read wrongly. After that it fits a long long, so a single "lld" pattern serves all
        // lengths.
        long long value;
        switch (length) {
          case Length::Char:
            // Narrowed as printf does it: "%hhd" with 300 prints 44.
            value = static_cast<signed char>(va_arg(ap, int));
            break;
          case Length::Short:
            value = static_cast<short>(va_arg(ap, int));
            break;
          case Length::Long:
            value = va_arg(ap, long);
            break;
          case Length::LongLong:
          case Length::LongDouble:
            value = va_arg(ap, long long);
            break;
          case Length::Max:
            value = va_arg(ap, intmax_t);
            break;
          case Length::Size:
            value = va_arg(ap, ssize_t);
            break;
          case Length::Difference:
            value = va_arg(ap, ptrdiff_t);
            break;
          default:
            value = va_arg(ap, int);
            break;
        }
        AppendRendered(out, pattern + "lld", value);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        // The unsigned counterpart, rendered with "ll" and the original letter: "%04hX" becomes
        // "%04llX", and 0x1ABCD is first cut to 0xABCD.
        unsigned long long value;
        switch (length) {
          case Length::Char:
            value = static_cast<unsigned char>(va_arg(ap, unsigned int));
            break;
          case Length::Short:
            value = static_cast<unsigned short>(va_arg(ap, unsigned int));
            break;
          case Length::Long:
            value = va_arg(ap, unsigned long);
            break;
          case Length::LongLong:
          case Length::LongDouble:
            value = va_arg(ap, unsigned long long);
            break;
          case Length::Max:
            value = va_arg(ap, uintmax_t);
            break;
          case Length::Size:
            value = va_arg(ap, size_t);
            break;
          case Length::Difference:
            value = static_cast<unsigned long long>(va_arg(ap, ptrdiff_t));
            break;
          default:
            value = va_arg(ap, unsigned int);
            break;
        }
        AppendRendered(out, pattern + "ll" + conversion, value);
        break;
      }
      case 'c':
        AppendRendered(out, pattern + "c", va_arg(ap, int));
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        // long double has to be fetched as its own type; float arguments arrive as double by the
        // language's promotion.
        if (length == Length::LongDouble) {
          AppendRendered(out, pattern + "L" + conversion, va_arg(ap, long double));
        } else {
          AppendRendered(out, pattern + conversion, va_arg(ap, double));
        }
        break;
      case 's':
        if (length == Length::Long) {
          const wchar_t* text = va_arg(ap, const wchar_t*);
          // The argument is already consumed when it is tested, so a NULL text leaves the
          // following arguments in step.
          if (text != nullptr) AppendRendered(out, pattern + "ls", text);
        } else {
          const char* text = va_arg(ap, const char*);
          if (text != nullptr) AppendRendered(out, pattern + "s", text);
        }
        break;
      case 'p':
        AppendRendered(out, pattern + "p", va_arg(ap, void*));
        break;
      case 'm': {
        char buffer[256];
        // Takes no argument, so the list does not move.
        AppendRendered(out, pattern + "s", static_cast<const char*>(strerror_r(savedErrno, buffer, sizeof buffer)));
        break;
      }
      case 'n':
        // Takes its pointer and writes nothing through it.
        (void)va_arg(ap, void*);
        break;
      default:
        (void)va_arg(ap, int);
        break;
    }
  }
  va_end(ap);
}

// ---- writing ----

// Lays the lines out through a StreamWriter and remembers whether any write failed.
class LayoutWriter {
 public:
  // The handle stays the caller's: the destructor detaches it, and Dump closes it after the tree
  // is written.
  explicit LayoutWriter(int handle) { m_writer.Attach(handle); }
  ~LayoutWriter() { m_writer.Detach(); }
  LayoutWriter(const LayoutWriter&) = delete;
  LayoutWriter& operator=(const LayoutWriter&) = delete;

  // A comment, blank or unparsable line; the reader's block-comment state follows it.
  void TextLine(const Kelvo_String& text) {
    const char* t = text.c_str();
    if (m_inBlock) {
      if (t[0] == '*' && t[1] == '/') m_inBlock = false;
    } else if (t[0] == '/' && t[1] == '*') {
      m_inBlock = true;
    }
    Kelvo_String line;
    line.sprintf("%s\n", t);
    Put(line);
  }

  // A header, key or closing line. A block comment left open by the lines
  // before it (an unclosed "/*" at the end of a section) would turn it into a
  // comment when the file is read again, so the block is closed first.
  void StructuralLine(const Kelvo_String& line) {
    if (m_inBlock) {
      Put(Kelvo_String("*/\n"));
      m_inBlock = false;
    }
    Put(line);
  }

  // Called once after the last line, since bytes may still wait in the stream. A failure of any
  // earlier Put counts too.
  bool Finish() { return m_writer.Flush() > 0 && !m_failed; }

 private:
  void Put(const Kelvo_String& line) {
    const int32_t n = static_cast<int32_t>(line.length());
    // After the first failed or short write nothing more is sent, and the failure sticks until
    // Finish reports it.
    if (m_failed || m_writer.WriteBytes(line.data(), n) != n) m_failed = true;
  }

  StreamWriter m_writer;
  bool m_failed = false;
  // Follows the text just written, as the parser's own flag would when reading it back.
  bool m_inBlock = false;
};

// The separating space goes in only when the tail does not already begin with
// a blank, so that a file read and written again stays the same.
const char* TailSeparator(const Kelvo_String& tail) { return IsBlank(tail.c_str()[0]) ? "" : " "; }

void WriteOwnLines(LayoutWriter& out, XIniSection& section, int depth) {
  const Kelvo_String indent('\t', depth);
  const char* tabs = depth > 0 ? indent.c_str() : "";
  const bool named = section.m_parent != nullptr;
  // Keys stand one tab deeper than their section's header and keys of the root at the margin. The
  // parser trims lines, so indentation is for the human reader only.
  const char* inner = named ? "\t" : "";
  Kelvo_String line;
  if (named && section.Form() == kAngleForm) {
    // With an empty tail a blank is left at the end of the line; the parser trims it, so the tail
    // comes back empty.
    line.sprintf("%s<%s>%s%s\n", tabs, section.m_name.c_str(), TailSeparator(section.m_headerTail),
                 section.m_headerTail.c_str());
    out.StructuralLine(line);
  } else if (named) {
    line.sprintf("[%s]%s%s\n", section.m_name.c_str(), TailSeparator(section.m_headerTail),
                 section.m_headerTail.c_str());
    out.StructuralLine(line);
  }
  section.ForEachEntry([&](Kelvo_Key& key, Kelvo_Value& value) {
    if (key.GetType() != Kelvo_Key::KEY_STRING) {
      // Text lines go out without indentation, as they were trimmed when read.
      if (const Kelvo_String* text = value.GetString()) out.TextLine(*text);
      return;
    }
    const Kelvo_StringArray* strings = value.GetStringArray();
    // Both the value and the comment are needed below; a pair that is not such an array is left
    // out.
    if (strings == nullptr || strings->GetSize() < 2) return;
    const Kelvo_String& text = *strings->GetAt(0);
    const Kelvo_String& comment = *strings->GetAt(1);
    if (text.GetQuote() != 0) {
      // The comment follows the closing quote directly, because the parser keeps the blanks in
      // front of it: the line k = "a" // n has the comment " // n".
      line.sprintf("%s%s%s = %c%s%c%s\n", tabs, inner, key.GetSKey(), text.GetQuote(), text.c_str(), text.GetQuote(),
                   comment.c_str());
    } else {
      // A value ending in '/' written against its "//" comment would be read
      // back with the comment starting one slash early; a blank between them
      // is trimmed again on reading.
      const bool apart = text.length() > 0 && text.c_str()[text.length() - 1] == '/' && comment.length() > 0;
      line.sprintf("%s%s%s = %s%s%s\n", tabs, inner, key.GetSKey(), text.c_str(), apart ? " " : "", comment.c_str());
    }
    out.StructuralLine(line);
  });
}

void WriteClosingLine(LayoutWriter& out, XIniSection& section, int depth) {
  // The root has no tags, and a square section ends where the next one starts; CloseSquareSection
  // covers the cases in which it needs a tag.
  if (section.m_parent == nullptr || section.Form() != kAngleForm) return;
  const Kelvo_String indent('\t', depth);
  Kelvo_String line;
  line.sprintf("%s</%s>%s%s\n", depth > 0 ? indent.c_str() : "", section.m_name.c_str(),
               TailSeparator(section.m_closingTail), section.m_closingTail.c_str());
  out.StructuralLine(line);
}

// A square section has no closing line of its own, so an angle section of
// the root written after it would be read back as its child; a closing tag
// (which closes whatever section is current) ends it first. One read with a
// tail is written back too, so the tail is kept.
// A square section's name may hold a '>', which would end the tag early and
// push the rest of the name into the tail on every round trip; the name of a
// closing tag is not compared, so it is written only up to there.
void CloseSquareSection(LayoutWriter& out, XIniSection& section) {
  const char* name = section.m_name.c_str();
  // A section named "a>b" is closed with "</a>".
  const int nameLength = static_cast<int>(std::strcspn(name, ">"));
  Kelvo_String line;
  line.sprintf("</%.*s>%s%s\n", nameLength, name, TailSeparator(section.m_closingTail),
               section.m_closingTail.c_str());
  out.StructuralLine(line);
}

// Depth first from the root, with an explicit stack for deep trees: a
// section's header and entries, its children name by name, its closing line.
bool WriteTree(int handle, XIniSection& root) {
  // One level of the walk: which group and which section in it come next. A section's frame stays
  // on the stack until its children are written, so the closing line comes after them.
  struct Frame {
    XIniSection* section;
    int depth;
    int group;
    size_t next;
  };
  LayoutWriter out(handle);
  std::vector<Frame> stack;
  XIniSection* lastSquare = nullptr;  // the root's child written last, when square
  WriteOwnLines(out, root, 0);
  stack.push_back({&root, 0, 0, 0});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    // Sections are written name by name, so "[a]", "[b]", "[a]" in a file become "[a]", "[a]",
    // "[b]"; the order within one name is kept.
    if (frame.group < frame.section->GroupCount()) {
      XIniSection::Group& group = frame.section->GroupAt(frame.group);
      if (frame.next < group.m_sections.size()) {
        // next moves on before the child is pushed. The push may relocate the stack, so frame must
        // not be used after it.
        XIniSection* child = group.m_sections[frame.next++].get();
        const int depth = frame.depth + 1;
        if (depth == 1) {
          // After "[a]" a plain "<b>" would be read as a child of a; "</a>" before it returns the
          // parser to the root. Between two square sections no tag is needed unless there is a
          // tail to keep.
          if (lastSquare != nullptr && (child->Form() == kAngleForm || lastSquare->m_closingTail.length() > 0)) {
            CloseSquareSection(out, *lastSquare);
          }
          lastSquare = child->Form() == kSquareForm ? child : nullptr;
        }
        WriteOwnLines(out, *child, depth);
        stack.push_back({child, depth, 0, 0});
      } else {
        ++frame.group;
        frame.next = 0;
      }
      continue;
    }
    // The last square section has no sibling after it that would trigger its tag, so its tail is
    // written when the root is finished.
    if (frame.section == &root && lastSquare != nullptr && lastSquare->m_closingTail.length() > 0) {
      CloseSquareSection(out, *lastSquare);
    }
    WriteClosingLine(out, *frame.section, frame.depth);
    stack.pop_back();
  }
  return out.Finish();
}

// A new name beside target for the temporary file.
// target is in the disk's form, and so is the temporary file's name.
int CreateTemporaryFile(const Kelvo_String& target, Kelvo_String& temporary) {
  // The process id separates processes and the counter separates calls within this one, also from
  // several threads.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary.sprintf("%s.%d.%u.tmp", target.c_str(), static_cast<int>(getpid()), counter++);
    // O_EXCL makes the creation fail when the name exists, so a file of someone else is not
    // overwritten. The name extends the target's path, so both lie in one folder and the later
    // rename stays on one file system.
    const int handle = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
    // A taken name is worth another try with the next counter value; any other error would come
    // again and is returned at once.
    if (handle >= 0 || errno != EEXIST) return handle;
  }
  return -1;
}

// The profile functions' section: "name" or "name[n]" below the root, taken as it is.
bool SelectProfileSection(Kelvo_XIni& ini, const char* section) {
  if (section == nullptr) return false;
  const std::string_view text(section);
  const size_t bracket = text.find('[');
  // Without a bracket, find gives npos and substr the whole text. Dots are not separators here:
  // "a.b" is one name, unlike in SetSectionName.
  const std::string name(Trim(text.substr(0, bracket)));
  long n = 0;
  if (bracket != std::string_view::npos) n = strtol(section + bracket + 1, nullptr, 10);
  // The lookup starts from the selected section, so the root is selected first.
  ini.ToTopSection();
  return ini.ToChildSection(name.c_str(), static_cast<int>(std::clamp<long>(n, INT_MIN, INT_MAX))) != nullptr;
}

}  // namespace

// ---- file and object ----

Kelvo_XIni::Kelvo_XIni() { Clear(); }

// The result of Read is not available here; after a failure no section is selected, and typed
// reads return -1.
Kelvo_XIni::Kelvo_XIni(const char* file) : Kelvo_XIni() { Read(file); }

Kelvo_XIni::Kelvo_XIni(const Kelvo_XIni& other) : Kelvo_XIni() { *this = other; }

// Defined in this place because destroying m_root needs the complete XIniSection.
Kelvo_XIni::~Kelvo_XIni() = default;

// The copy starts at its root with nothing selected below it; selection and key walk are not taken
// over. Assigning an object to itself keeps its tree but also returns it to the root.
Kelvo_XIni& Kelvo_XIni::operator=(const Kelvo_XIni& other) {
  if (&other != this) {
    // The new tree is complete before the old one is released.
    m_root = CopyTree(*other.m_root);
    m_fileName = other.m_fileName;
  }
  m_current = m_root.get();
  m_index = 0;
  m_path.Reset();
  m_inBlockComment = 0;
  return *this;
}

// Leaves an empty root selected. m_fileName is kept, and section or string pointers handed out
// earlier are dead.
void Kelvo_XIni::Clear() {
  m_root = std::make_unique<XIniSection>(std::string_view(), 0, nullptr);
  m_current = m_root.get();
  m_index = 0;
  m_path.Reset();
  m_inBlockComment = 0;
}

// m_current is NULL after a failed path lookup, a removed section or a failed Read; editing and
// child lookups then work on the root.
XIniSection* Kelvo_XIni::Working() const { return m_current != nullptr ? m_current : m_root.get(); }

int Kelvo_XIni::Read(const char* file) {
  Clear();
  m_fileName = file != nullptr ? file : "";
  const int handle = file != nullptr ? OsLayer::Open(file, O_RDONLY) : -1;
  if (handle < 0) {
    // An unreadable file leaves an empty tree without a selection, in contrast to a file that is
    // empty, where the root is selected and the result is 1.
    m_current = nullptr;
    return -1;
  }
  bool failed = false;
  {
    StreamReader reader;
    reader.Attach(handle);
    std::string line;
    for (;;) {
      const int c = reader.GetByte();
      if (c == '\n') {
        ParseLine(line.data(), static_cast<int32_t>(line.size()));
        line.clear();
      } else if (c == '\r') {
        continue;
      } else if (c >= 0) {
        line.push_back(static_cast<char>(c));
      } else {
        // -1 is the end of the file; anything lower a read error.
        failed = c != -1;
        break;
      }
    }
    // A last line without a line end still counts.
    if (!failed && !line.empty()) ParseLine(line.data(), static_cast<int32_t>(line.size()));
    reader.Detach();
  }
  close(handle);
  if (failed) {
    // A half-read tree written back would lose the rest of the file.
    Clear();
    m_current = nullptr;
    return -1;
  }
  // Parsing leaves m_current at the last section opened and may leave a block comment open; both
  // are set back for the caller.
  m_current = m_root.get();
  m_inBlockComment = 0;
  return 1;
}

void Kelvo_XIni::ParseLine(const char* data, int32_t length) {
  std::string_view line(data, static_cast<size_t>(length));
  // A line ends at its first NUL, and the indentation is not stored.
  line = Trim(line.substr(0, line.find('\0')));
  XIniSection* target = Working();
  if (m_inBlockComment) {
    if (StartsWith(line, "*/")) m_inBlockComment = 0;
    target->AddTextLine(line);
    return;
  }
  if (StartsWith(line, "/*")) {
    m_inBlockComment = 1;
    target->AddTextLine(line);
    return;
  }
  if (StartsWith(line, "//") || StartsWith(line, "#") || StartsWith(line, ";")) {
    target->AddTextLine(line);
    return;
  }

  if (StartsWith(line, "[") || StartsWith(line, "<")) {
    const bool square = line[0] == '[';
    const size_t end = line.find(square ? ']' : '>', 1);
    // For "<a b> x" the end is 4, so the name is the 3 characters from position 1, "a b", and the
    // tail is " x". A missing end or a blank name leaves name empty, and the line is kept as text.
    const std::string_view name = end == std::string_view::npos ? std::string_view() : Trim(line.substr(1, end - 1));
    if (name.empty()) {
      target->AddTextLine(line);
      return;
    }
    const std::string_view tail = line.substr(end + 1);
    if (square) {
      // A square section goes below the root whatever is open, so it ends all open angle sections
      // without their closing tags.
      m_current = m_root->AppendChild(std::make_unique<XIniSection>(name, kSquareForm, nullptr));
      m_current->m_headerTail = Bytes(tail);
    } else if (name[0] == '/') {
      // The name in a closing tag is not compared with the section's.
      if (m_current != nullptr) {
        m_current->m_closingTail = Bytes(tail);
        // Closing the root's level makes m_current NULL. Lines after that go to the root through
        // Working(), and a further closing tag is ignored.
        m_current = m_current->m_parent;
      }
    } else {
      // An angle section nests in the one that is open and becomes the open one until its closing
      // tag.
      m_current = target->AppendChild(std::make_unique<XIniSection>(name, kAngleForm, nullptr));
      m_current->m_headerTail = Bytes(tail);
    }
    return;
  }

  const size_t equals = line.find('=');
  const std::string_view key = equals == std::string_view::npos ? std::string_view() : Trim(line.substr(0, equals));
  // A line without '=' or with nothing before it, a blank line included, is no entry but is kept.
  if (key.empty()) {
    target->AddTextLine(line);
    return;
  }
  const std::string_view value = Trim(line.substr(equals + 1));
  std::string_view text = value;
  std::string_view comment;
  char quote = 0;
  if (StartsWith(value, "\"")) {
    // Without a second quote the value is taken whole, "//" and all.
    const size_t last = value.rfind('"');
    // The quotes reach from the first character to the last quote in the line. In "a//b" // n the
    // last quote is at 5, so the text is the 4 characters a//b and the comment is " // n".
    if (last > 0) {
      text = value.substr(1, last - 1);
      comment = value.substr(last + 1);
      quote = '"';
    }
  } else if (const size_t slashes = value.find("//"); slashes != std::string_view::npos) {
    // A bare value ends at the first "//" wherever it stands, so a value that contains "//" has to
    // be quoted in the file.
    text = TrimRight(value.substr(0, slashes));
    comment = value.substr(slashes);
  }
  // A key that appears twice in a section keeps its first place and takes the later value and
  // comment.
  target->SetEntry(Bytes(key).c_str(), Bytes(text), quote, Bytes(comment));
}

int Kelvo_XIni::Dump(const char* file) {
  if (file == nullptr || *file == 0) return -1;
  // Below, every name is in the disk's form: the one under which the file was
  // found, or the converted name for a new file.
  const OsLayer::SystemPath system = OsLayer::ExistingSystemPath(file);
  struct stat info;
  const bool exists = stat(system.c_str(), &info) == 0;
  // For an existing path, stat has followed links, so info describes the file itself.
  if (exists && S_ISDIR(info.st_mode)) return -1;
  if (exists && !S_ISREG(info.st_mode)) {
    // A device or pipe is written in place; renaming over it would replace it.
    const int handle = open(system.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
    if (handle < 0) return -1;
    const bool written = WriteTree(handle, *m_root);
    // close comes first in the condition, so the handle is released after a failed write as well.
    return close(handle) == 0 && written ? 1 : -1;
  }

  // Through a link the file it points at is replaced, not the link.
  Kelvo_String target(system.c_str());
  struct stat link;
  // If the link cannot be resolved, target stays the link's own name.
  if (exists && lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* resolved = realpath(target.c_str(), nullptr)) {
      target = resolved;
      free(resolved);
    }
  }
  // A rename asks for rights on the folder and not on the file, so a write-protected file has to
  // be refused here. AT_EACCESS tests the effective user, the one that writes.
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return -1;
  if (!exists) OsLayer::MakeParentFolders(file);

  Kelvo_String temporary;
  const int handle = CreateTemporaryFile(target, temporary);
  if (handle < 0) return -1;
  if (exists) {
    // What truncating the old file would have kept: its owner and mode.
    if (fchown(handle, info.st_uid, info.st_gid) != 0) {
      // Only a privileged process may give the file away; it then keeps the writer's owner.
    }
    // Comes after fchown, because a change of owner may clear the set-user and set-group bits.
    fchmod(handle, info.st_mode & 07777);
  }
  bool ok = WriteTree(handle, *m_root);
  // The data is forced to disk before the rename, so the final name does not lead to a
  // half-written file after a crash. The call stands before "ok" so that it is made in any case;
  // close below follows the same pattern.
  ok = fsync(handle) == 0 && ok;
  ok = close(handle) == 0 && ok;
  // The rename replaces the target in one step: other readers see the old file or the new one.
  ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    // The target is untouched at this point, so only the temporary file has to go.
    unlink(temporary.c_str());
    return -1;
  }
  return 1;
}

const char* Kelvo_XIni::GetFileName() const { return m_fileName.c_str(); }

// ---- moving through the tree ----

const char* Kelvo_XIni::SetSectionName(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* path = VSetSectionName(format, args);
  va_end(args);
  return path;
}

// A NULL format selects nothing, an empty one the root, and both return an empty text. A path that
// is not found returns NULL and leaves no section selected. The old path is emptied first, so
// format and arguments must not be the text returned by GetSectionName.
const char* Kelvo_XIni::VSetSectionName(const char* format, va_list args) {
  m_path.Reset();
  m_index = 0;
  if (format == nullptr) {
    m_current = nullptr;
    return m_path.c_str();
  }
  if (*format == 0) {
    m_current = m_root.get();
    return m_path.c_str();
  }
  m_current = nullptr;
  std::string expanded;
  std::vector<size_t> boundaries;
  ExpandPath(format, args, expanded, boundaries);
  // The end of the text closes the last level, so the loop needs no special case for it.
  boundaries.push_back(expanded.size());

  const std::string_view all(expanded);
  XIniSection* found = m_root.get();
  int position = 0;
  size_t start = 0;
  for (size_t i = 0; i < boundaries.size(); ++i) {
    const std::string_view level = all.substr(start, boundaries[i] - start);
    // Steps over the '.' itself. "a.b" has the boundaries 1 and 3: the levels are 0 to 1 and 2 to
    // 3.
    start = boundaries[i] + 1;
    // After the format's last '.', an empty rest is no level.
    if (level.empty() && i + 1 == boundaries.size()) break;
    // An empty level in the middle, as in "a..b", fails; "a." is accepted by the test above. A
    // format that expands to nothing ends at the root in the same way.
    found = level.empty() ? nullptr : FindLevel(found, level, &position);
    if (found == nullptr) return nullptr;
  }
  m_current = found;
  m_index = position;
  m_path.memcpy(expanded.data(), static_cast<int>(expanded.size()));
  return m_path.c_str();
}

// NULL means that nothing is selected, an empty text that the root is.
const char* Kelvo_XIni::GetSectionName() const { return m_current != nullptr ? m_path.c_str() : nullptr; }

const char* Kelvo_XIni::ToChildSection(const char* name, int n) {
  int position = 0;
  XIniSection* child = Working()->Child(name, n, &position);
  if (child == nullptr) return nullptr;
  m_current = child;
  // The position really found: n = 7 among three sections of the name gives 2. When no child is
  // found, the selection stays as it was.
  m_index = position;
  if (n <= 0) {
    m_path.sprintf_append(".%s", name);
  } else {
    m_path.sprintf_append(".%s[%d]", name, n);
  }
  return m_path.c_str();
}

// From no selection this goes to the root, and from the root to no selection.
void Kelvo_XIni::ToParentSection() {
  if (m_current == nullptr) {
    m_current = m_root.get();
  } else {
    m_current = m_current->m_parent;
  }
  if (m_current == nullptr || m_current->m_parent == nullptr) {
    m_index = 0;
    m_path.Reset();
    return;
  }
  m_index = m_current->m_parent->PositionOf(m_current);
  // Rebuilt from the tree, so it names the actual positions instead of what the caller once wrote.
  m_path = PathOf(m_current);
}

void Kelvo_XIni::ToTopSection() {
  m_current = m_root.get();
  m_index = 0;
  m_path.Reset();
}

int Kelvo_XIni::GetChildSectionCount(const char* name) {
  const XIniSection* from = Working();
  // Without a name it counts different names: the sections a, a, a and b give 2, while asking for
  // "a" gives 3.
  if (name == nullptr) return from->GroupCount();
  const XIniSection::Group* group = from->FindGroup(name);
  return group != nullptr ? static_cast<int>(group->m_sections.size()) : 0;
}

const char* Kelvo_XIni::GetChildSectionName(int i) {
  const XIniSection* from = Working();
  const int count = from->GroupCount();
  if (count == 0) return nullptr;
  // An index outside the range gives the last name. The text belongs to the group and goes with
  // its last section.
  return from->GroupAt(i < 0 || i >= count ? count - 1 : i).m_name.c_str();
}

void Kelvo_XIni::AddSection(const char* name) {
  if (name == nullptr || *name == 0 || HasLineBreak(name)) return;
  // The selection decides the form: below a selected section, the root included, an angle section;
  // with nothing selected, a square one at the root. The new section is not selected.
  if (m_current != nullptr) {
    m_current->AppendChild(std::make_unique<XIniSection>(name, kAngleForm, nullptr));
  } else {
    m_root->AppendChild(std::make_unique<XIniSection>(name, kSquareForm, nullptr));
  }
}

void Kelvo_XIni::RemoveSection() {
  if (m_current == nullptr) return;
  // The section itself goes, whatever position was last selected.
  if (XIniSection* parent = m_current->m_parent) parent->RemoveChild(m_current);
  // The pointer is dead after the removal and must be dropped. The root has no parent and stays;
  // in that case just the selection is cleared.
  m_current = nullptr;
  m_index = 0;
  m_path.Reset();
}

void Kelvo_XIni::RemoveChildSection(const char* name, int n) { Working()->RemoveChildren(name, n); }

// ---- keys ----

int Kelvo_XIni::GetKVCount() { return static_cast<int>(Working()->m_entries.GetCount()); }

const char* Kelvo_XIni::GetFirstKeyName() { return Working()->FirstKeyName(); }

// Continues the walk GetFirstKeyName began. Its state lies in the section, so selecting another
// section between the calls continues that one's walk.
const char* Kelvo_XIni::GetNextKeyName() { return Working()->NextKeyName(); }

void Kelvo_XIni::RemoveKey(const char* key) { Working()->RemoveKey(key); }

// The string can be changed in place. It is written directly after the value as it stands, so a
// comment put here must bring its own "//" and no line break.
Kelvo_String* Kelvo_XIni::GetTailComment(const char* key) {
  if (m_current == nullptr) return nullptr;
  Kelvo_StringArray* strings = m_current->Strings(key);
  return strings != nullptr && strings->GetSize() > 1 ? strings->GetAt(1) : nullptr;
}

// ---- typed reads ----

const Kelvo_String* Kelvo_XIni::ValueText(const char* key) const {
  return m_current != nullptr ? m_current->ValueText(key) : nullptr;
}

int Kelvo_XIni::ReadNumber(const char* key, uint32_t* value) const {
  // The result codes shared by the number readers: -1 no section selected, 0 no such key, 1 found.
  // Text that is not a number still counts as found and gives 0.
  if (m_current == nullptr) return -1;
  const Kelvo_String* text = ValueText(key);
  if (text == nullptr) return 0;
  *value = IntegerOf(text->c_str());
  return 1;
}

int Kelvo_XIni::ReadByteValue(const char* key, unsigned char* value) const {
  if (m_current == nullptr) return -1;
  const Kelvo_String* text = ValueText(key);
  if (text == nullptr) return 0;
  const char* t = text->c_str();
  // Covers what CharText writes for unprintable bytes: "0xffffffe9" is cut to 0xE9.
  if (t[0] == '0') {
    *value = static_cast<unsigned char>(HexNumber(t));
  } else if (t[0] == '\\') {
    switch (t[1]) {
      case '0':
        *value = 0;
        break;
      case '\\':
        *value = '\\';
        break;
      case 'n':
        *value = '\n';
        break;
      case 'r':
        *value = '\r';
        break;
      case 't':
        *value = '\t';
        break;
      default:
        *value = ' ';
        break;  // "\space" and anything unknown
    }
  } else {
    *value = static_cast<unsigned char>(t[0]);
  }
  return 1;
}

// value may be NULL, which tests whether the key exists; on any result but 1 the caller's variable
// keeps its content. The other scalar readers do the same.
int Kelvo_XIni::Read(const char* key, char* value) {
  unsigned char byte = 0;
  const int result = ReadByteValue(key, &byte);
  if (result == 1 && value != nullptr) *value = static_cast<char>(byte);
  return result;
}

int Kelvo_XIni::Read(const char* key, unsigned char* value) {
  unsigned char byte = 0;
  const int result = ReadByteValue(key, &byte);
  if (result == 1 && value != nullptr) *value = byte;
  return result;
}

int Kelvo_XIni::Read(const char* key, short* value) {
  uint32_t n = 0;
  const int result = ReadNumber(key, &n);
  // Cut to 16 bits without a range check: "70000" gives 4464.
  if (result == 1 && value != nullptr) *value = static_cast<short>(static_cast<uint16_t>(n));
  return result;
}

int Kelvo_XIni::Read(const char* key, unsigned short* value) {
  uint32_t n = 0;
  const int result = ReadNumber(key, &n);
  if (result == 1 && value != nullptr) *value = static_cast<unsigned short>(n);
  return result;
}

int Kelvo_XIni::Read(const char* key, int* value) {
  uint32_t n = 0;
  const int result = ReadNumber(key, &n);
  if (result == 1 && value != nullptr) *value = static_cast<int32_t>(n);
  return result;
}

int Kelvo_XIni::Read(const char* key, unsigned int* value) {
  uint32_t n = 0;
  const int result = ReadNumber(key, &n);
  if (result == 1 && value != nullptr) *value = n;
  return result;
}

int Kelvo_XIni::Read(const char* key, long* value) {
  uint32_t n = 0;
  const int result = ReadNumber(key, &n);
  // Sign-extended from 32 bits, so "0xffffffff" gives -1 even where long has 64.
  if (result == 1 && value != nullptr) *value = static_cast<int32_t>(n);
  return result;
}

int Kelvo_XIni::Read(const char* key, unsigned long* value) {
  uint32_t n = 0;
  const int result = ReadNumber(key, &n);
  // Zero-extended: "-1" gives 4294967295.
  if (result == 1 && value != nullptr) *value = n;
  return result;
}

int Kelvo_XIni::Read(const char* key, float* value) {
  double d = 0;
  const int result = Read(key, &d);
  if (result == 1 && value != nullptr) *value = static_cast<float>(d);
  return result;
}

int Kelvo_XIni::Read(const char* key, double* value) {
  if (m_current == nullptr) return -1;
  const Kelvo_String* text = ValueText(key);
  if (text == nullptr) return 0;
  if (value != nullptr) *value = FloatOf(text->c_str());
  return 1;
}

// Returns the number of bytes copied without the NUL, so 0 stands for a missing key as well as an
// empty value. With size 4, "hello" becomes "hel" and the result is 3.
int Kelvo_XIni::Read(const char* key, char* buffer, int size) {
  if (buffer != nullptr && size > 0) buffer[0] = 0;
  if (m_current == nullptr) return -1;
  const Kelvo_String* text = ValueText(key);
  if (text == nullptr || buffer == nullptr || size <= 0) return 0;
  const size_t n = strnlen(text->c_str(), static_cast<size_t>(size) - 1);
  std::memcpy(buffer, text->c_str(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

int Kelvo_XIni::Read(const char* key, unsigned char* buffer, int size) {
  if (buffer != nullptr && size > 0) buffer[0] = 0;
  if (m_current == nullptr) return -1;
  const Kelvo_String* text = ValueText(key);
  if (text == nullptr || buffer == nullptr || size <= 0) return 0;
  // Keeps two bytes of the buffer back, not one: with size 4, "hello" becomes "he" and the result
  // is 2. The count comes from the stored length, so a NUL inside the text is copied along.
  const size_t n = std::min<size_t>(text->length(), size >= 2 ? static_cast<size_t>(size) - 2 : 0);
  std::memcpy(buffer, text->data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

// The text is the entry's own, so it must be copied before the key is written or removed. With no
// section selected the default is returned too.
const char* Kelvo_XIni::ReadString(const char* key, const char* defaultText) {
  const Kelvo_String* text = ValueText(key);
  return text != nullptr ? text->c_str() : defaultText;
}

// ---- typed writes ----

int Kelvo_XIni::StoreValue(const char* key, const Kelvo_String& text) {
  if (m_current == nullptr || key == nullptr || *key == 0) return 0;
  // A line break would put a line of its own into the file.
  if (HasLineBreak(key) || HasLineBreak(text.data(), text.length())) return 0;
  // A written value is stored bare: quotes and trailing comment of the old entry are gone, while
  // its place among the lines is kept.
  m_current->SetEntry(key, text, 0, Kelvo_String());
  return 1;
}

int Kelvo_XIni::Write(const char* key, char value) {
  return StoreValue(key,
                    CharText(static_cast<unsigned char>(value), static_cast<uint32_t>(static_cast<int32_t>(value))));
}

int Kelvo_XIni::Write(const char* key, unsigned char value) { return StoreValue(key, CharText(value, value)); }

int Kelvo_XIni::Write(const char* key, short value, int hex) {
  Kelvo_String text;
  if (hex) {
    // The sign is extended to 32 bits first: -1 is written as "0xffffffff", which the reader cuts
    // back to -1.
    text.sprintf("0x%x", static_cast<uint32_t>(static_cast<int32_t>(value)));
  } else {
    text.sprintf("%d", value);
  }
  return StoreValue(key, text);
}

int Kelvo_XIni::Write(const char* key, unsigned short value, int hex) {
  Kelvo_String text;
  if (hex) {
    text.sprintf("0x%x", static_cast<uint32_t>(value));
  } else {
    text.sprintf("%u", static_cast<uint32_t>(value));
  }
  return StoreValue(key, text);
}

int Kelvo_XIni::Write(const char* key, int value, int hex) {
  Kelvo_String text;
  if (hex) {
    text.sprintf("0x%x", static_cast<uint32_t>(value));
  } else {
    text.sprintf("%d", value);
  }
  return StoreValue(key, text);
}

int Kelvo_XIni::Write(const char* key, unsigned int value, int hex) {
  Kelvo_String text;
  if (hex) {
    text.sprintf("0x%x", value);
  } else {
    text.sprintf("%u", value);
  }
  return StoreValue(key, text);
}

int Kelvo_XIni::Write(const char* key, long value, int hex) {
  // Holds a long to 32 bits, matching the width Read gives back.
  const int32_t stored = static_cast<int32_t>(value);
  Kelvo_String text;
  if (hex) {
    text.sprintf("0x%x", static_cast<uint32_t>(stored));
  } else {
    text.sprintf("%ld", static_cast<long>(stored));
  }
  return StoreValue(key, text);
}

int Kelvo_XIni::Write(const char* key, unsigned long value, int hex) {
  const uint32_t stored = static_cast<uint32_t>(value);
  Kelvo_String text;
  if (hex) {
    text.sprintf("0x%x", stored);
  } else {
    text.sprintf("%u", stored);
  }
  return StoreValue(key, text);
}

int Kelvo_XIni::Write(const char* key, float value) { return Write(key, static_cast<double>(value)); }

int Kelvo_XIni::Write(const char* key, double value) {
  Kelvo_String text;
  // Six decimals are kept, so 0.0000001 is stored as "0.000000".
  text.sprintf("%f", value);
  return StoreValue(key, text);
}

int Kelvo_XIni::Write(const char* key, const char* text) {
  // NULL is refused and the entry left alone; an empty text is a valid value.
  if (text == nullptr) return 0;
  return StoreValue(key, Kelvo_String(text));
}

int Kelvo_XIni::Write(const char* key, const unsigned char* text) {
  return Write(key, reinterpret_cast<const char*>(text));
}

// ---- profile functions ----

int Kelvo_Xini_GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file) {
  Kelvo_XIni ini;
  // A missing file, section or key gives the default; a key whose text is no number gives 0.
  if (ini.Read(file) != 1 || !SelectProfileSection(ini, section)) return defaultValue;
  int value = 0;
  return ini.Read(key, &value) == 1 ? value : defaultValue;
}

int Kelvo_Xini_GetPrivateProfileString(const char* section, const char* key, const char* defaultText, char* buffer,
                                       int size, const char* file) {
  if (buffer == nullptr || size <= 0) return 0;
  Kelvo_XIni ini;
  if (ini.Read(file) != 1 || !SelectProfileSection(ini, section)) {
    // The default is cut to size - 1 bytes, and NULL counts as an empty text.
    const size_t n = defaultText != nullptr ? strnlen(defaultText, static_cast<size_t>(size) - 1) : 0;
    if (n > 0) std::memcpy(buffer, defaultText, n);
    buffer[n] = 0;
    return static_cast<int>(n);
  }
  // The default applies to a missing file or section. For a missing key inside an existing
  // section, Read leaves an empty text and the result is 0.
  const int n = ini.Read(key, buffer, size);
  return n > 0 ? n : 0;
}

int Kelvo_Xini_WritePrivateProfileInt(const char* section, const char* key, int value, const char* file) {
  Kelvo_XIni ini;
  // Neither the file nor the section is created; both must exist. A new key is added at the end of
  // the section.
  if (ini.Read(file) != 1 || !SelectProfileSection(ini, section)) return 0;
  if (ini.Write(key, value, 0) != 1) return 0;
  // The whole file is written anew from the tree, so changes made by others since the Read above
  // are replaced.
  return ini.Dump(file) == 1 ? 1 : 0;
}

int Kelvo_Xini_WritePrivateProfileString(const char* section, const char* key, const char* text, const char* file) {
  Kelvo_XIni ini;
  if (ini.Read(file) != 1 || !SelectProfileSection(ini, section)) return 0;
  // A NULL text or one with a line break stops here, before the file is touched.
  if (ini.Write(key, text) != 1) return 0;
  return ini.Dump(file) == 1 ? 1 : 0;
}
