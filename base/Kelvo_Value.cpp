/*
 * Holds one value of changing type as a tag and a payload pointer, and converts, joins, computes
 * with and serializes it. Scalars, text, numeric arrays and pointers keep raw bytes in host order
 * in a Kelvo_String, string arrays and tables own an object of their own, and references own
 * nothing. The tag decides how the payload is cast and freed, so both must change together.
 * Setters and Import replace the payload, Append and Add extend it, and arithmetic first raises
 * this value to the higher type of the two operands.
 */
#include "Kelvo_Value.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "Kelvo_KValueTable.h"
#include "Kelvo_NetByteOrder.h"
#include "Kelvo_String.h"
#include "Kelvo_StringArray.h"

namespace {

// These tests rely on the order of the tags: the scalars run from VALUE_CHAR to VALUE_DOUBLE with
// the integers before the floating types. A new tag must not split one of these ranges.
bool IsScalar(int type) { return type >= VALUE_CHAR && type <= VALUE_DOUBLE; }
bool IsInteger(int type) { return type >= VALUE_CHAR && type <= VALUE_ULONG; }
bool IsText(int type) { return type >= VALUE_TEXT && type <= VALUE_UCHAR_ARRAY; }
bool IsNumericArray(int type) { return type >= VALUE_SHORT_ARRAY && type <= VALUE_DOUBLE_ARRAY; }
// The tags whose payload is a Kelvo_String. Bytes, Reset and CopyFrom cast by this test, so a tag
// admitted here must really have such a payload.
bool IsByteString(int type) { return IsScalar(type) || IsText(type) || IsNumericArray(type) || type == VALUE_POINTER; }
// Types whose payload bytes take part in equality (a pointer's do not).
bool ComparesBytes(int type) { return IsScalar(type) || IsText(type) || IsNumericArray(type); }
// A char reference counts as signed, because IntegerValue reads its byte as a signed char.
bool IsSignedInteger(int type) {
  return type == VALUE_CHAR || type == VALUE_SHORT || type == VALUE_INT || type == VALUE_LONG || type == VALUE_CHAR_REF;
}
bool IsUnsignedInteger(int type) {
  return type == VALUE_UCHAR || type == VALUE_USHORT || type == VALUE_UINT || type == VALUE_ULONG;
}
bool IsFloating(int type) { return type == VALUE_FLOAT || type == VALUE_DOUBLE; }

int ScalarWidth(int type) {
  // Indexed by the tag itself. Both long types take 4 bytes, whatever size the machine's long has.
  static const int kWidths[] = {1, 1, 2, 2, 4, 4, 4, 4, 4, 8};
  return IsScalar(type) ? kWidths[type] : 0;
}

// Scalars whose bytes read the same way: the 1-, 2- and 4-byte integers, the
// float, the double.
int StorageClass(int type) {
  // Meant for scalar tags only. Types of one class have the same width, such as int and unsigned
  // long.
  if (type <= VALUE_UCHAR) return 1;
  if (type <= VALUE_USHORT) return 2;
  if (type <= VALUE_ULONG) return 4;
  return type;  // 8 float, 9 double
}

int ArrayElementSize(int type) {
  if (type == VALUE_SHORT_ARRAY || type == VALUE_USHORT_ARRAY) return 2;
  if (type == VALUE_DOUBLE_ARRAY) return 8;
  // The int, long and float arrays end up here.
  return 4;
}

// The scalar tags whose bytes Add puts after a numeric array's.
bool ExtendsArray(int arrayType, int other) {
  switch (arrayType) {
    case VALUE_SHORT_ARRAY:
    case VALUE_USHORT_ARRAY:
      return other == VALUE_SHORT || other == VALUE_USHORT || other == VALUE_SHORT_ARRAY || other == VALUE_USHORT_ARRAY;
    // Int and long arrays do not mix, although the elements of both have 4 bytes.
    case VALUE_INT_ARRAY:
    case VALUE_UINT_ARRAY:
      return other == VALUE_INT || other == VALUE_UINT || other == VALUE_INT_ARRAY || other == VALUE_UINT_ARRAY;
    case VALUE_LONG_ARRAY:
    case VALUE_ULONG_ARRAY:
      return other == VALUE_LONG || other == VALUE_ULONG || other == VALUE_LONG_ARRAY || other == VALUE_ULONG_ARRAY;
    case VALUE_FLOAT_ARRAY:
      return other == VALUE_FLOAT || other == VALUE_FLOAT_ARRAY;
    case VALUE_DOUBLE_ARRAY:
      return other == VALUE_DOUBLE || other == VALUE_DOUBLE_ARRAY;
    default:
      return false;
  }
}

// Toward zero, then modulo 2^32; NaN and magnitudes of 2^63 or more give 0.
int32_t TruncateToInt32(double d) {
  constexpr double kTwo63 = 9223372036854775808.0;
  // 2^63 is exact as a double while the largest int64_t is not, hence the half-open range. The
  // negated form also catches NaN, for which both comparisons are false.
  if (!(d >= -kTwo63 && d < kTwo63)) return 0;
  // The steps through int64_t and unsigned types keep the low 32 bits: 4294967301.7 gives 5 and
  // -1.5 gives -1.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(d))));
}

// Copies of every string with its quote mark, which the INI engine keeps there.
// The count is taken first, so an array can be appended to itself.
void AppendStrings(Kelvo_StringArray* to, const Kelvo_StringArray& from) {
  for (int i = 0, n = from.GetSize(); i < n; ++i) {
    const Kelvo_String* s = from.GetAt(i);
    to->Add(*s)->SetQuote(s->GetQuote());
  }
}

void AddString(Kelvo_StringArray* to, const Kelvo_String& s) {
  // Read before the array changes, in case s is one of its own elements.
  const char quote = s.GetQuote();
  to->Add(s)->SetQuote(quote);
}

}  // namespace

// ---- lifecycle ----

Kelvo_Value::Kelvo_Value() = default;

Kelvo_Value::Kelvo_Value(const Kelvo_Value& other) { CopyFrom(other); }

Kelvo_Value::~Kelvo_Value() { Reset(); }

Kelvo_Value& Kelvo_Value::operator=(const Kelvo_Value& other) {
  if (this == &other) return *this;
  // Copied before anything is released: the other may live inside this value.
  Kelvo_Value copy;
  copy.CopyFrom(other);
  // Releases only what this value owns. Assigning to a reference therefore replaces the reference
  // and leaves its target alone.
  Reset();
  Adopt(copy);
  return *this;
}

// This value is empty.
void Kelvo_Value::CopyFrom(const Kelvo_Value& other) {
  const int type = other.m_type;
  if (IsByteString(type)) {
    // For VALUE_POINTER this copies the stored address, not what it points at.
    m_payload = new Kelvo_String(*other.Bytes());
  } else if (type == VALUE_CHAR_REF) {
    // The byte is taken now and becomes an independent VALUE_CHAR, so the copy does not depend on
    // the text that the reference points into.
    Kelvo_String* byte = new Kelvo_String;
    byte->memcpy(other.m_payload, 1);
    m_payload = byte;
    m_type = VALUE_CHAR;
    return;
  } else if (type == VALUE_STRING_ARRAY) {
    Kelvo_StringArray* strings = new Kelvo_StringArray;
    AppendStrings(strings, *other.Strings());
    m_payload = strings;
  } else if (type == VALUE_TABLE) {
    Kelvo_KValueTable* table = new Kelvo_KValueTable;
    *table = *other.Table();
    m_payload = table;
  } else if (type == VALUE_REF) {
    // Both values now refer to the same target, and neither owns it.
    m_payload = other.m_payload;
  } else {
    return;
  }
  m_type = type;
}

// Takes over the other's payload; this value is empty, the other becomes empty.
void Kelvo_Value::Adopt(Kelvo_Value& other) {
  m_type = other.m_type;
  m_payload = other.m_payload;
  // Emptying the other keeps its destructor from freeing the payload that now belongs here.
  other.m_type = VALUE_NONE;
  other.m_payload = nullptr;
}

// Gives an empty payload of the wanted type. A scalar then holds no bytes at all and reads as 0,
// since ReadStored fills in zeros. Pointers, references and unknown tags leave the value empty.
void Kelvo_Value::Init(Kelvo_VALUE_TYPE type) {
  Reset();
  if (IsScalar(type) || IsText(type) || IsNumericArray(type)) {
    m_payload = new Kelvo_String;
  } else if (type == VALUE_STRING_ARRAY) {
    m_payload = new Kelvo_StringArray;
  } else if (type == VALUE_TABLE) {
    m_payload = new Kelvo_KValueTable;
  } else {
    return;
  }
  m_type = type;
}

void Kelvo_Value::Reset() {
  const int type = m_type;
  void* payload = m_payload;
  // The value is already empty while the payload's destructor runs. A reference matches none of
  // the branches below, so its target is not freed.
  m_type = VALUE_NONE;
  m_payload = nullptr;
  if (IsByteString(type)) {
    delete static_cast<Kelvo_String*>(payload);
  } else if (type == VALUE_STRING_ARRAY) {
    delete static_cast<Kelvo_StringArray*>(payload);
  } else if (type == VALUE_TABLE) {
    delete static_cast<Kelvo_KValueTable*>(payload);
  }
}

// Null for any other kind of payload, so ReadStored and StoredArray can use the result as their
// type test.
Kelvo_String* Kelvo_Value::Bytes() const {
  return IsByteString(m_type) ? static_cast<Kelvo_String*>(m_payload) : nullptr;
}

Kelvo_StringArray* Kelvo_Value::Strings() const {
  return m_type == VALUE_STRING_ARRAY ? static_cast<Kelvo_StringArray*>(m_payload) : nullptr;
}

Kelvo_KValueTable* Kelvo_Value::Table() const {
  return m_type == VALUE_TABLE ? static_cast<Kelvo_KValueTable*>(m_payload) : nullptr;
}

// Whether data may point into what this value owns, so that releasing or
// clearing the payload first would lose it.
bool Kelvo_Value::MayHold(const void* data) const {
  if (data == nullptr) return false;
  // The elements have buffers of their own, so there is no single range to test. A needless yes
  // only costs StoreBytes an extra copy.
  if (m_type == VALUE_STRING_ARRAY || m_type == VALUE_TABLE) return true;
  const Kelvo_String* bytes = Bytes();
  if (bytes == nullptr) return false;
  // Compared as integers, because the order of pointers into unrelated objects is unspecified in
  // C++.
  const uintptr_t p = reinterpret_cast<uintptr_t>(data);
  const uintptr_t start = reinterpret_cast<uintptr_t>(bytes->data());
  return p >= start && p <= start + bytes->length();
}

// ---- setters ----

// An empty byte string of the given type: an existing one is cleared and kept,
// any other payload released. A reference is dropped by the caller.
Kelvo_String* Kelvo_Value::PrepareBytes(int type) {
  if (IsRef()) {
    m_type = VALUE_NONE;
    m_payload = nullptr;
  }
  if (IsByteString(m_type)) {
    Bytes()->Reset();
  } else {
    Reset();
    m_payload = new Kelvo_String;
  }
  // Changed last, since Bytes and Reset above go by the old tag.
  m_type = type;
  return Bytes();
}

void Kelvo_Value::StoreBytes(int type, const void* data, long n) {
  // Kelvo_String is given its sizes as int, so the size is held between 0 and INT_MAX.
  if (n < 0) n = 0;
  if (n > INT_MAX) n = INT_MAX;
  // PrepareBytes would clear data that lies in this value's own buffer, so it is copied aside
  // first. Setting a value that holds "hello" from its own text at offset 2 stores "llo".
  if (MayHold(data)) {
    Kelvo_String copy;
    copy.memcpy(data, static_cast<int>(n));
    PrepareBytes(type)->memcpy(copy.data(), static_cast<int>(n));
    return;
  }
  PrepareBytes(type)->memcpy(data, static_cast<int>(n));
}

template <typename T>
void Kelvo_Value::SetScalar(int type, T value) {
  // A char reference has room for one byte, so the wider setters change neither the reference nor
  // its target.
  if (IsCharRef()) return;
  StoreBytes(type, &value, sizeof value);
}

void Kelvo_Value::Set(char value) {
  // Writes through to the text that the reference points into, and the value stays a char
  // reference. A VALUE_REF is dropped instead and replaced by the new char.
  if (IsCharRef()) {
    *static_cast<char*>(m_payload) = value;
    return;
  }
  SetScalar(VALUE_CHAR, value);
}

void Kelvo_Value::Set(unsigned char value) {
  if (IsCharRef()) {
    *static_cast<char*>(m_payload) = static_cast<char>(value);
    return;
  }
  SetScalar(VALUE_UCHAR, value);
}

void Kelvo_Value::Set(short value) { SetScalar(VALUE_SHORT, value); }
void Kelvo_Value::Set(unsigned short value) { SetScalar(VALUE_USHORT, value); }
void Kelvo_Value::Set(int value) { SetScalar(VALUE_INT, static_cast<int32_t>(value)); }
void Kelvo_Value::Set(unsigned int value) { SetScalar(VALUE_UINT, static_cast<uint32_t>(value)); }
// Where long has 8 bytes, only the low 32 bits are kept: 4294967297 is stored as 1.
void Kelvo_Value::Set(long value) { SetScalar(VALUE_LONG, static_cast<int32_t>(value)); }
void Kelvo_Value::Set(unsigned long value) { SetScalar(VALUE_ULONG, static_cast<uint32_t>(value)); }
void Kelvo_Value::Set(float value) { SetScalar(VALUE_FLOAT, value); }
void Kelvo_Value::Set(double value) { SetScalar(VALUE_DOUBLE, value); }

void Kelvo_Value::Set(const char* text, int length) {
  // A negative length stands for NUL-terminated text, which is measured here. An explicit length
  // may cover NUL bytes inside the text. Null text stores an empty string.
  const long n = text == nullptr ? 0 : length < 0 ? static_cast<long>(std::strlen(text)) : length;
  StoreBytes(VALUE_STRING, text, n);
}

void Kelvo_Value::Set(const unsigned char* bytes, int length) {
  const char* text = reinterpret_cast<const char*>(bytes);
  const long n = text == nullptr ? 0 : length < 0 ? static_cast<long>(std::strlen(text)) : length;
  StoreBytes(VALUE_UCHAR_ARRAY, text, n);
}

template <typename Element, typename Stored>
void Kelvo_Value::SetArray(int type, const Element* array, int count) {
  // The result is then an empty array of the type, not an empty value.
  if (array == nullptr || count < 0) count = 0;
  // Keeps the size in bytes within an int: at most 536870911 elements of 4 bytes.
  const long most = INT_MAX / static_cast<long>(sizeof(Stored));
  const long n = std::min<long>(count, most);
  // Elements that already have the stored width are taken byte for byte. An 8-byte long is
  // narrowed one element at a time to its low 32 bits.
  if constexpr (sizeof(Element) == sizeof(Stored)) {
    StoreBytes(type, array, n * static_cast<long>(sizeof(Stored)));
  } else {
    std::vector<Stored> stored(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i) stored[static_cast<size_t>(i)] = static_cast<Stored>(array[i]);
    StoreBytes(type, stored.data(), n * static_cast<long>(sizeof(Stored)));
  }
}

void Kelvo_Value::Set(const short* array, int count) { SetArray<short, int16_t>(VALUE_SHORT_ARRAY, array, count); }
void Kelvo_Value::Set(const unsigned short* array, int count) {
  SetArray<unsigned short, uint16_t>(VALUE_USHORT_ARRAY, array, count);
}
void Kelvo_Value::Set(const int* array, int count) { SetArray<int, int32_t>(VALUE_INT_ARRAY, array, count); }
void Kelvo_Value::Set(const unsigned int* array, int count) {
  SetArray<unsigned int, uint32_t>(VALUE_UINT_ARRAY, array, count);
}
void Kelvo_Value::Set(const long* array, int count) { SetArray<long, int32_t>(VALUE_LONG_ARRAY, array, count); }
void Kelvo_Value::Set(const unsigned long* array, int count) {
  SetArray<unsigned long, uint32_t>(VALUE_ULONG_ARRAY, array, count);
}
void Kelvo_Value::Set(const float* array, int count) { SetArray<float, float>(VALUE_FLOAT_ARRAY, array, count); }
void Kelvo_Value::Set(const double* array, int count) { SetArray<double, double>(VALUE_DOUBLE_ARRAY, array, count); }

void Kelvo_Value::Set(const Kelvo_String& text) {
  StoreBytes(VALUE_STRING, text.data(), static_cast<long>(text.length()));
}

void Kelvo_Value::Set(const Kelvo_StringArray& strings) {
  if (IsRef()) {
    m_type = VALUE_NONE;
    m_payload = nullptr;
  }
  if (m_type == VALUE_STRING_ARRAY) {
    // RemoveAll would otherwise empty the source before it is copied.
    if (&strings == Strings()) return;
    Strings()->RemoveAll();
    AppendStrings(Strings(), strings);
    return;
  }
  Kelvo_StringArray* copy = new Kelvo_StringArray;
  // Filled before Reset, because strings may live inside the payload about to be released, for
  // example in a table.
  AppendStrings(copy, strings);
  Reset();
  m_type = VALUE_STRING_ARRAY;
  m_payload = copy;
}

void Kelvo_Value::Set(const Kelvo_KValueTable& table) {
  if (IsRef()) {
    m_type = VALUE_NONE;
    m_payload = nullptr;
  }
  if (m_type == VALUE_TABLE) {
    *Table() = table;
    return;
  }
  Kelvo_KValueTable* copy = new Kelvo_KValueTable;
  *copy = table;
  // Released only after the copy is complete, for the same reason as with a string array.
  Reset();
  m_type = VALUE_TABLE;
  m_payload = copy;
}

// Stores the address as raw bytes. The target is neither read nor owned.
void Kelvo_Value::SetPtr(const void* pointer) {
  if (IsCharRef()) return;
  StoreBytes(VALUE_POINTER, &pointer, sizeof pointer);
}

// ---- appenders ----

template <typename T>
void Kelvo_Value::AppendNumber(int type, T value, int firstAccepted, int lastAccepted) {
  // The first number makes the value a scalar and later ones add their bytes without changing the
  // tag. After short 1 and short 2 there are 4 bytes: GetShortArray sees {1, 2} and GetShort still
  // gives 1.
  if (m_type == VALUE_NONE) {
    StoreBytes(type, &value, sizeof value);
    return;
  }
  // The accepted range covers scalars of one storage class, so the elements keep one width: an int
  // may follow a long, but not a short or a float. Values with an array tag are turned away as
  // well.
  if (m_type < firstAccepted || m_type > lastAccepted) return;
  Bytes()->memcat(&value, sizeof value);
}

void Kelvo_Value::Append(short value) { AppendNumber(VALUE_SHORT, value, VALUE_SHORT, VALUE_USHORT); }
void Kelvo_Value::Append(unsigned short value) { AppendNumber(VALUE_USHORT, value, VALUE_SHORT, VALUE_USHORT); }
void Kelvo_Value::Append(int value) { AppendNumber(VALUE_INT, static_cast<int32_t>(value), VALUE_INT, VALUE_ULONG); }
void Kelvo_Value::Append(unsigned int value) {
  AppendNumber(VALUE_UINT, static_cast<uint32_t>(value), VALUE_INT, VALUE_ULONG);
}
void Kelvo_Value::Append(long value) { AppendNumber(VALUE_LONG, static_cast<int32_t>(value), VALUE_INT, VALUE_ULONG); }
void Kelvo_Value::Append(unsigned long value) {
  AppendNumber(VALUE_ULONG, static_cast<uint32_t>(value), VALUE_INT, VALUE_ULONG);
}
void Kelvo_Value::Append(float value) { AppendNumber(VALUE_FLOAT, value, VALUE_FLOAT, VALUE_FLOAT); }
void Kelvo_Value::Append(double value) { AppendNumber(VALUE_DOUBLE, value, VALUE_DOUBLE, VALUE_DOUBLE); }

void Kelvo_Value::AppendBytes(int type, const char* data, int length) {
  // Appended text replaces a reference and does not reach its target.
  if (IsRef()) {
    m_type = VALUE_NONE;
    m_payload = nullptr;
  }
  const long n = data == nullptr ? 0 : length < 0 ? static_cast<long>(std::strlen(data)) : length;
  if (m_type == VALUE_NONE) {
    // Null data still turns an empty value into empty text, whereas below it changes nothing.
    StoreBytes(type, data, n);
    return;
  }
  if (data == nullptr || m_type == VALUE_TABLE) return;
  if (m_type == VALUE_STRING_ARRAY) {
    // A string array takes the bytes as one new element and does not extend its last one.
    Kelvo_String element;
    element.memcpy(data, static_cast<int>(n));
    Strings()->Add(element);
    return;
  }
  // The tag stays, so bytes appended to an int or an array are simply more raw bytes.
  Bytes()->memcat(data, static_cast<int>(n));
}

void Kelvo_Value::Append(const char* text, int length) { AppendBytes(VALUE_STRING, text, length); }

void Kelvo_Value::Append(const unsigned char* bytes, int length) {
  AppendBytes(VALUE_UCHAR_ARRAY, reinterpret_cast<const char*>(bytes), length);
}

void Kelvo_Value::Append(const Kelvo_String& text) {
  if (IsRef()) {
    m_type = VALUE_NONE;
    m_payload = nullptr;
  }
  if (m_type == VALUE_NONE) {
    Set(text);
  } else if (m_type == VALUE_STRING_ARRAY) {
    AddString(Strings(), text);
  } else if (m_type == VALUE_TABLE) {
    Kelvo_String* bytes = new Kelvo_String(text);  // the text may live inside the table
    Reset();
    m_payload = bytes;
    m_type = VALUE_STRING;
  } else {
    Bytes()->memcat(text.data(), static_cast<int>(text.length()));
    // Unlike AppendBytes, this turns the result into a string whatever the bytes were. On a
    // little-endian machine an int 65 becomes the bytes 41 00 00 00 followed by the text.
    m_type = VALUE_STRING;
  }
}

void Kelvo_Value::Append(const Kelvo_StringArray& strings) {
  if (m_type == VALUE_NONE) {
    Set(strings);
  } else if (m_type == VALUE_STRING_ARRAY) {
    AppendStrings(Strings(), strings);
  } else if (IsText(m_type)) {
    // The present text becomes the first element, ahead of the added ones. Scalars, numeric
    // arrays, tables and references are left as they are.
    Kelvo_StringArray* array = new Kelvo_StringArray;
    AddString(array, *Bytes());
    AppendStrings(array, strings);
    // Only now, as the old text was needed for the first element.
    Reset();
    m_type = VALUE_STRING_ARRAY;
    m_payload = array;
  }
}

// ---- getters ----

// The first sizeof(T) stored bytes; bytes that are not there read as zero.
template <typename T>
T Kelvo_Value::ReadStored() const {
  T value{};
  const Kelvo_String* bytes = Bytes();
  // Copied and not cast, because the buffer need not be aligned for T.
  if (bytes != nullptr) std::memcpy(&value, bytes->data(), std::min<size_t>(bytes->length(), sizeof(T)));
  return value;
}

// What the int getters return; the narrower getters take its low bits.
int32_t Kelvo_Value::IntegerValue() const {
  switch (m_type) {
    case VALUE_CHAR:
    case VALUE_UCHAR:
      // Sign-extended for the unsigned tag too: a stored byte 0xFF gives -1, which GetUChar cuts
      // back to 255. The 2-byte types work the same way.
      return static_cast<int8_t>(ReadStored<uint8_t>());
    case VALUE_SHORT:
    case VALUE_USHORT:
      return ReadStored<int16_t>();
    case VALUE_INT:
    case VALUE_UINT:
    case VALUE_LONG:
    case VALUE_ULONG:
      return ReadStored<int32_t>();
    case VALUE_FLOAT:
      return TruncateToInt32(ReadStored<float>());
    case VALUE_DOUBLE:
      return TruncateToInt32(ReadStored<double>());
    case VALUE_CHAR_REF:
      return *static_cast<const signed char*>(m_payload);
    case VALUE_POINTER:
      // Only the low 32 bits of the address. GetPtr returns all of it.
      return static_cast<int32_t>(static_cast<uint32_t>(ReadStored<uintptr_t>()));
    default:
      // Empty values, text, arrays, tables and references to whole values read as 0.
      return 0;
  }
}

char Kelvo_Value::GetChar() const { return static_cast<char>(IntegerValue()); }
unsigned char Kelvo_Value::GetUChar() const { return static_cast<unsigned char>(IntegerValue()); }
short Kelvo_Value::GetShort() const { return static_cast<short>(IntegerValue()); }
unsigned short Kelvo_Value::GetUShort() const { return static_cast<unsigned short>(IntegerValue()); }
int32_t Kelvo_Value::GetInt() const { return IntegerValue(); }
uint32_t Kelvo_Value::GetUInt() const { return static_cast<uint32_t>(IntegerValue()); }
int32_t Kelvo_Value::GetLong() const { return IntegerValue(); }
uint32_t Kelvo_Value::GetULong() const { return static_cast<uint32_t>(IntegerValue()); }

float Kelvo_Value::GetFloat() const {
  if (m_type == VALUE_FLOAT) return ReadStored<float>();
  if (m_type == VALUE_DOUBLE) return static_cast<float>(ReadStored<double>());
  if (IsInteger(m_type) || m_type == VALUE_CHAR_REF) return static_cast<float>(IntegerValue());
  return 0.0f;
}

double Kelvo_Value::GetDouble() const {
  if (m_type == VALUE_FLOAT) return ReadStored<float>();
  if (m_type == VALUE_DOUBLE) return ReadStored<double>();
  // Integers are converted from the signed 32-bit result of IntegerValue.
  if (IsInteger(m_type) || m_type == VALUE_CHAR_REF) return IntegerValue();
  return 0.0;
}

void* Kelvo_Value::GetPtr() const {
  if (m_type == VALUE_POINTER) return ReadStored<void*>();
  // Any other type gives its 32-bit value widened with zeros.
  return reinterpret_cast<void*>(static_cast<uintptr_t>(GetULong()));
}

template <typename T>
T* Kelvo_Value::StoredArray(unsigned long* count) const {
  // Views the bytes in place, without a copy and without a look at the tag, so the element type is
  // the caller's choice. A part element at the end is not counted: 7 bytes read as short give 3.
  // With less than one element the result is null and count is not written. The pointer holds
  // until the bytes change.
  Kelvo_String* bytes = Bytes();
  if (bytes == nullptr || bytes->length() < sizeof(T)) return nullptr;
  if (count != nullptr) *count = bytes->length() / sizeof(T);
  return reinterpret_cast<T*>(const_cast<char*>(bytes->data()));
}

short* Kelvo_Value::GetShortArray(unsigned long* count) const { return StoredArray<short>(count); }
unsigned short* Kelvo_Value::GetUShortArray(unsigned long* count) const { return StoredArray<unsigned short>(count); }
int32_t* Kelvo_Value::GetIntArray(unsigned long* count) const { return StoredArray<int32_t>(count); }
uint32_t* Kelvo_Value::GetUIntArray(unsigned long* count) const { return StoredArray<uint32_t>(count); }
int32_t* Kelvo_Value::GetLongArray(unsigned long* count) const { return StoredArray<int32_t>(count); }
uint32_t* Kelvo_Value::GetULongArray(unsigned long* count) const { return StoredArray<uint32_t>(count); }
float* Kelvo_Value::GetFloatArray(unsigned long* count) const { return StoredArray<float>(count); }
double* Kelvo_Value::GetDoubleArray(unsigned long* count) const { return StoredArray<double>(count); }
char* Kelvo_Value::GetByteArray(unsigned long* count) const { return StoredArray<char>(count); }
unsigned char* Kelvo_Value::GetUCharArray(unsigned long* count) const { return StoredArray<unsigned char>(count); }

// For scalars and numeric arrays this is the raw byte buffer and not a printed form, which Format
// makes. A string array gives its first element.
Kelvo_String* Kelvo_Value::GetString() const {
  if (m_type == VALUE_STRING_ARRAY) return Strings()->GetAt(0);
  return Bytes();
}

Kelvo_StringArray* Kelvo_Value::GetStringArray() const { return Strings(); }

Kelvo_KValueTable* Kelvo_Value::GetValueTable() const { return Table(); }

void* Kelvo_Value::GetRef() const { return IsRef() ? m_payload : nullptr; }

// ---- references ----

void Kelvo_Value::SetRef(const Kelvo_Value* target, int index) {
  // A negative index refers to the whole target, any other to one byte of its text or one entry of
  // its table. The const is cast away because a target that is too short is made longer.
  Kelvo_Value* other = const_cast<Kelvo_Value*>(target);
  // Handled apart, since the common path ends by releasing this value and would free what it had
  // just pointed into. With an index the value just becomes empty.
  if (other == this) {
    Reset();
    if (index < 0) {
      m_type = VALUE_REF;
      m_payload = this;
    }
    return;
  }
  // The target is worked on before this value is released, so a target inside
  // this value is not read after it is gone (the reference then dangles).
  int type = VALUE_NONE;
  void* reference = nullptr;
  // A null target leaves this value empty.
  if (other == nullptr) {
  } else if (index < 0) {
    type = VALUE_REF;
    reference = other;
  } else if (other->m_type == VALUE_REF) {
    type = VALUE_REF;
    // A target that is itself a reference passes on its own target, and the index has no further
    // effect.
    reference = other->m_payload;
  } else if (IsText(other->m_type) && index < INT_MAX) {
    Kelvo_String* text = other->Bytes();
    // Pads with NUL bytes until the index exists: index 4 on "ab" makes the length 5. The INT_MAX
    // test above keeps index + 1 from overflowing.
    if (text->length() <= static_cast<unsigned long>(index)) text->resize(index + 1, 0);
    text->c_str();  // makes room for the NUL now, so a later c_str does not move the bytes
    if (text->length() > static_cast<unsigned long>(index)) {
      type = VALUE_CHAR_REF;
      // Points straight into the text's buffer and does not follow it. The target must not grow or
      // go away while the reference is in use.
      reference = const_cast<char*>(text->data()) + index;
    }
  } else if (other->m_type == VALUE_TABLE && index < INT_MAX) {
    // Entries are added until the index exists, so index 2 on an empty table makes three.
    Kelvo_KValueTable* table = other->Table();
    while (table->GetCount() < static_cast<unsigned long>(index) + 1) table->InsertAt(-1);
    type = VALUE_REF;
    reference = table->ValueAt(index);
  }
  Reset();
  m_type = type;
  m_payload = reference;
}

// ---- arithmetic ----

namespace {

// A number read for an integer operation of the given result type: 1-byte
// results use the stored byte itself, the others the result type's getter.
int64_t IntegerOperand(const Kelvo_Value& v, int resultType) {
  switch (resultType) {
    case VALUE_CHAR: return static_cast<int8_t>(v.GetChar());
    case VALUE_UCHAR: return v.GetUChar();
    case VALUE_SHORT: return v.GetShort();
    case VALUE_USHORT: return v.GetUShort();
    case VALUE_INT: return v.GetInt();
    // Becomes a positive int64_t: an int -1 used for an unsigned int result counts as 4294967295.
    case VALUE_UINT: return v.GetUInt();
    case VALUE_LONG: return v.GetLong();
    default: return v.GetULong();
  }
}

template <typename T>
T Apply(char operation, T a, T b) {
  switch (operation) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    // The callers have already turned away a zero divisor.
    default: return a / b;
  }
}

}  // namespace

// The bits of an integer stored at width bytes (1, 2 or 4), in host order.
void Kelvo_Value::WriteStored(const void* value, int width) {
  Kelvo_String* bytes = Bytes();
  // A payload shorter than the number, such as Init leaves, is first filled up to its width.
  if (bytes->length() < static_cast<unsigned long>(width)) bytes->resize(width, 0);
  bytes->replace(0, static_cast<const char*>(value), width);
}

// Converts this number to a higher numeric type with that type's getter; types
// of one storage class only change the tag.
void Kelvo_Value::PromoteTo(int type) {
  if (m_type == type) return;
  if (StorageClass(m_type) == StorageClass(type)) {
    // The bytes stay, so an int -1 retagged as unsigned int reads as 4294967295.
    m_type = type;
    return;
  }
  Kelvo_String* bytes = Bytes();
  switch (type) {
    case VALUE_SHORT: { const int16_t v = GetShort(); bytes->memcpy(&v, 2); break; }
    case VALUE_USHORT: { const uint16_t v = GetUShort(); bytes->memcpy(&v, 2); break; }
    case VALUE_INT:
    case VALUE_LONG: { const int32_t v = GetInt(); bytes->memcpy(&v, 4); break; }
    case VALUE_UINT:
    case VALUE_ULONG: { const uint32_t v = GetUInt(); bytes->memcpy(&v, 4); break; }
    case VALUE_FLOAT: { const float v = GetFloat(); bytes->memcpy(&v, 4); break; }
    default: { const double v = GetDouble(); bytes->memcpy(&v, 8); break; }
  }
  // Changed last, because the getters above read the bytes by the old tag.
  m_type = type;
}

// Minus, Times and Divied, and Add between two numbers.
void Kelvo_Value::Arithmetic(char operation, const Kelvo_Value* other) {
  // Raises this value to the higher of the two types, computes and writes the result back: int 7
  // less double 0.5 leaves a double 6.5. A null operand, text, an array or a table on either side
  // changes nothing.
  if (other == nullptr) return;
  const auto plain = [](int type) { return type == VALUE_NONE || IsScalar(type) || type == VALUE_CHAR_REF; };
  if (!plain(m_type) || !plain(other->m_type)) return;

  // The result goes back into the referenced byte modulo 256 and the tag stays: 10 less 20 leaves
  // 0xF6, which reads as -10.
  if (IsCharRef()) {
    char* byte = static_cast<char*>(m_payload);
    const int64_t b = other->GetInt();
    if (operation == '/' && b == 0) return;
    const int64_t a = static_cast<signed char>(*byte);
    *byte = static_cast<char>(static_cast<uint8_t>(static_cast<uint64_t>(Apply<int64_t>(operation, a, b))));
    return;
  }
  const int otherType = other->m_type;
  if (!IsScalar(otherType)) return;  // an empty other or a char reference
  // Rests on the tag order, in which a higher scalar tag is never narrower. An empty value ends up
  // with the other's type.
  const int resultType = std::max(m_type, otherType);

  if (resultType <= VALUE_ULONG) {
    // Read before this value changes, since other may be this same value. The zero test also comes
    // before the promotion, so a division by zero leaves the type as it was.
    const int64_t b = IntegerOperand(*other, resultType);
    if (operation == '/' && b == 0) return;
    if (m_type == VALUE_NONE) {
      // Counts as 0 of the other's type.
      m_payload = new Kelvo_String('\0', ScalarWidth(otherType));
      m_type = otherType;
    }
    PromoteTo(resultType);
    // Read after the promotion, so both operands follow the rules of the result type: short -1
    // less unsigned int 1 is 4294967295 - 1.
    const int64_t a = IntegerOperand(*this, resultType);
    // Products in 64 unsigned bits: wrapped, and the low bits are what is kept.
    const int64_t result = operation == '*'
                               ? static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b))
                               : Apply<int64_t>(operation, a, b);
    // Overflow wraps at the result's width: int 2147483647 plus 1 becomes -2147483648.
    const uint64_t bits = static_cast<uint64_t>(result);
    const int width = ScalarWidth(resultType);
    // The bits go through a variable of the exact width, because the first bytes of a wider one
    // would be the wrong end on a big-endian machine.
    if (width == 1) {
      const uint8_t v = static_cast<uint8_t>(bits);
      WriteStored(&v, 1);
    } else if (width == 2) {
      const uint16_t v = static_cast<uint16_t>(bits);
      WriteStored(&v, 2);
    } else {
      const uint32_t v = static_cast<uint32_t>(bits);
      WriteStored(&v, 4);
    }
  } else if (resultType == VALUE_FLOAT) {
    const float b = other->GetFloat();
    if (operation == '/' && b == 0.0f) return;
    if (m_type == VALUE_NONE) {
      m_payload = new Kelvo_String('\0', 4);
      m_type = otherType;
    }
    PromoteTo(resultType);
    const float result = Apply<float>(operation, GetFloat(), b);
    WriteStored(&result, 4);
  } else {
    const double b = other->GetDouble();
    if (operation == '/' && b == 0.0) return;
    if (m_type == VALUE_NONE) {
      m_payload = new Kelvo_String('\0', 8);
      m_type = otherType;
    }
    PromoteTo(resultType);
    const double result = Apply<double>(operation, GetDouble(), b);
    WriteStored(&result, 8);
  }
}

Kelvo_Value* Kelvo_Value::Add(const Kelvo_Value* other) {
  // The type of this value picks the rule. Pairs without a rule leave it as it was, and the result
  // is this value in each case, so calls can be chained.
  if (other == nullptr) return this;
  const int otherType = other->m_type;
  if (m_type == VALUE_NONE) {
    *this = *other;
  } else if (IsCharRef()) {
    // The sum wraps modulo 256: a byte of 250 plus 10 leaves 4.
    char* byte = static_cast<char*>(m_payload);
    *byte = static_cast<char>(static_cast<uint8_t>(static_cast<uint32_t>(static_cast<uint8_t>(*byte)) +
                                                   static_cast<uint32_t>(other->GetInt())));
  } else if (IsText(m_type)) {
    // Adds the other's printed form: the text "n=" plus int 5 gives "n=5". Types that Format does
    // not print add nothing.
    other->Format(Bytes(), 1);
  } else if (IsNumericArray(m_type)) {
    if (ExtendsArray(m_type, otherType)) {
      // Joined as raw bytes under this array's tag: the int array {1, 2} plus unsigned int 3
      // becomes {1, 2, 3}.
      const Kelvo_String* bytes = other->Bytes();
      Bytes()->memcat(bytes->data(), static_cast<int>(bytes->length()));
    }
  } else if (m_type == VALUE_STRING_ARRAY) {
    if (IsText(otherType)) AddString(Strings(), *other->Bytes());
    if (otherType == VALUE_STRING_ARRAY) AppendStrings(Strings(), *other->Strings());
  } else if (m_type == VALUE_TABLE) {
    if (otherType == VALUE_TABLE) Table()->Add(*other->Table());
  } else if (IsScalar(m_type) && IsScalar(otherType)) {
    Arithmetic('+', other);
  }
  return this;
}

Kelvo_Value* Kelvo_Value::Minus(const Kelvo_Value* other) {
  Arithmetic('-', other);
  return this;
}

Kelvo_Value* Kelvo_Value::Times(const Kelvo_Value* other) {
  Arithmetic('*', other);
  return this;
}

Kelvo_Value* Kelvo_Value::Divied(const Kelvo_Value* other) {
  Arithmetic('/', other);
  return this;
}

// ---- shifts and bits ----

void Kelvo_Value::BitOperation(char operation, uint32_t operand) {
  // Loads the first stored integer into 32 bits, applies one operation and writes back as many
  // bytes as the type has. Floating values, text, arrays, tables and empty values are left alone.
  int width;
  uint32_t v = 0;
  if (IsCharRef()) {
    width = 1;
    v = static_cast<uint8_t>(*static_cast<char*>(m_payload));
  } else if (IsInteger(m_type)) {
    width = ScalarWidth(m_type);
    const Kelvo_String* bytes = Bytes();
    std::memcpy(&v, bytes->data(), std::min<size_t>(bytes->length(), static_cast<size_t>(width)));
  } else {
    return;
  }
  // Width 4 is treated apart because shifting a 32-bit 1 by 32 places is undefined. Width 2 gives
  // 0xFFFF.
  const uint32_t mask = width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1u;
  // Counts work modulo 32 for every width: 33 shifts by 1, while 8 clears a stored one-byte
  // integer.
  const uint32_t shift = operand % 32u;
  switch (operation) {
    case '<': v <<= shift; break;
    case '>':
      if (IsCharRef()) {
        // Only a char reference shifts with its sign: 0xF0 shifted right by 2 becomes 0xFC, where
        // a stored VALUE_CHAR gives 0x3C.
        v = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v)) >> shift);
      } else {
        v >>= shift;
      }
      break;
    case '&': v &= operand; break;
    case '|': v |= operand; break;
    case '^': v ^= operand; break;
    case '~': v = ~v; break;
    case '+': ++v; break;
    default: --v; break;
  }
  // Drops what went past the width: adding one to a byte of 0xFF makes 0x100 and leaves 0.
  v &= mask;
  if (IsCharRef()) {
    *static_cast<char*>(m_payload) = static_cast<char>(static_cast<uint8_t>(v));
  } else if (width == 1) {
    const uint8_t b = static_cast<uint8_t>(v);
    WriteStored(&b, 1);
  } else if (width == 2) {
    const uint16_t h = static_cast<uint16_t>(v);
    WriteStored(&h, 2);
  } else {
    WriteStored(&v, 4);
  }
}

Kelvo_Value* Kelvo_Value::ShiftL(uint32_t n) {
  BitOperation('<', n);
  return this;
}

Kelvo_Value* Kelvo_Value::ShiftR(uint32_t n) {
  BitOperation('>', n);
  return this;
}

Kelvo_Value* Kelvo_Value::BitAnd(uint32_t bits) {
  BitOperation('&', bits);
  return this;
}

Kelvo_Value* Kelvo_Value::BitOr(uint32_t bits) {
  BitOperation('|', bits);
  return this;
}

Kelvo_Value* Kelvo_Value::BitXor(uint32_t bits) {
  BitOperation('^', bits);
  return this;
}

Kelvo_Value* Kelvo_Value::BitNot() {
  BitOperation('~', 0);
  return this;
}

Kelvo_Value* Kelvo_Value::PlusPlus() {
  BitOperation('+', 0);
  return this;
}

Kelvo_Value* Kelvo_Value::MinusMinus() {
  BitOperation('-', 0);
  return this;
}

// ---- comparison and text form ----

int Kelvo_Value::Copmare(const Kelvo_Value* other) const {
  // The sign gives the order, and -3, -2, -5 and -4 also stand for pairs that cannot be compared.
  // A plain integer difference can be the same number, as int 2 against int 5 gives -3, so a
  // caller that must tell them apart checks the types first.
  const int otherType = other == nullptr ? VALUE_NONE : other->m_type;
  if (otherType == VALUE_NONE) return -3;
  if (m_type == VALUE_NONE) return -2;
  if (m_type == VALUE_RESERVED11 || m_type > VALUE_UCHAR_ARRAY) return -5;
  if (IsText(m_type)) {
    if (!IsText(otherType)) return -5;
    return Bytes()->Compare(other->Bytes()->c_str());
  }
  // An unsigned integer accepts scalars only. Signed and floating values also accept a char
  // reference.
  if (IsUnsignedInteger(m_type) ? otherType > VALUE_DOUBLE : otherType > VALUE_CHAR_REF) return -4;

  if (IsFloating(m_type) || IsFloating(otherType)) {
    const double a = IsFloating(m_type) ? GetDouble() : static_cast<double>(GetLong());
    if (IsFloating(m_type) && IsUnsignedInteger(otherType) && a < 0) return -1;
    const double d = a - other->GetDouble();
    // Numbers no more than 1e-8 apart count as equal: 1.0 against 1.000000001 gives 0.
    if (d > 1e-8) return 1;
    if (d < -1e-8) return -1;
    return 0;
  }
  // Subtracted as unsigned, because signed overflow is undefined. The amount is returned and not
  // just its sign: 10 against 7 gives 3.
  const int32_t difference =
      static_cast<int32_t>(static_cast<uint32_t>(GetLong()) - static_cast<uint32_t>(other->GetLong()));
  const bool thisSigned = IsSignedInteger(m_type);
  const bool otherSigned = IsSignedInteger(otherType);
  if (thisSigned == otherSigned) return difference;
  // A negative signed number is below any unsigned one, and an unsigned int from 2^31 up is above
  // any signed one, so neither case is left to the subtraction: int 5 against unsigned int
  // 4000000000 gives -1.
  if (thisSigned) return GetLong() < 0 || other->GetULong() >= 0x80000000u ? -1 : difference;
  // The mirrored case. GetLong reads an unsigned int from 2^31 up as negative, so a negative
  // number on either side makes this value the greater one.
  return other->GetLong() < 0 || GetLong() < 0 ? 1 : difference;
}

const char* Kelvo_Value::Format(Kelvo_String* out, int append) const {
  if (out == nullptr) return nullptr;
  // With append set, the printed form follows the text already in out. Types without a printed
  // form then leave that text unchanged.
  if (!append) out->Reset();
  switch (m_type) {
    case VALUE_CHAR:
    case VALUE_UCHAR:
    case VALUE_CHAR_REF:
      // One-byte values print as a character, not as a number: 65 gives "A".
      out->addch(GetChar(), 1);
      break;
    case VALUE_SHORT: out->sprintf_append("%d", static_cast<int>(GetShort())); break;
    case VALUE_USHORT: out->sprintf_append("%u", static_cast<unsigned>(GetUShort())); break;
    case VALUE_INT:
    case VALUE_LONG:
      out->sprintf_append("%d", GetInt());
      break;
    case VALUE_UINT:
    case VALUE_ULONG:
      out->sprintf_append("%u", GetUInt());
      break;
    case VALUE_FLOAT:
    case VALUE_DOUBLE:
      // Prints six decimals: 0.5 becomes 0.500000.
      out->sprintf_append("%f", GetDouble());
      break;
    case VALUE_TEXT:
    case VALUE_STRING:
    case VALUE_UCHAR_ARRAY:
      out->memcat(Bytes()->data(), static_cast<int>(Bytes()->length()));
      break;
    default:
      break;
  }
  return out->c_str();
}

// ---- dump and import ----

unsigned long Kelvo_Value::Dump(Kelvo_String* target) const {
  if (target == nullptr) return 0;
  // Kept because target may already hold other data, and the result counts only the bytes added
  // here. The layout is the tag byte, then a number or a 4-byte count with its elements: the text
  // "abc" takes 1 + 4 + 3 = 8 bytes. ImportPayload has to mirror every change made here.
  const unsigned long before = target->length();
  target->Write(static_cast<char>(m_type));
  const Kelvo_String* bytes = Bytes();
  switch (m_type) {
    case VALUE_CHAR:
    case VALUE_UCHAR:
      // Scalars write exactly one number, even when the payload is empty or has had more numbers
      // appended, so Import can tell the size from the tag alone.
      target->Write(static_cast<char>(ReadStored<uint8_t>()));
      break;
    case VALUE_SHORT:
    case VALUE_USHORT:
      target->Write(ReadStored<uint16_t>());
      break;
    case VALUE_INT:
    case VALUE_UINT:
    case VALUE_LONG:
    case VALUE_ULONG:
      target->Write(ReadStored<uint32_t>());
      break;
    case VALUE_FLOAT:
      target->Write(ReadStored<float>());
      break;
    case VALUE_DOUBLE:
      target->Write(ReadStored<double>());
      break;
    case VALUE_TEXT:
    case VALUE_STRING:
    case VALUE_UCHAR_ARRAY:
      target->Write(static_cast<unsigned int>(bytes->length()));
      target->Write(bytes->data(), static_cast<int>(bytes->length()));
      break;
    case VALUE_STRING_ARRAY: {
      const Kelvo_StringArray* strings = Strings();
      const int n = strings->GetSize();
      // Each element follows with its own length, so "ab" and "c" take 1 + 4 + 6 + 5 = 16 bytes.
      // Quote marks are not written.
      target->Write(static_cast<unsigned int>(n));
      for (int i = 0; i < n; ++i) {
        const Kelvo_String* s = strings->GetAt(i);
        target->Write(static_cast<unsigned int>(s->length()));
        target->Write(s->data(), static_cast<int>(s->length()));
      }
      break;
    }
    case VALUE_TABLE:
      Table()->Dump(target);
      break;
    default:
      if (IsNumericArray(m_type)) {
        const size_t size = static_cast<size_t>(ArrayElementSize(m_type));
        // Counts whole elements, and bytes left over at the end are not written.
        const size_t n = bytes->length() / size;
        const char* p = bytes->data();
        target->Write(static_cast<unsigned int>(n));
        for (size_t i = 0; i < n; ++i, p += size) {
          if (size == 2) {
            uint16_t e;
            std::memcpy(&e, p, 2);
            target->Write(e);
          } else if (size == 4) {
            // Float elements pass through here too, as the same 4 bytes, so their bit pattern is
            // kept.
            uint32_t e;
            std::memcpy(&e, p, 4);
            target->Write(e);
          } else {
            double e;
            std::memcpy(&e, p, 8);
            target->Write(e);
          }
        }
      }
      break;  // empty, references and the pointer: the tag alone
  }
  return target->length() - before;
}

unsigned long Kelvo_Value::Import(const char* bytes, int length) {
  // Releases the payload before the input is read, so bytes must not point into this value. Null
  // or empty input also leaves it empty.
  Reset();
  if (bytes == nullptr || length <= 0) return 0;
  return ImportPayload(bytes, length);
}

// This value is empty and length is at least 1.
unsigned long Kelvo_Value::ImportPayload(const char* bytes, int length) {
  // The result is the number of bytes used, which lets a caller step on to the next value. For a
  // cut-off or contradictory body it is the whole length, so nothing of the input remains to be
  // read, and the value keeps its type with whatever was read so far.
  const unsigned long whole = static_cast<unsigned long>(length);
  const int type = static_cast<signed char>(bytes[0]);
  if (IsScalar(type)) {
    const int width = ScalarWidth(type);
    // Starts out as zeros, so a cut-off scalar keeps its type and reads as 0. A double needs 9
    // bytes, the tag included.
    m_payload = new Kelvo_String('\0', width);
    m_type = type;
    if (length < width + 1) return whole;
    char field[8];
    if (width == 1) {
      field[0] = bytes[1];
    } else if (width == 2) {
      uint16_t v = 0;
      // Goes through a typed variable to get into host order, which is how the payload keeps its
      // numbers.
      NB_ToValue(bytes + 1, v);
      std::memcpy(field, &v, 2);
    } else if (width == 4) {
      uint32_t v = 0;
      NB_ToValue(bytes + 1, v);
      std::memcpy(field, &v, 4);
    } else {
      double v = 0;
      NB_ToValue(bytes + 1, v);
      std::memcpy(field, &v, 8);
    }
    Bytes()->memcpy(field, width);
    return static_cast<unsigned long>(width) + 1;
  }
  if (IsText(type) || IsNumericArray(type)) {
    m_payload = new Kelvo_String;
    m_type = type;
    if (length < 5) return whole;
    int n = 0;
    NB_ToValue(bytes + 1, n);
    const int64_t size = IsText(type) ? 1 : ArrayElementSize(type);
    // Worked out in 64 bits, so a huge count cannot wrap: 1073741824 elements of 4 bytes ask for
    // 4294967301 bytes and are turned down.
    if (n < 0 || length < size * n + 5) return whole;
    // Fits an int, as the test above holds it to length - 5 at most.
    const int total = static_cast<int>(size * n);
    if (size == 1) {
      Bytes()->memcpy(bytes + 5, total);
    } else {
      std::vector<char> elements(static_cast<size_t>(total));
      for (int offset = 0; offset < total; offset += static_cast<int>(size)) {
        if (size == 2) {
          uint16_t v = 0;
          NB_ToValue(bytes + 5 + offset, v);
          std::memcpy(elements.data() + offset, &v, 2);
        } else if (size == 4) {
          uint32_t v = 0;
          NB_ToValue(bytes + 5 + offset, v);
          std::memcpy(elements.data() + offset, &v, 4);
        } else {
          double v = 0;
          NB_ToValue(bytes + 5 + offset, v);
          std::memcpy(elements.data() + offset, &v, 8);
        }
      }
      Bytes()->memcpy(elements.data(), total);
    }
    return static_cast<unsigned long>(total) + 5;
  }
  if (type == VALUE_STRING_ARRAY) {
    Kelvo_StringArray* strings = new Kelvo_StringArray;
    m_payload = strings;
    m_type = type;
    if (length < 5) return whole;
    int n = 0;
    NB_ToValue(bytes + 1, n);
    if (n < 0) return whole;
    int position = 5;
    for (int i = 0; i < n; ++i) {
      // Added before its length is read, so a list cut off inside an element ends with an empty
      // string in its place.
      Kelvo_String* element = strings->Add(Kelvo_String());
      // Each element uses at least these 4 bytes, so the loop ends with the input however large n
      // claims to be.
      if (length - position < 4) return whole;
      int elementLength = 0;
      NB_ToValue(bytes + position, elementLength);
      position += 4;
      // Compared with the bytes that remain, because position + elementLength could overflow.
      if (elementLength < 0 || length - position < elementLength) return whole;
      element->memcpy(bytes + position, elementLength);
      position += elementLength;
    }
    return static_cast<unsigned long>(position);
  }
  if (type == VALUE_TABLE) {
    Kelvo_KValueTable* table = new Kelvo_KValueTable;
    m_payload = table;
    m_type = type;
    // The table does not see the tag, so its byte is counted here.
    return table->Import(bytes + 1, length - 1) + 1;
  }
  // The value stays empty, so a dumped pointer or reference comes back as nothing, with just its
  // tag byte used up.
  return 1;  // empty, references, pointers, reserved and unknown tags
}

// ---- equality ----

bool operator==(const Kelvo_Value& a, const Kelvo_Value& b) {
  // The tags must match exactly: int 1 and long 1 are unequal here, although Copmare gives 0 for
  // them.
  if (a.m_type != b.m_type) return false;
  if (ComparesBytes(a.m_type)) {
    const Kelvo_String* x = a.Bytes();
    const Kelvo_String* y = b.Bytes();
    // Bits are compared and not numbers, so 0.0 and -0.0 differ, while a NaN equals another with
    // the same bits.
    return x->length() == y->length() && std::memcmp(x->data(), y->data(), x->length()) == 0;
  }
  if (a.m_type == VALUE_STRING_ARRAY) return *a.Strings() == *b.Strings();
  if (a.m_type == VALUE_TABLE) return *a.Table() == *b.Table();
  // Empty values, pointers and references equal nothing, not even themselves, so operator!= is
  // true for two empty values.
  return false;
}

bool operator!=(const Kelvo_Value& a, const Kelvo_Value& b) { return !(a == b); }
