/*
 * Turns a message type into its printable name, with compile-time checks that let the value serve
 * directly as the array index.
 */
#include "AdmMsgType.h"

namespace {
#define KELVO_ADM_MSG_TYPE_NAME(name, number) #name,
constexpr const char* kNames[] = {KELVO_ADM_MSG_TYPES(KELVO_ADM_MSG_TYPE_NAME)};
#undef KELVO_ADM_MSG_TYPE_NAME
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kAdmMsgTypeCount, "every type has a name");

// The list runs 0, 1, 2 ... without a gap, so a type's name sits at its value.
#define KELVO_ADM_MSG_TYPE_NUMBER(name, number) number,
constexpr int32_t kNumbers[] = {KELVO_ADM_MSG_TYPES(KELVO_ADM_MSG_TYPE_NUMBER)};
#undef KELVO_ADM_MSG_TYPE_NUMBER
// If 53 followed 50 in the list, kNumbers[51] would be 53 and the build would stop instead of
// shifting later names.
constexpr bool NumberedWithoutGaps() {
  for (int32_t i = 0; i < kAdmMsgTypeCount; ++i)
    if (kNumbers[i] != i) return false;
  return true;
}
static_assert(NumberedWithoutGaps(), "types are numbered 0, 1, 2 ... in order");
}  // namespace

const char* AdmMsgTypeName(AdmMsgType type) {
  const auto value = static_cast<int32_t>(type);
  return value >= 0 && value < kAdmMsgTypeCount ? kNames[value] : "unknown";
}
