#pragma once
// The library's tagged value: empty, a number, a byte text, an array of one
// numeric type, an array of strings, a nested key/value table, a pointer, or a
// reference to a byte of another value's text or to another value.
//
// Byte-string payloads (scalars, texts, numeric arrays, the pointer) are a
// Kelvo_String owned by the value, numbers in host order, arrays element after
// element. A long is stored as 4 bytes (int32), an unsigned long as 4 bytes
// (uint32). A pointer value holds the whole host pointer. References are not
// owned: keeping their target alive (and a text at its length) is the caller's
// business. A value belongs to one thread at a time.
//
// A scalar may hold fewer bytes than its width (Init of a scalar tag gives an
// empty payload): getters, arithmetic and Dump read the bytes that are there
// and take the missing ones as zero. Arithmetic on a scalar overwrites its
// first width bytes; bytes appended after them stay.
#include <cstdint>

class Kelvo_String;
class Kelvo_StringArray;
class Kelvo_KValueTable;

// A fixed underlying type: any int is a valid Init argument.
enum Kelvo_VALUE_TYPE : int {
  VALUE_NONE = -1,
  VALUE_CHAR = 0,
  VALUE_UCHAR = 1,
  VALUE_SHORT = 2,
  VALUE_USHORT = 3,
  VALUE_INT = 4,
  VALUE_UINT = 5,
  VALUE_LONG = 6,
  VALUE_ULONG = 7,
  VALUE_FLOAT = 8,
  VALUE_DOUBLE = 9,
  VALUE_CHAR_REF = 10,    // a byte inside another value's text
  VALUE_RESERVED11 = 11,  // never held
  VALUE_TEXT = 12,
  VALUE_STRING = 13,
  VALUE_UCHAR_ARRAY = 14,
  VALUE_SHORT_ARRAY = 15,
  VALUE_USHORT_ARRAY = 16,
  VALUE_INT_ARRAY = 17,
  VALUE_UINT_ARRAY = 18,
  VALUE_LONG_ARRAY = 19,   // 4-byte elements
  VALUE_ULONG_ARRAY = 20,  // 4-byte elements
  VALUE_FLOAT_ARRAY = 21,
  VALUE_DOUBLE_ARRAY = 22,
  VALUE_RESERVED23 = 23,  // never held
  VALUE_STRING_ARRAY = 24,
  VALUE_TABLE = 25,
  VALUE_POINTER = 26,  // the object pointed at is not owned
  VALUE_REF = 27,      // another Kelvo_Value
};

class Kelvo_Value {
 public:
  Kelvo_Value();
  Kelvo_Value(const Kelvo_Value& other);
  virtual ~Kelvo_Value();

  // A copy by the other's tag: a char reference gives a VALUE_CHAR of its byte,
  // a value reference a reference to the same target; string-array elements
  // keep their quote mark. Safe when the other lives inside this value.
  Kelvo_Value& operator=(const Kelvo_Value& other);

  // Reset, then an empty payload of the tag's kind (0-9 and 12-22: empty bytes,
  // 24: empty string array, 25: empty table); any other tag leaves it empty.
  void Init(Kelvo_VALUE_TYPE type);
  // Releases an owned payload; references are dropped, their targets untouched.
  void Reset();
  Kelvo_VALUE_TYPE GetValueType() const { return static_cast<Kelvo_VALUE_TYPE>(m_type); }

  // Setters. On a char reference Set(char) and Set(unsigned char) write through
  // it, the other scalar setters and SetPtr do nothing; every other setter, and
  // every setter on a value reference, drops the reference first.
  void Set(char value);
  void Set(unsigned char value);
  void Set(short value);
  void Set(unsigned short value);
  void Set(int value);
  void Set(unsigned int value);
  void Set(long value);           // VALUE_LONG, 4 bytes
  void Set(unsigned long value);  // VALUE_ULONG, 4 bytes
  void Set(float value);
  void Set(double value);
  // VALUE_STRING of length bytes; length < 0: up to the NUL; NULL: empty.
  void Set(const char* text, int length = -1);
  // VALUE_UCHAR_ARRAY, as above.
  void Set(const unsigned char* bytes, int length);
  void Set(const short* array, int count);
  void Set(const unsigned short* array, int count);
  void Set(const int* array, int count);
  void Set(const unsigned int* array, int count);
  void Set(const long* array, int count);           // 4 bytes per element
  void Set(const unsigned long* array, int count);  // 4 bytes per element
  void Set(const float* array, int count);
  void Set(const double* array, int count);
  void Set(const Kelvo_String& text);  // VALUE_STRING
  void Set(const Kelvo_StringArray& strings);
  void Set(const Kelvo_KValueTable& table);
  void SetPtr(const void* pointer);

  // Appenders. An empty value is set as by the matching setter. Numbers go
  // after the stored bytes of a value of the same width class (2-byte: tags
  // 2, 3; 4-byte integers: 4-7; float: 8; double: 9), else nothing.
  void Append(short value);
  void Append(unsigned short value);
  void Append(int value);
  void Append(unsigned int value);
  void Append(long value);
  void Append(unsigned long value);
  void Append(float value);
  void Append(double value);
  // String array: a new element; table: nothing; other: the bytes go after the
  // stored bytes and the tag stays. A reference is dropped first.
  void Append(const char* text, int length);
  void Append(const unsigned char* bytes, int length);
  // String array: a new element; otherwise the bytes go after the stored bytes
  // (a table is released first) and the value becomes VALUE_STRING.
  void Append(const Kelvo_String& text);
  // String array: the strings go after its elements; a text becomes a string
  // array of the old text and the strings; other tags: nothing.
  void Append(const Kelvo_StringArray& strings);

  // Scalar getters with the conversions of the tag; unsuitable tags give 0.
  // Floating-point numbers go toward zero, then modulo 2^32 (NaN and
  // magnitudes of 2^63 or more give 0). A pointer reads as its low bits for
  // the integer getters and as 0.0 for the floating ones.
  char GetChar() const;
  unsigned char GetUChar() const;
  short GetShort() const;
  unsigned short GetUShort() const;
  int32_t GetInt() const;
  uint32_t GetUInt() const;
  int32_t GetLong() const;
  uint32_t GetULong() const;
  float GetFloat() const;
  double GetDouble() const;
  // The whole pointer of a VALUE_POINTER, otherwise GetULong as a pointer.
  void* GetPtr() const;

  // The stored bytes as a native array, count = bytes / element size. NULL
  // (count untouched) for payloads that are not bytes or hold less than one
  // element. The tag is not checked otherwise.
  short* GetShortArray(unsigned long* count = nullptr) const;
  unsigned short* GetUShortArray(unsigned long* count = nullptr) const;
  int32_t* GetIntArray(unsigned long* count = nullptr) const;
  uint32_t* GetUIntArray(unsigned long* count = nullptr) const;
  int32_t* GetLongArray(unsigned long* count = nullptr) const;
  uint32_t* GetULongArray(unsigned long* count = nullptr) const;
  float* GetFloatArray(unsigned long* count = nullptr) const;
  double* GetDoubleArray(unsigned long* count = nullptr) const;
  char* GetByteArray(unsigned long* count = nullptr) const;
  unsigned char* GetUCharArray(unsigned long* count = nullptr) const;

  // The byte string; the first element of a string array; NULL otherwise.
  Kelvo_String* GetString() const;
  Kelvo_StringArray* GetStringArray() const;
  Kelvo_KValueTable* GetValueTable() const;
  // The referenced byte (VALUE_CHAR_REF) or value (VALUE_REF), else NULL.
  void* GetRef() const;

  // index < 0: a reference to target. Otherwise by the target's tag: a value
  // reference follows it to its target; a text is lengthened with NUL bytes to
  // index + 1 when needed and this becomes a reference to its byte index; a
  // table gets empty pairs up to index + 1 and this refers to the value at
  // index; other tags leave this value empty. The target is changed through
  // the pointer, so it must not be a const object.
  void SetRef(const Kelvo_Value* target, int index);

  // Arithmetic; each returns this value. Between two numbers the result takes
  // the higher tag (char < unsigned char < ... < float < double): a narrower
  // value is first converted with the result type's getter, the other operand
  // is read with it (a 1-byte result uses the other's byte), and division is
  // signed for tags 0, 2, 4, 6. An empty value becomes a copy of the other for
  // Add and 0 of the other's tag for the rest. Add also extends a text by the
  // other's Format, a numeric array by the other's bytes (same element size
  // and kind), a string array by texts and strings, and replaces a table's
  // pairs by another table's. A char reference changes its byte by the
  // other's GetInt. Integer results wrap at their width; the most negative
  // number divided by -1 gives itself. A zero divisor, and every other pair of
  // tags, leaves the value unchanged.
  Kelvo_Value* Add(const Kelvo_Value* other);
  Kelvo_Value* Minus(const Kelvo_Value* other);
  Kelvo_Value* Times(const Kelvo_Value* other);
  Kelvo_Value* Divied(const Kelvo_Value* other);

  // On integer tags 0-7 (at their stored width) and char references only. The
  // shift count is taken modulo 32; ShiftR shifts in zeros, or the sign bit
  // for a char reference. The bits are cut to the width.
  Kelvo_Value* ShiftL(uint32_t n);
  Kelvo_Value* ShiftR(uint32_t n);
  Kelvo_Value* BitAnd(uint32_t bits);
  Kelvo_Value* BitOr(uint32_t bits);
  Kelvo_Value* BitXor(uint32_t bits);
  Kelvo_Value* BitNot();
  Kelvo_Value* PlusPlus();
  Kelvo_Value* MinusMinus();

  // Negative, zero or positive to order this value against the other, or a
  // fixed code: -3 the other empty, -2 this empty, -5 this value not
  // comparable at all (or a text against a non-text), -4 the other's tag not
  // comparable with this one's.
  int Copmare(const Kelvo_Value* other) const;

  // Adds the text form to out (cleared first unless append): a 1-byte value or
  // char reference its byte, integers "%d" / "%u", floating "%f", texts their
  // bytes, other tags nothing. Returns out's text (NULL for a NULL out).
  const char* Format(Kelvo_String* out, int append) const;

  // Appends the tag byte (0xFF for empty) and the payload, multi-byte fields
  // most significant byte first; returns the bytes appended.
  unsigned long Dump(Kelvo_String* target) const;
  // Rebuilds the value; returns the bytes used, or the whole length when the
  // bytes end before the value does (keeping what was read).
  unsigned long Import(const char* bytes, int length);

 private:
  friend bool operator==(const Kelvo_Value& a, const Kelvo_Value& b);

  Kelvo_String* Bytes() const;
  Kelvo_StringArray* Strings() const;
  Kelvo_KValueTable* Table() const;
  bool IsCharRef() const { return m_type == VALUE_CHAR_REF; }
  bool IsRef() const { return m_type == VALUE_CHAR_REF || m_type == VALUE_REF; }
  bool MayHold(const void* data) const;

  void Adopt(Kelvo_Value& other);
  void CopyFrom(const Kelvo_Value& other);
  Kelvo_String* PrepareBytes(int type);
  void StoreBytes(int type, const void* data, long n);
  template <typename T>
  void SetScalar(int type, T value);
  template <typename Element, typename Stored>
  void SetArray(int type, const Element* array, int count);
  template <typename T>
  void AppendNumber(int type, T value, int firstAccepted, int lastAccepted);
  void AppendBytes(int type, const char* data, int length);
  template <typename T>
  T* StoredArray(unsigned long* count) const;
  template <typename T>
  T ReadStored() const;
  int32_t IntegerValue() const;
  void WriteStored(const void* value, int width);

  void Arithmetic(char operation, const Kelvo_Value* other);
  void PromoteTo(int type);
  void BitOperation(char operation, uint32_t operand);
  unsigned long ImportPayload(const char* bytes, int length);

  int m_type = VALUE_NONE;
  void* m_payload = nullptr;  // by m_type: Kelvo_String, Kelvo_StringArray, Kelvo_KValueTable, char or Kelvo_Value
};

// Same tag and same bytes (tags 0-9, 12-22), equal string arrays or equal
// tables. Every other tag is unequal, so two empty values, two pointers or two
// references are never equal.
bool operator==(const Kelvo_Value& a, const Kelvo_Value& b);
bool operator!=(const Kelvo_Value& a, const Kelvo_Value& b);
