/*
 * Keeps a type tag, a text, an integer and a case flag together and turns them into a comparison,
 * a hash or a run of bytes. Both Set overloads change the type; the integer one keeps its optional
 * name in the same text field that holds a string key. Dump and Import mirror each other field by
 * field, so a change to one layout needs the same change in the other. Texts may contain NUL bytes
 * after an Import, so comparing and hashing work from stored lengths and not from the first NUL.
 */
#include "Kelvo_Key.h"

#include <cstring>

#include "Kelvo_Hash.h"
#include "Kelvo_NetByteOrder.h"

namespace {

// The largest length that the two-byte length field written by Dump can carry.
constexpr int kMaxTextLength = 65535;

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds ASCII letters only, as the no-case hash does, so keys that are equal
// here always land in the same bucket.
bool EqualNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

bool EqualTexts(const Kelvo_String& a, const char* b, size_t bLength, bool exact) {
  // Comparing lengths first keeps both comparisons below from reading past the shorter text.
  if (a.length() != bLength) return false;
  return exact ? std::memcmp(a.data(), b, bLength) == 0 : EqualNoCase(a.data(), b, bLength);
}

// The string hash over all n bytes of text (text[n] is a NUL). The library's
// hash stops at a NUL, so each run between NUL bytes is hashed on its own and
// folded in as h * 33^run + hash(run), a NUL adding 0.
uint32_t HashAllBytes(const char* text, size_t n, uint32_t (*hash)(const char*)) {
  // For the three bytes 'a', NUL, 'b' the result is hash("a") * 33 * 33 + hash("b"): one factor
  // for the NUL, one for the run "b". Unsigned arithmetic wraps modulo 2^32, which is well
  // defined.
  uint32_t h = 0;
  const char* end = text + n;
  for (const char* run = text;; ) {
    const size_t runLength = std::strlen(run);
    uint32_t scale = 1;
    for (size_t i = 0; i < runLength; ++i) scale *= 33u;
    h = h * scale + hash(run);
    run += runLength;
    // Tested after hashing, so a text ending in a NUL byte still gets one last, empty run. That
    // run starts at text + n, which is why text[n] must be readable.
    if (run >= end) break;
    h *= 33u;  // the NUL byte
    ++run;
  }
  return h;
}

}  // namespace

Kelvo_Key::Kelvo_Key() = default;

Kelvo_Key::Kelvo_Key(const Kelvo_Key& other)
    : m_text(other.m_text), m_integer(other.m_integer), m_type(other.m_type), m_caseFlag(other.m_caseFlag) {}

Kelvo_Key::~Kelvo_Key() = default;

Kelvo_Key& Kelvo_Key::operator=(const Kelvo_Key& other) {
  if (this == &other) return *this;
  m_text = other.m_text;
  m_integer = other.m_integer;
  m_type = other.m_type;
  m_caseFlag = other.m_caseFlag;
  return *this;
}

void Kelvo_Key::Set(const char* text, int length) {
  if (text == nullptr) return;
  if (length <= 0 || length > kMaxTextLength) length = kMaxTextLength;
  m_text.strncpy(text, length);
  m_type = KEY_STRING;
}

void Kelvo_Key::Set(unsigned long value, const char* name) {
  m_type = KEY_INTEGER;
  m_integer = static_cast<uint32_t>(value);
  m_text.strcpy(name);
}

const char* Kelvo_Key::GetSKey() const { return m_type == KEY_NONE ? nullptr : m_text.c_str(); }

const char* Kelvo_Key::GetUKey(uint32_t& value) const {
  if (m_type == KEY_NONE) return nullptr;
  value = m_integer;
  return m_text.c_str();
}

void Kelvo_Key::Clear() {
  m_text.Reset();
  m_integer = 0;
  m_type = KEY_NONE;
  m_caseFlag = 1;
}

uint32_t Kelvo_Key::Hash() const {
  if (m_type == KEY_INTEGER) return Kelvo_HashKey(static_cast<unsigned int>(m_integer));
  // The typed pointer selects the const char* overload of Kelvo_HashKey; the bare overloaded name
  // inside the conditional below would give the compiler no type to choose by.
  uint32_t (*const exact)(const char*) = Kelvo_HashKey;
  return HashAllBytes(m_text.c_str(), m_text.length(), m_caseFlag != 0 ? exact : Kelvo_HashKeyNocase);
}

unsigned long Kelvo_Key::Dump(Kelvo_String* target) const {
  if (target == nullptr) return 0;
  const unsigned long before = target->length();
  const unsigned long textLength = m_text.length() > kMaxTextLength ? kMaxTextLength : m_text.length();
  // An integer key 7 named "ab" with case flag 1 becomes 01 01 00 02 61 62 00 00 00 07, ten bytes
  // in all.
  target->Write(static_cast<char>(m_type));
  target->Write(static_cast<char>(m_caseFlag));
  target->Write(static_cast<unsigned short>(textLength));
  target->Write(m_text.data(), static_cast<int>(textLength));
  if (m_type == KEY_INTEGER) target->Write(static_cast<unsigned int>(m_integer));
  return target->length() - before;
}

unsigned long Kelvo_Key::Import(const char* bytes, int length) {
  Clear();
  if (bytes == nullptr || length <= 0) return 0;
  // Type, case flag and text length take four bytes; with fewer, the key stays cleared.
  if (length < 4) return static_cast<unsigned long>(length);
  m_type = static_cast<Kelvo_KeyType>(static_cast<signed char>(bytes[0]));
  m_caseFlag = static_cast<signed char>(bytes[1]);
  unsigned short textLength = 0;
  NB_ToValue(bytes + 2, textLength);
  // The sum is computed as int, so a text length of 65535 does not wrap. A text length of 10 needs
  // 14 bytes; given 12, the call returns 12 with type and case flag set but the text empty.
  if (length < textLength + 4) return static_cast<unsigned long>(length);
  m_text.memcpy(bytes + 4, textLength);
  if (m_type != KEY_INTEGER) return textLength + 4u;
  // The text is kept here, while the integer stays at the 0 that Clear gave it.
  if (length < textLength + 8) return static_cast<unsigned long>(length);
  unsigned int value = 0;
  NB_ToValue(bytes + 4 + textLength, value);
  m_integer = value;
  return textLength + 8u;
}

bool operator==(const Kelvo_Key& key, const char* text) {
  if (key.GetType() != Kelvo_Key::KEY_STRING || text == nullptr) return false;
  return EqualTexts(key.GetText(), text, std::strlen(text), key.GetCaseFlag() != 0);
}

// Also true for a null text and for a key that is not a string.
bool operator!=(const Kelvo_Key& key, const char* text) { return !(key == text); }

bool operator==(const Kelvo_Key& a, const Kelvo_Key& b) {
  if (a.GetType() != b.GetType()) return false;
  // The names of integer keys play no part in equality.
  if (a.GetType() == Kelvo_Key::KEY_INTEGER) return a.GetUKey() == b.GetUKey();
  const Kelvo_String& bText = b.GetText();
  return EqualTexts(a.GetText(), bText.data(), bText.length(), a.GetCaseFlag() != 0 && b.GetCaseFlag() != 0);
}

bool operator!=(const Kelvo_Key& a, const Kelvo_Key& b) { return !(a == b); }

uint32_t Kelvo_HashKey(Kelvo_Key key) { return key.Hash(); }
