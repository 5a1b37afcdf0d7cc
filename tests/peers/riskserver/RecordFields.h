#pragma once
// The named fields of a wire record, for the peers that read records from
// text (the demo book) and write them as text (the record of trading
// requests). A field is found by the record's own name (InvestorID, Volume).
#include <cstddef>
#include <string>
#include <vector>

namespace riskpeer {

enum class FieldType { Text, Char, Int, Double };

struct FieldInfo {
  const char* name;
  size_t offset;
  size_t size;  // bytes; a text keeps room for its terminating zero
  FieldType type;
};

#define KV_TEXT(T, f) ::riskpeer::FieldInfo{#f, offsetof(T, f), sizeof(T::f), ::riskpeer::FieldType::Text}
#define KV_CHAR(T, f) ::riskpeer::FieldInfo{#f, offsetof(T, f), 1, ::riskpeer::FieldType::Char}
#define KV_INT(T, f) ::riskpeer::FieldInfo{#f, offsetof(T, f), 4, ::riskpeer::FieldType::Int}
#define KV_DOUBLE(T, f) ::riskpeer::FieldInfo{#f, offsetof(T, f), 8, ::riskpeer::FieldType::Double}

// Sets the named field in a record's bytes from its text (a text as bytes, a
// character, a decimal integer, a number in the C locale). False when the
// name is not among the fields or the value does not fit the field.
bool SetField(const std::vector<FieldInfo>& fields, std::string& bytes, const std::string& name,
              const std::string& value);

// The fields of a record's bytes as the members of a JSON object, in the
// order given: a text or a character as a string (empty for a zero
// character), an integer or a number as a JSON number (null when not
// finite). A text's bytes stay bytes: each one above 0x7F is written as its
// own \u00XX, so the line is ASCII and a reader gets the record's bytes back.
std::string FieldsJson(const std::vector<FieldInfo>& fields, const std::string& bytes);

}  // namespace riskpeer
