#pragma once
// The key of a key/value table: an unsigned 32-bit integer or a byte string.
// The case flag decides whether string keys compare and hash with regard to
// case (non-zero) or without (0); only ASCII letters are folded.
#include <cstdint>

#include "Kelvo_String.h"

class Kelvo_Key {
 public:
  // A fixed underlying type: an imported key may carry any type byte.
  enum Kelvo_KeyType : int { KEY_NONE = 0, KEY_INTEGER = 1, KEY_STRING = 2 };

  // Type KEY_NONE, integer 0, empty text, case flag 1.
  Kelvo_Key();
  Kelvo_Key(const Kelvo_Key& other);
  virtual ~Kelvo_Key();

  Kelvo_Key& operator=(const Kelvo_Key& other);
  Kelvo_Key& operator=(const char* text) {
    Set(text, 0);
    return *this;
  }
  Kelvo_Key& operator=(unsigned long value) {
    Set(value, nullptr);
    return *this;
  }

  // A string key of the first min(length, 65535) bytes of text, stopping at a
  // NUL; length <= 0 means the whole text. A NULL text changes nothing. The
  // integer and the case flag stay.
  void Set(const char* text, int length = 0);
  // An integer key (its low 32 bits) with an optional name; the case flag stays.
  void Set(unsigned long value, const char* name = nullptr);

  // The text; NULL for KEY_NONE.
  const char* GetSKey() const;
  // Not KEY_NONE: stores the integer and returns the text; else NULL, value untouched.
  const char* GetUKey(uint32_t& value) const;
  uint32_t GetUKey() const { return m_integer; }
  Kelvo_KeyType GetType() const { return m_type; }
  // The whole text, NUL bytes included (an imported key may hold some).
  const Kelvo_String& GetText() const { return m_text; }

  void SetCaseFlag(int flag) { m_caseFlag = flag; }
  int GetCaseFlag() const { return m_caseFlag; }
  // Back to the new state.
  void Clear();

  // Integer keys: the integer shifted right by 4. Others: the string hash over
  // the whole text, with or without case by the case flag. An empty key gives 0.
  uint32_t Hash() const;

  // Appends type, case flag (low byte), 2-byte text length, text and, for an
  // integer key, the 4-byte integer, multi-byte fields most significant byte
  // first. Texts above 65535 bytes (only a name can be) are cut to 65535.
  // Returns the bytes appended.
  unsigned long Dump(Kelvo_String* target) const;
  // Rebuilds the key; returns the bytes used, or the whole length when the
  // bytes end before the key does (keeping what was read).
  unsigned long Import(const char* bytes, int length);

 private:
  Kelvo_String m_text;  // the string key, or the name of an integer key
  uint32_t m_integer = 0;
  Kelvo_KeyType m_type = KEY_NONE;
  int m_caseFlag = 1;
};

// Only a KEY_STRING key can equal a text: exactly, or ignoring case when the
// key's case flag is 0.
bool operator==(const Kelvo_Key& key, const char* text);
bool operator!=(const Kelvo_Key& key, const char* text);
// Same type and: the integers for integer keys, else the texts, exactly when
// both case flags are non-zero and ignoring case otherwise.
bool operator==(const Kelvo_Key& a, const Kelvo_Key& b);
bool operator!=(const Kelvo_Key& a, const Kelvo_Key& b);

// Hash of the key.
uint32_t Kelvo_HashKey(Kelvo_Key key);
