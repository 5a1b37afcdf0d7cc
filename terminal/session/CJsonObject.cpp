/*
 * Owns one cJSON tree and offers parsing, typed reads, integer writes and printing. A read that
 * fails returns false and leaves the caller's output untouched, and nested values come out as deep
 * copies, so no two wrappers share or free the same nodes.
 */
#include "CJsonObject.h"

#include <cjson/cJSON.h>

#include <climits>
#include <cmath>
#include <memory>
#include <utility>

CJsonObject::CJsonObject() : m_root(cJSON_CreateObject()) {}

CJsonObject::~CJsonObject() { cJSON_Delete(m_root); }

// The source gets a fresh empty object, so it stays usable.
CJsonObject::CJsonObject(CJsonObject&& other) noexcept : m_root(std::exchange(other.m_root, cJSON_CreateObject())) {}

CJsonObject& CJsonObject::operator=(CJsonObject&& other) noexcept {
  // The old tree moves to the other object and is freed with it.
  if (this != &other) std::swap(m_root, other.m_root);
  return *this;
}

void CJsonObject::Reset(cJSON* root) {
  cJSON_Delete(m_root);
  m_root = root != nullptr ? root : cJSON_CreateObject();
}

bool CJsonObject::Parse(const char* text) {
  cJSON* parsed = text != nullptr ? cJSON_Parse(text) : nullptr;
  // Failed parsing also discards the previous content and leaves an empty object.
  Reset(parsed);
  return parsed != nullptr;
}

std::string CJsonObject::ToString() const {
  if (m_root == nullptr) return std::string();
  std::unique_ptr<char, void (*)(void*)> printed(cJSON_PrintUnformatted(m_root), cJSON_free);
  return printed ? std::string(printed.get()) : std::string();
}

bool CJsonObject::Get(const char* key, CJsonObject& member) const {
  const cJSON* item = cJSON_GetObjectItemCaseSensitive(m_root, key);
  if (item == nullptr) return false;
  // The copy is complete before Reset deletes the old tree, so member may be this object itself.
  member.Reset(cJSON_Duplicate(item, 1));
  return true;
}

bool CJsonObject::Get(const char* key, std::string& text) const {
  const cJSON* item = cJSON_GetObjectItemCaseSensitive(m_root, key);
  if (!cJSON_IsString(item) || item->valuestring == nullptr) return false;
  text = item->valuestring;
  return true;
}

bool CJsonObject::Get(const char* key, int32_t& value) const {
  const cJSON* item = cJSON_GetObjectItemCaseSensitive(m_root, key);
  if (!cJSON_IsNumber(item)) return false;
  // Out-of-range numbers are clamped rather than converted with undefined behaviour.
  const double number = item->valuedouble;
  // NaN would fail both comparisons below and reach the cast.
  if (std::isnan(number)) return false;
  // 3000000000 becomes 2147483647, and 2.9 is cut to 2.
  value = number >= INT32_MAX ? INT32_MAX : number <= INT32_MIN ? INT32_MIN : static_cast<int32_t>(number);
  return true;
}

bool CJsonObject::Has(const char* key) const { return cJSON_GetObjectItemCaseSensitive(m_root, key) != nullptr; }

bool CJsonObject::Add(const char* key, int32_t value) {
  if (!cJSON_IsObject(m_root)) return false;
  cJSON* number = cJSON_CreateNumber(value);
  if (cJSON_HasObjectItem(m_root, key)) return cJSON_ReplaceItemInObjectCaseSensitive(m_root, key, number) != 0;
  return cJSON_AddItemToObject(m_root, key, number) != 0;
}

int CJsonObject::GetArraySize() const { return cJSON_IsArray(m_root) ? cJSON_GetArraySize(m_root) : 0; }

bool CJsonObject::Get(int index, CJsonObject& element) const {
  // cJSON would also count through the members of an object, so other types are refused first.
  if (!cJSON_IsArray(m_root)) return false;
  const cJSON* item = cJSON_GetArrayItem(m_root, index);
  if (item == nullptr) return false;
  element.Reset(cJSON_Duplicate(item, 1));
  return true;
}
