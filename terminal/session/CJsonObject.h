#pragma once
// A JSON document (RFC 8259) over cJSON: parse a text, print it without
// layout, read members and array elements, add integer members. Sub-documents
// are copies, so every object owns its own tree.
#include <cstdint>
#include <string>

struct cJSON;

class CJsonObject {
 public:
  // An empty object, {}.
  CJsonObject();
  ~CJsonObject();
  CJsonObject(const CJsonObject&) = delete;
  CJsonObject& operator=(const CJsonObject&) = delete;
  CJsonObject(CJsonObject&& other) noexcept;
  CJsonObject& operator=(CJsonObject&& other) noexcept;

  // Replaces the document with the parsed text; false (and an empty object)
  // when the text is not JSON.
  bool Parse(const char* text);
  // The document printed without blanks or line breaks.
  std::string ToString() const;

  // Members of an object; false when the member is absent or of another kind.
  bool Get(const char* key, CJsonObject& member) const;
  bool Get(const char* key, std::string& text) const;
  bool Get(const char* key, int32_t& value) const;
  bool Has(const char* key) const;
  // Adds (or replaces) an integer member; false when the document is no object.
  bool Add(const char* key, int32_t value);

  // Arrays: the number of elements (0 for anything else) and an element.
  int GetArraySize() const;
  bool Get(int index, CJsonObject& element) const;

 private:
  void Reset(cJSON* root);
  cJSON* m_root;
};
