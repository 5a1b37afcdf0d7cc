// What CTest hands each test of this tree: every test runs in China time, and
// every test whose program links Qt gets LeakSanitizer's options (the
// suppressions of what Qt keeps until exit, matched on a full stack).
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the command through the shell and gathers its standard output until end of file. A pipe
// that cannot be opened gives an empty string and the exit status is dropped, so callers judge by
// the text alone.
std::string ReadCommandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[65536];
  size_t read = 0;
  while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
  pclose(pipe);
  return output;
}

// Single quotes make the shell take each character literally. A quote inside the text has to close
// the string, add an escaped quote and open it again: a'b becomes 'a'\''b'.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

// A word that names no readable file, such as an option, or a file under four bytes fails the read
// and gives false, so command words can be passed in unfiltered.
bool IsElfFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char magic[4] = {};
  return file.read(magic, 4) && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

// Whether a program loads Qt, directly or through a library it links.
class QtProgramCheck {
 public:
  // Keeps the answer per path, so tests sharing a program start ldd once. When ldd fails its
  // output is empty, and that "no" is kept as well.
  bool LinksQt(const std::string& program) {
    auto found = known_.find(program);
    if (found != known_.end()) return found->second;
    bool qt = ReadCommandOutput("ldd " + ShellQuoted(program) + " 2>/dev/null").find("libQt6") != std::string::npos;
    known_.emplace(program, qt);
    return qt;
  }

 private:
  std::map<std::string, bool> known_;
};

// Items that are not strings are skipped, and a null array gives an empty list.
std::vector<std::string> StringsOf(const cJSON* array) {
  std::vector<std::string> values;
  const cJSON* item = nullptr;
  cJSON_ArrayForEach(item, array) {
    if (cJSON_IsString(item)) values.emplace_back(item->valuestring);
  }
  return values;
}

std::vector<std::string> EnvironmentOf(const cJSON* test) {
  const cJSON* property = nullptr;
  cJSON_ArrayForEach(property, cJSON_GetObjectItemCaseSensitive(test, "properties")) {
    const cJSON* name = cJSON_GetObjectItemCaseSensitive(property, "name");
    if (cJSON_IsString(name) && std::string(name->valuestring) == "ENVIRONMENT")
      return StringsOf(cJSON_GetObjectItemCaseSensitive(property, "value"));
  }
  return {};
}

// Returns an empty text when the options are right, otherwise the first fault found. Only the
// first LSAN_OPTIONS entry is judged.
std::string LeakOptionsFault(const std::vector<std::string>& environment) {
  const std::string prefix = "LSAN_OPTIONS=";
  for (const std::string& variable : environment) {
    if (variable.compare(0, prefix.size(), prefix) != 0) continue;
    if (variable.find("fast_unwind_on_malloc=0") == std::string::npos) return "LSAN_OPTIONS without fast_unwind_on_malloc=0";
    auto start = variable.find("suppressions=");
    if (start == std::string::npos) return "LSAN_OPTIONS without suppressions";
    start += 13;
    // The path ends at the next colon. In LSAN_OPTIONS=suppressions=/a/b:x=1 start is 26 and the
    // colon is at 30, giving /a/b. Without a colon the count is larger than what is left, so
    // substr takes the rest.
    std::string file = variable.substr(start, variable.find(':', start) - start);
    if (!std::ifstream(file)) return "LSAN_OPTIONS names a missing suppressions file " + file;
    return {};
  }
  return "no LSAN_OPTIONS";
}

}  // namespace

TEST(TestRegistration, EveryTestRunsInChinaTimeAndEveryQtTestWithTheLeakOptions) {
  std::string listing = ReadCommandOutput(ShellQuoted(KELVO_CTEST_COMMAND) + " --show-only=json-v1 --test-dir " +
                                          ShellQuoted(KELVO_TEST_TREE));
  // Owns the whole tree, also when an ASSERT returns early; the cJSON pointers below point into
  // it.
  std::unique_ptr<cJSON, decltype(&cJSON_Delete)> root(cJSON_Parse(listing.c_str()), cJSON_Delete);
  ASSERT_NE(root, nullptr) << "ctest gave no readable listing";
  const cJSON* tests = cJSON_GetObjectItemCaseSensitive(root.get(), "tests");
  ASSERT_GT(cJSON_GetArraySize(tests), 1);

  QtProgramCheck qtCheck;
  int qtTests = 0;
  std::vector<std::string> faults;
  const cJSON* test = nullptr;
  cJSON_ArrayForEach(test, tests) {
    const cJSON* name = cJSON_GetObjectItemCaseSensitive(test, "name");
    std::string testName = cJSON_IsString(name) ? name->valuestring : "?";
    std::vector<std::string> environment = EnvironmentOf(test);
    bool chinaTime = false;
    for (const std::string& variable : environment) chinaTime |= variable == "TZ=Asia/Shanghai";
    if (!chinaTime) faults.push_back(testName + ": no TZ=Asia/Shanghai");

    bool qt = false;
    // Each word of the command is tried, so a Qt program started through a wrapper counts too.
    for (const std::string& word : StringsOf(cJSON_GetObjectItemCaseSensitive(test, "command")))
      qt |= IsElfFile(word) && qtCheck.LinksQt(word);
    if (!qt) continue;
    ++qtTests;
    std::string fault = LeakOptionsFault(environment);
    if (!fault.empty()) faults.push_back(testName + ": " + fault);
  }

  EXPECT_GT(qtTests, 0) << "no test program links Qt: the check would pass on nothing";
  std::string report;
  // Names at most 20 faults; the message still gives the full count.
  for (size_t i = 0; i < faults.size() && i < 20; ++i) report += faults[i] + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " tests lack their environment, among them:\n" << report;
}
