#include "PrivateProfile.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "WholeFile.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// One line of the file without its line end.
struct Line {
  size_t begin;  // offset of the line in the file
  size_t end;    // offset of its line end (or of the file's end)
  size_t next;   // offset of the following line
};

std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t feed = text.find('\n', at);
    const size_t next = feed == std::string::npos ? text.size() : feed + 1;
    size_t end = feed == std::string::npos ? text.size() : feed;
    if (end > at && text[end - 1] == '\r') --end;
    lines.push_back({at, end, next});
    at = next;
  }
  return lines;
}

// The section name of a "[name]" line.
bool SectionName(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return false;
  line.remove_prefix(1);
  const size_t close = line.find(']');
  name = Trim(line.substr(0, close));
  return true;
}

// The key and the raw value of a "key=value" line.
bool KeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  key = Trim(line.substr(0, equals));
  value = Trim(line.substr(equals + 1));
  return true;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value.remove_prefix(1);
    value.remove_suffix(1);
  }
  return value;
}

// Where a key stands in the file: the lines of the first section of the name
// and, within them, the first line of the key.
struct KeyPlace {
  bool sectionFound = false;
  size_t sectionLine = 0;    // the "[name]" line
  size_t afterSection = 0;   // the first line after the section's last line
  bool keyFound = false;
  size_t keyLine = 0;
  std::string_view value;    // trimmed, quotes kept
};

KeyPlace FindKey(const std::string& text, const std::vector<Line>& lines, std::string_view section,
                 std::string_view key) {
  KeyPlace place;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line(text.data() + lines[i].begin, lines[i].end - lines[i].begin);
    std::string_view name;
    if (SectionName(line, name)) {
      if (place.sectionFound) {
        place.afterSection = i;
        return place;
      }
      if (SameName(name, section)) {
        place.sectionFound = true;
        place.sectionLine = i;
      }
      continue;
    }
    if (!place.sectionFound || place.keyFound) continue;
    std::string_view lineKey, value;
    if (KeyLine(line, lineKey, value) && SameName(lineKey, key)) {
      place.keyFound = true;
      place.keyLine = i;
      place.value = value;
    }
  }
  place.afterSection = lines.size();
  return place;
}

int CopyOut(std::string_view value, char* out, int size) {
  const size_t n = value.size() < static_cast<size_t>(size - 1) ? value.size() : static_cast<size_t>(size - 1);
  std::memcpy(out, value.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

}  // namespace

int PrivateProfile::GetString(const char* section, const char* key, const char* defaultText, char* out, int size,
                              const char* file) {
  if (out == nullptr || size <= 0) return 0;
  const std::string_view fallback = Trim(defaultText != nullptr ? defaultText : "");
  std::string text;
  if (file == nullptr || !ReadWholeFile(file, text)) return CopyOut(fallback, out, size);
  return GetStringFromText(section, key, defaultText, out, size, text);
}

int PrivateProfile::GetStringFromText(const char* section, const char* key, const char* defaultText, char* out,
                                      int size, const std::string& text) {
  if (out == nullptr || size <= 0) return 0;
  const std::string_view fallback = Trim(defaultText != nullptr ? defaultText : "");
  if (section == nullptr || key == nullptr) return CopyOut(fallback, out, size);
  const std::vector<Line> lines = SplitLines(text);
  const KeyPlace place = FindKey(text, lines, section, key);
  if (!place.keyFound) return CopyOut(fallback, out, size);
  return CopyOut(Unquote(place.value), out, size);
}

bool PrivateProfile::WriteString(const char* section, const char* key, const char* value, const char* file) {
  if (section == nullptr || key == nullptr || file == nullptr) return false;
  std::string text;
  ReadWholeFile(file, text);  // a missing file is written new
  const std::vector<Line> lines = SplitLines(text);
  const std::string lineEnd = !lines.empty() && lines[0].end < lines[0].next && text[lines[0].end] == '\n'
                                  ? std::string("\n")
                                  : std::string("\r\n");
  const KeyPlace place = FindKey(text, lines, section, key);
  const std::string keyText = std::string(Trim(key)) + "=" + (value != nullptr ? value : "");

  std::string result;
  if (place.keyFound) {
    const Line& line = lines[place.keyLine];
    result = text.substr(0, line.begin);
    if (value != nullptr) result += keyText + text.substr(line.end, line.next - line.end);
    result += text.substr(line.next);
  } else if (value == nullptr) {
    return true;  // nothing to remove
  } else if (place.sectionFound) {
    // After the section's last line that is not blank.
    size_t last = place.sectionLine;
    for (size_t i = place.sectionLine + 1; i < place.afterSection; ++i) {
      if (!Trim(std::string_view(text.data() + lines[i].begin, lines[i].end - lines[i].begin)).empty()) last = i;
    }
    const Line& line = lines[last];
    result = text.substr(0, line.next);
    // The file ended without a line feed (a last CR alone ends no line).
    if (line.next == 0 || text[line.next - 1] != '\n') result += lineEnd;
    result += keyText + lineEnd + text.substr(line.next);
  } else {
    result = text;
    if (!result.empty() && result.back() != '\n') result += lineEnd;
    result += "[" + std::string(Trim(section)) + "]" + lineEnd + keyText + lineEnd;
  }
  return ReplaceWholeFile(file, result) == 0;
}
