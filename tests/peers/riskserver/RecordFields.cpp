/*
 * Translates between a record's raw bytes and text by walking a table of field names, offsets,
 * sizes and types. SetField writes one value into the bytes and FieldsJson reads all listed fields
 * back out; both check that a field lies inside the bytes before touching it.
 */
#include "RecordFields.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>

namespace riskpeer {

bool SetField(const std::vector<FieldInfo>& fields, std::string& bytes, const std::string& name,
              const std::string& value) {
  for (const FieldInfo& field : fields) {
    if (name != field.name) continue;
    if (field.offset + field.size > bytes.size()) return false;
    char* at = bytes.data() + field.offset;
    switch (field.type) {
      case FieldType::Text:
        // A text must leave room for its zero: a 13-byte field takes 12 characters at most.
        if (value.size() >= field.size) return false;
        std::memcpy(at, value.data(), value.size());
        return true;
      case FieldType::Char:
        if (value.size() != 1) return false;
        *at = value[0];
        return true;
      case FieldType::Int: {
        char* end = nullptr;
        const long number = std::strtol(value.c_str(), &end, 10);
        // The whole value has to be a number: "12x" and an empty value are refused.
        if (end == value.c_str() || *end != '\0') return false;
        const int32_t v = static_cast<int32_t>(number);
        std::memcpy(at, &v, 4);
        return true;
      }
      case FieldType::Double: {
        std::istringstream in(value);
        in.imbue(std::locale::classic());
        double v = 0;
        // Reading must reach the end of the value, so "1.5x" and even "1.5 " with a trailing space
        // are refused.
        if (!(in >> v) || !in.eof()) return false;
        std::memcpy(at, &v, 8);
        return true;
      }
    }
  }
  return false;
}

namespace {

void AppendJsonString(std::string& out, const char* text, size_t length) {
  out += '"';
  for (size_t k = 0; k < length; ++k) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c > 0x7E) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

}  // namespace

std::string FieldsJson(const std::vector<FieldInfo>& fields, const std::string& bytes) {
  std::string out = "{";
  for (const FieldInfo& field : fields) {
    if (field.offset + field.size > bytes.size()) continue;
    // More than the opening brace means a member is already there. Counting loop turns would put a
    // comma first when the first field was skipped.
    if (out.size() > 1) out += ',';
    AppendJsonString(out, field.name, std::strlen(field.name));
    out += ':';
    const char* at = bytes.data() + field.offset;
    switch (field.type) {
      case FieldType::Text:
        AppendJsonString(out, at, strnlen(at, field.size));
        break;
      case FieldType::Char:
        AppendJsonString(out, at, *at == '\0' ? 0 : 1);
        break;
      case FieldType::Int: {
        int32_t v = 0;
        std::memcpy(&v, at, 4);
        out += std::to_string(v);
        break;
      }
      case FieldType::Double: {
        double v = 0;
        std::memcpy(&v, at, 8);
        // JSON has no infinity or NaN.
        if (!std::isfinite(v)) {
          out += "null";
          break;
        }
        // The shortest text that reads back as the same number.
        char number[32];
        // to_chars ignores the locale and writes no terminating zero; result.ptr marks the end.
        const auto result = std::to_chars(number, number + sizeof number, v);
        out.append(number, result.ptr);
        break;
      }
    }
  }
  out += '}';
  return out;
}

}  // namespace riskpeer
