#pragma once
// The string class of the whole system: a growable, binary-safe byte buffer
// (a NUL inside is content) with text operations on top. Texts are GBK bytes.
// Positions count bytes from 0. Methods returning Kelvo_String* return this.
#include <cstdarg>
#include <cstdint>

#include "StringBuffer.h"

class Kelvo_String {
 public:
  Kelvo_String();
  Kelvo_String(const char* text);  // NOLINT: converts like the C text it copies
  Kelvo_String(const char* text, int n);
  Kelvo_String(char ch, int count);
  Kelvo_String(const Kelvo_String& other);
  virtual ~Kelvo_String();

  Kelvo_String& operator=(const Kelvo_String& other);
  Kelvo_String& operator=(const char* text);

  // Whole replacement; each clears the quote mark.
  Kelvo_String* strcpy(const char* text);
  Kelvo_String* strncpy(const char* text, int n);
  Kelvo_String* memcpy(const void* data, int n);
  Kelvo_String* sprintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  Kelvo_String* vsprintf(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
  void Reset();

  // Appending; the quote mark stays.
  Kelvo_String* strcat(const char* text);
  Kelvo_String* strncat(const char* text, int n);
  Kelvo_String* memcat(const void* data, int n);
  Kelvo_String* sprintf_append(const char* format, ...) __attribute__((format(printf, 2, 3)));
  Kelvo_String* vsprintf_append(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
  Kelvo_String* addch(char ch, int count);

  // Editing.
  Kelvo_String* truncate(int n);
  Kelvo_String* truncate_right(int n);
  Kelvo_String* Delete(int pos, int count);
  Kelvo_String* insert(int pos, const char* format, ...) __attribute__((format(printf, 3, 4)));
  Kelvo_String* vinsert(int pos, const char* format, va_list args) __attribute__((format(printf, 3, 0)));
  Kelvo_String* insert_char(int pos, char ch, int count);
  Kelvo_String* insert_string(int pos, const char* data, int n);
  Kelvo_String* replace(char from, char to);
  Kelvo_String* replace(int pos, char ch);
  Kelvo_String* replace(int pos, const char* text, int count);
  // Position just after the inserted text, or -1 when nothing was replaced.
  int replace(int pos, const char* what, const char* with);
  // Number of replacements.
  int replace_all(int pos, const char* what, const char* with);
  void resize(int n, char fill);
  void SetAt(int pos, char ch);
  // mode 'L', 'M' or 'R': pads with fill, or cuts, to width bytes.
  Kelvo_String* Align(char mode, char fill, int width);
  void TrimLeft();
  void TrimRight();
  void Trim();
  Kelvo_String* MakeUpper();
  Kelvo_String* MakeLower();
  void MakeReverse();

  // Reading.
  unsigned long length() const { return static_cast<unsigned long>(m_buffer.Length()); }
  const char* c_str() const;
  operator const char*() const { return c_str(); }
  char GetAt(int pos) const;
  char operator[](int pos) const { return GetAt(pos); }
  const char* right(int n) const;
  int FindLastChar(char ch) const;
  // First occurrence at or after pos of the first len bytes of what (len <= 0: all
  // of it). Sets index and returns a pointer into the content, or -1 and null.
  const char* Find(int pos, const char* what, int& index, int len = 0) const;
  const char* FindLast(const char* what, int& index, int len = 0) const;
  const char* MatchBrack(int pos, const char* open, const char* close, int& openIndex, int& closeIndex) const;

  // Comparison.
  int Compare(const char* text) const;
  int CompareNoCase(const char* text) const;

  // Conversions. Times are seconds since 1970 (32 bits); a negative value is a duration.
  long ToInt(int base);
  double ToFloat() const;
  char ToChar() const;
  int32_t ToTime(const char* pattern) const;
  Kelvo_String* FormatDate(int32_t time, const char* pattern);
  Kelvo_String* Append_FormatDate(int32_t time, const char* pattern);
  static int32_t GetTimePeriod(const char* pattern);

  // Binary writing: values most significant byte first while the order flag is 1.
  void SetOrderFlag(int flag) { m_buffer.SetNetworkOrder(flag); }
  int GetOrderFlag() const { return m_buffer.NetworkOrder(); }
  int Write(char value);
  int Write(unsigned char value);
  int Write(short value);
  int Write(unsigned short value);
  int Write(int value);
  int Write(unsigned int value);
  int Write(long value);           // 4 bytes
  int Write(unsigned long value);  // 4 bytes
  int Write(float value);
  int Write(double value);
  int Write(long double value);  // as the 8-byte double
  int Write(const char* data, int n);

  // Base64 (RFC 4648 alphabet); both append and return the whole text.
  const char* Base64Encode(const char* data, int n);
  const char* Base64Decode(const char* text);
  const char* Base64Decode(const char* text, int n);

  void SetQuote(char quote) { m_buffer.SetQuoteMark(quote); }
  char GetQuote() const { return m_buffer.QuoteMark(); }

  // The content bytes (not terminated unless c_str was asked for).
  const char* data() const { return m_buffer.Start(); }

 private:
  void AssignBytes(const char* data, int32_t n);
  void AppendBytes(const char* data, int32_t n);
  void InsertBytes(int32_t pos, const char* data, int32_t n);

  // c_str places a NUL after the content, which may grow the storage.
  mutable StringBuffer m_buffer;
};

// 1 when text is not null and has the same bytes as s; else 0.
int operator==(const Kelvo_String& s, const char* text);
// 1 when text is null or of another length; 0 when equal; else -1 when the
// first differing byte of text is the smaller, 1 otherwise.
int operator!=(const Kelvo_String& s, const char* text);
int operator==(const Kelvo_String& a, const Kelvo_String& b);
int operator!=(const Kelvo_String& a, const Kelvo_String& b);
