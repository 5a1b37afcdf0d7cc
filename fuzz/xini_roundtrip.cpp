// The library's INI dialect: the file is read, written back and read again;
// the second tree must be the first, and writing it again must give the
// same bytes.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "Kelvo_XIni.h"

namespace {

// The current section as the public operations show it: each key with its
// value and trailing comment, then the children, by name in order of first
// appearance and each name's children in their order.
std::string Tree(Kelvo_XIni& ini, int depth) {
  std::string out;
  std::map<std::string, int> keys;
  for (const char* key = ini.GetFirstKeyName(); key != nullptr; key = ini.GetNextKeyName()) {
    out += "k " + std::to_string(keys[key]++) + " " + key + "=";
    out += ini.ReadString(key, "<none>");
    if (Kelvo_String* comment = ini.GetTailComment(key)) {
      out += " //";
      out.append(comment->data(), comment->length());
    }
    out += '\n';
  }
  if (depth > 64) return out + "...\n";
  const int names = ini.GetChildSectionCount();
  for (int i = 0; i < names; ++i) {
    const char* child = ini.GetChildSectionName(i);
    if (child == nullptr) continue;
    const std::string name = child;
    const int count = ini.GetChildSectionCount(name.c_str());
    for (int n = 0; n < count; ++n) {
      if (ini.ToChildSection(name.c_str(), n) == nullptr) {
        out += "<unreachable " + name + ">\n";
        continue;
      }
      out += "[" + name + "]\n" + Tree(ini, depth + 1) + "[/" + name + "]\n";
      ini.ToParentSection();
    }
  }
  return out;
}

std::string Tree(Kelvo_XIni& ini) {
  ini.ToTopSection();
  return Tree(ini, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source = fuzzsupport::InInstallation("in.ini");
  const std::string first = fuzzsupport::InInstallation("first.ini");
  const std::string second = fuzzsupport::InInstallation("second.ini");
  fuzzsupport::WriteFile(source, data, size);

  Kelvo_XIni ini;
  FUZZ_REQUIRE(ini.Read(source.c_str()) == 1);
  const std::string tree = Tree(ini);
  FUZZ_REQUIRE(ini.Dump(first.c_str()) == 1);

  Kelvo_XIni again;
  FUZZ_REQUIRE(again.Read(first.c_str()) == 1);
  const std::string back = Tree(again);
  if (back != tree) std::fprintf(stderr, "first tree:\n%s\ntree read back:\n%s\n", tree.c_str(), back.c_str());
  FUZZ_REQUIRE(back == tree);
  FUZZ_REQUIRE(again.Dump(second.c_str()) == 1);
  FUZZ_REQUIRE(fuzzsupport::ReadFile(first) == fuzzsupport::ReadFile(second));
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Installation();
  return 0;
}
