/*
 * Converts text between GBK, UTF-16 and UTF-8 with iconv, taking a short cut for plain ASCII,
 * which has the same values in all of them. The pointer overloads and the string overloads end in
 * one worker for each direction. Each worker keeps one converter per thread, resets it before use,
 * and loops so that a bad character costs one replacement mark and not the rest of the text. UTF-8
 * input goes through QString and then takes the same way to GBK.
 */
#include "GbkText.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// iconv descriptors are not shared between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    // iconv_open reports failure as -1, not null, and such a value must not be closed.
    if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  iconv_t Get() const { return m_cd; }

 private:
  iconv_t m_cd;
};

bool IsAscii(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  }
  return true;
}

}  // namespace

QString FromGbk(const char* text, size_t length) {
  if (text == nullptr || length == 0) return QString();
  if (IsAscii(text, length)) return QString::fromLatin1(text, static_cast<qsizetype>(length));
  // UTF-16LE writes no byte order mark, and on a little-endian machine its units match QChar in
  // memory.
  thread_local Converter converter("UTF-16LE", "GBK");
  // Without a converter each byte becomes one character, so the ASCII part stays readable.
  if (converter.Get() == reinterpret_cast<iconv_t>(-1)) return QString::fromLatin1(text, static_cast<qsizetype>(length));
  // The converter outlives the call, so any state left by an earlier text is cleared first.
  iconv(converter.Get(), nullptr, nullptr, nullptr, nullptr);
  // For "A" and one two-byte character, 3 bytes, this gives 7 units or 14 bytes. Two units are
  // written, 10 bytes stay free, and the count below is (14 - 10) / 2 = 2.
  std::vector<char16_t> out(length + 4);
  char* in = const_cast<char*>(text);
  size_t inLeft = length;
  char* outPtr = reinterpret_cast<char*>(out.data());
  size_t outLeft = out.size() * sizeof(char16_t);
  while (inLeft > 0) {
    // On an error iconv leaves the pointers and counts at the bad sequence, so the loop can patch
    // that place and go on. A lead byte cut off at the end gives one U+FFFD.
    if (iconv(converter.Get(), &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;  // cannot happen: one UTF-16 unit per byte at most, plus the spare
    // An invalid or cut-off sequence: one replacement character, skip one byte.
    if (outLeft < sizeof(char16_t)) break;
    const char16_t replacement = 0xFFFD;
    std::memcpy(outPtr, &replacement, sizeof(replacement));
    outPtr += sizeof(replacement);
    outLeft -= sizeof(replacement);
    ++in;
    --inLeft;
    iconv(converter.Get(), nullptr, nullptr, nullptr, nullptr);
  }
  const size_t units = (out.size() * sizeof(char16_t) - outLeft) / sizeof(char16_t);
  return QString(reinterpret_cast<const QChar*>(out.data()), static_cast<qsizetype>(units));
}

QString FromGbk(const char* text) { return text != nullptr ? FromGbk(text, std::strlen(text)) : QString(); }

QString FromGbk(const std::string& text) { return FromGbk(text.data(), text.size()); }

// The separators are replaced after the conversion, because the second byte of a GBK character can
// have the value of "\" and a replacement on the bytes would break it.
QString FromGbkPath(const char* path) { return FromGbk(path).replace(QLatin1Char('\\'), QLatin1Char('/')); }

QString FromGbkPath(const std::string& path) { return FromGbkPath(path.c_str()); }

std::string ToGbk(const QString& text) { return ToGbk(text, nullptr); }

std::string ToGbk(const QString& text, bool* lost) {
  // Set before the early returns, so the caller gets a defined value for empty and ASCII text too.
  if (lost != nullptr) *lost = false;
  if (text.isEmpty()) return std::string();
  bool ascii = true;
  for (QChar c : text) {
    if (c.unicode() >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) return text.toLatin1().toStdString();
  thread_local Converter converter("GBK", "UTF-16LE");
  if (converter.Get() == reinterpret_cast<iconv_t>(-1)) return text.toLatin1().toStdString();
  iconv(converter.Get(), nullptr, nullptr, nullptr, nullptr);
  // GBK needs at most two bytes for a UTF-16 unit; the unused rest is cut off at the end.
  std::string out(static_cast<size_t>(text.size()) * 2 + 4, '\0');
  char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
  size_t inLeft = static_cast<size_t>(text.size()) * sizeof(QChar);
  char* outPtr = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(converter.Get(), &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG || outLeft == 0) break;
    // A character GBK lacks (or half a surrogate pair): '?', skip one unit.
    if (lost != nullptr) *lost = true;
    *outPtr++ = '?';
    --outLeft;
    // A character outside the basic plane takes two units; skipping both gives one '?' for it, not
    // two.
    const bool surrogate = inLeft >= 4 && QChar::isHighSurrogate(*reinterpret_cast<const char16_t*>(in));
    in += surrogate ? 4 : 2;
    inLeft -= surrogate ? 4 : 2;
    iconv(converter.Get(), nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(out.size() - outLeft);
  return out;
}

std::string Utf8ToGbk(const char* text, size_t length) {
  if (text == nullptr || length == 0) return std::string();
  if (IsAscii(text, length)) return std::string(text, length);
  // Qt turns each invalid sequence into U+FFFD, which GBK lacks: it becomes '?'.
  return ToGbk(QString::fromUtf8(text, static_cast<qsizetype>(length)));
}

std::string Utf8ToGbk(const std::string& text) { return Utf8ToGbk(text.data(), text.size()); }
