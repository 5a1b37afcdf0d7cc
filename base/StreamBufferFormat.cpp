// The library's printf-style formatter. Each conversion is rendered straight
// into the buffer's free space; nothing here depends on the process locale.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "StreamBuffer.h"

namespace {

// Decides which integer type va_arg takes from the argument list; a mismatch there would put every
// later argument of the call out of step.
enum LengthModifier { LengthNone, LengthLong, Length64 };

// One parsed conversion. width is both a minimum and a maximum: short content is padded up to it
// and longer content is cut to it. hasPrecision keeps an explicit precision of 0 apart from none
// at all.
struct ConversionField {
  bool left = false;
  bool plus = false;
  bool zero = false;
  int32_t width = 0;
  bool hasPrecision = false;
  int32_t precision = 0;
  LengthModifier length = LengthNone;
};

// Tests the ASCII digits only, so neither the locale nor a negative char value matters, as they
// would with isdigit.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads decimal digits, saturating so that an absurd width cannot overflow.
int32_t ReadNumber(const char*& p) {
  // The 64-bit accumulator lets n * 10 run past 32 bits before the clamp. The ceiling of a quarter
  // of INT32_MAX leaves headroom for the later int32_t sums of sign, zeros and digits. Without any
  // digit the result is 0 and p stays put.
  int64_t n = 0;
  while (IsDigit(*p)) {
    n = std::min<int64_t>(n * 10 + (*p - '0'), INT32_MAX / 4);
    ++p;
  }
  return static_cast<int32_t>(n);
}

// Lays out sign, zeros and body in the conversion's field width. Returns the
// full rendering's length; the caller keeps at most width characters of it.
// dst must hold FieldLength(...) bytes.
int32_t FieldLength(const ConversionField& field, int32_t contentLength) { return std::max(field.width, contentLength); }

// Short fills and copies are the common case; a loop beats a library call there.
inline char* FillBytes(char* p, char c, int32_t n) {
  for (int32_t i = 0; i < n; ++i) p[i] = c;
  return p + n;
}

inline char* CopyBytes(char* p, const char* from, int32_t n) {
  if (n > 16) {
    std::memcpy(p, from, static_cast<size_t>(n));
  } else {
    for (int32_t i = 0; i < n; ++i) p[i] = from[i];
  }
  return p + n;
}

// Writes, in order: blanks, sign, padding zeros, precision zeros, body, trailing blanks. Padding
// zeros come after the sign: -42 in width 5 has content 3 and pad 2, so it gives "-0042" with the
// zero flag and "  -42" without. A left-aligned field ignores the zero flag. Nothing is cut here;
// content wider than the field is written whole.
void LayOut(char* dst, const ConversionField& field, const char* sign, int32_t signLength, int32_t innerZeros,
            const char* body, int32_t bodyLength, bool zeroPadAllowed) {
  const int32_t content = signLength + innerZeros + bodyLength;
  const int32_t pad = std::max(0, field.width - content);
  const bool zeroPad = !field.left && field.zero && zeroPadAllowed;
  char* p = dst;
  if (!field.left && !zeroPad) p = FillBytes(p, ' ', pad);
  p = CopyBytes(p, sign, signLength);
  if (zeroPad) p = FillBytes(p, '0', pad);
  p = FillBytes(p, '0', innerZeros);
  p = CopyBytes(p, body, bodyLength);
  if (field.left) FillBytes(p, ' ', pad);
}

// Digits of value, most significant first, ending at end; returns their count.
// The base is a constant so that the division becomes a multiplication.
template <unsigned Base>
int32_t RenderDigits(unsigned long long value, bool upper, char* end) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char* p = end;
  // The test comes last so that 0 still yields one digit. Digits are stored backwards from end, so
  // the caller finds the text at end minus the returned count.
  do {
    *--p = digits[value % Base];
    value /= Base;
  } while (value != 0);
  return static_cast<int32_t>(end - p);
}

// Turns the run-time conversion letter into a compile-time base. 'd' and 'u' both land in the
// default; a sign is the caller's business, since value is unsigned here.
int32_t RenderDigits(unsigned long long value, char conversion, char* end) {
  switch (conversion) {
    case 'o':
      return RenderDigits<8>(value, false, end);
    case 'x':
      return RenderDigits<16>(value, false, end);
    case 'X':
      return RenderDigits<16>(value, true, end);
    default:
      return RenderDigits<10>(value, false, end);
  }
}

}  // namespace

int StreamBuffer::Format(const char* format, va_list args) {
  if (format == nullptr) return 0;
  // Taken before anything else runs, because a write-out or an allocation during formatting may
  // change errno and 'm' has to report the value at entry.
  const int savedErrno = errno;
  // The block's address and length at entry, kept as plain integers: they are still compared by
  // 's' after the block may have been reallocated, when the old pointer is no longer usable.
  const uintptr_t ownStart = reinterpret_cast<uintptr_t>(m_start);
  const int32_t ownLength = m_mode == WriteMode ? Length() : 0;
  int produced = 0;
  va_list ap;
  // Works on a copy, so the caller's list is not advanced and stays the caller's to end.
  va_copy(ap, args);

  // Places one conversion's rendering of full length `full`, keeping `keep` bytes.
  // render(dst) writes the full rendering into dst.
  auto place = [this, &produced](int32_t full, int32_t keep, auto&& render) -> bool {
    if (full <= 0) return true;
    if (m_count < full && Reserve(full) < full) return false;
    render(m_position);
    Advance(keep);
    if (keep > 0) m_lastByte = static_cast<uint8_t>(m_position[-1]);
    produced += keep;
    return true;
  };
  // Applies width as an upper limit: 12345 with width 3 has a full length of 5, of which 3 are
  // kept, giving "123". Width 0 sets no limit.
  auto kept = [](const ConversionField& field, int32_t full) { return field.width >= 1 ? std::min(full, field.width) : full; };

  const char* p = format;
  try {
    while (*p != 0) {
      if (*p != '%') {
        const char* run = p;
        while (*p != 0 && *p != '%') ++p;
        const int32_t n = static_cast<int32_t>(p - run);
        // A run that fits and holds no line to flush goes straight into the free space.
        if (n <= m_count && (!m_lineFlush || std::memchr(run, '\n', static_cast<size_t>(n)) == nullptr)) {
          std::memcpy(m_position, run, static_cast<size_t>(n));
          Advance(n);
          m_lastByte = static_cast<uint8_t>(p[-1]);
          produced += n;
          continue;
        }
        if (WriteRun(run, n) < 0) {
          produced = -1;
          break;
        }
        produced += n;
        continue;
      }
      ++p;
      // Recognised only directly after the first percent sign, before any flag or width is read.
      if (*p == '%') {
        if (PutByte('%') < 0) {
          produced = -1;
          break;
        }
        ++produced;
        ++p;
        continue;
      }

      ConversionField field;
      // Flags are accepted in the fixed order '-', '+', '0', each at most once; the width follows
      // directly.
      if (*p == '-') field.left = true, ++p;
      if (*p == '+') field.plus = true, ++p;
      if (*p == '0') field.zero = true, ++p;
      if (*p == '*') {
        int w = va_arg(ap, int);
        if (w < 0) {
          field.left = true;
          // Negating INT_MIN would overflow, so it becomes INT_MAX, which the next statement
          // clamps like any other huge width.
          w = w == INT_MIN ? INT_MAX : -w;
        }
        field.width = std::min(w, INT32_MAX / 4);
        ++p;
      } else {
        field.width = ReadNumber(p);
      }
      if (*p == '.') {
        ++p;
        field.hasPrecision = true;
        if (*p == '*') {
          int precision = va_arg(ap, int);
          if (precision < 0) {
            // A negative precision from the argument list counts as no precision, as in the C
            // library, so the defaults apply again.
            field.hasPrecision = false;
          } else {
            field.precision = std::min(precision, INT32_MAX / 4);
          }
          ++p;
        } else {
          // A lone point reads no digits and leaves precision 0 with hasPrecision set, which
          // differs from leaving the point out.
          field.precision = ReadNumber(p);
        }
      }
      // The three-character and two-character forms are tested before the single 'l'; otherwise
      // "ll" would be taken as 'l' with a second 'l' as its conversion letter.
      if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
        field.length = Length64;
        p += 3;
      } else if (p[0] == 'l' && p[1] == 'l') {
        field.length = Length64;
        p += 2;
      } else if (p[0] == 'l') {
        field.length = LengthLong;
        ++p;
      }
      if (*p == 0) break;  // the format ends inside a conversion
      const char conversion = *p++;

      // Inside the switch, break only leaves the switch. A case that must end the whole formatting
      // clears ok, which is tested after it.
      bool ok = true;
      switch (conversion) {
        case 'd': {
          long long value = field.length == Length64     ? va_arg(ap, long long)
                            : field.length == LengthLong ? va_arg(ap, long)
                                                        : va_arg(ap, int);
          // Room for any 64-bit value in each supported base: octal, the longest, needs 22 digits.
          char digitText[24];
          // Negation is done in unsigned arithmetic because the smallest long long has no positive
          // counterpart; its magnitude comes out as 9223372036854775808.
          unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                   : static_cast<unsigned long long>(value);
          // Zero with an explicit precision of 0 prints no digits, as in the C library; sign and
          // field padding still apply.
          int32_t nDigits = (field.hasPrecision && field.precision == 0 && value == 0)
                                ? 0
                                : RenderDigits(magnitude, 'd', digitText + sizeof digitText);
          const char* digits = digitText + sizeof digitText - nDigits;
          const char* sign = value < 0 ? "-" : field.plus ? "+" : "";
          const int32_t signLength = (value < 0 || field.plus) ? 1 : 0;
          // Precision is the minimum number of digits: 42 with precision 5 has 2 digits and gets 3
          // zeros, "00042". It also turns the zero flag off, through the last argument of LayOut.
          const int32_t zeros = field.hasPrecision ? std::max(0, field.precision - nDigits) : 0;
          const int32_t full = FieldLength(field, signLength + zeros + nDigits);
          ok = place(full, kept(field, full), [&](char* dst) {
            LayOut(dst, field, sign, signLength, zeros, digits, nDigits, !field.hasPrecision);
          });
          break;
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
          // Same scheme as 'd', but unsigned: there is no sign, and the plus flag has no effect.
          unsigned long long value = field.length == Length64     ? va_arg(ap, unsigned long long)
                                     : field.length == LengthLong ? va_arg(ap, unsigned long)
                                                                 : va_arg(ap, unsigned int);
          char digitText[24];
          int32_t nDigits = (field.hasPrecision && field.precision == 0 && value == 0)
                                ? 0
                                : RenderDigits(value, conversion, digitText + sizeof digitText);
          const char* digits = digitText + sizeof digitText - nDigits;
          const int32_t zeros = field.hasPrecision ? std::max(0, field.precision - nDigits) : 0;
          const int32_t full = FieldLength(field, zeros + nDigits);
          ok = place(full, kept(field, full), [&](char* dst) {
            LayOut(dst, field, "", 0, zeros, digits, nDigits, !field.hasPrecision);
          });
          break;
        }
        case 'c': {
          // Places exactly one byte, even a zero byte, since the length is given and not measured.
          // The zero flag is ignored and padding is blanks.
          const char c = static_cast<char>(field.length == Length64 ? va_arg(ap, long long) : va_arg(ap, int));
          const int32_t full = FieldLength(field, 1);
          ok = place(full, kept(field, full), [&](char* dst) { LayOut(dst, field, "", 0, 0, &c, 1, false); });
          break;
        }
        case 'e':
        case 'f':
        case 'g': {
          const double value = va_arg(ap, double);
          const int precision = field.hasPrecision ? field.precision : 6;
          const std::chars_format style = conversion == 'f'   ? std::chars_format::fixed
                                          : conversion == 'e' ? std::chars_format::scientific
                                                              : std::chars_format::general;
          // Fixed notation of the largest double has 309 integer digits.
          const size_t room = static_cast<size_t>(precision) + 330;
          char stackText[512];
          std::unique_ptr<char[]> heapText;
          char* text = stackText;
          if (room > sizeof stackText) {
            heapText.reset(new char[room]);
            text = heapText.get();
          }
          const auto result = std::to_chars(text, text + room, value, style, precision);
          // Leaves only the switch: the conversion prints nothing, its argument is already
          // consumed, and formatting goes on.
          if (result.ec != std::errc()) break;
          const char* body = text;
          int32_t bodyLength = static_cast<int32_t>(result.ptr - text);
          const char* sign = "";
          int32_t signLength = 0;
          // The minus is split off the text so that LayOut can put padding zeros between it and
          // the digits.
          if (*body == '-') {
            sign = "-";
            signLength = 1;
            ++body;
            --bodyLength;
          } else if (field.plus) {
            sign = "+";
            signLength = 1;
          }
          // Infinity and NaN start with a letter; they are padded with blanks even when the zero
          // flag is set.
          const bool finite = IsDigit(*body);
          const int32_t full = FieldLength(field, signLength + bodyLength);
          ok = place(full, kept(field, full), [&](char* dst) {
            LayOut(dst, field, sign, signLength, 0, body, bodyLength, finite);
          });
          break;
        }
        case 'p': {
          void* pointer = va_arg(ap, void*);
          char text[64];
          char pattern[48];
          std::snprintf(pattern, sizeof pattern, "%%%s%s%s*p", field.left ? "-" : "", field.plus ? "+" : "",
                        field.zero ? "0" : "");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
          // The C library renders at most 40 columns so that the result fits text; LayOut adds the
          // remainder. Width 50 gives 40 characters here and 10 more blanks there. The clamp on
          // the next statement covers a negative result and a cut one.
          int n = std::snprintf(text, sizeof text, pattern, std::min(field.width, 40), pointer);
#pragma GCC diagnostic pop
          const int32_t length = std::max(0, std::min(n, static_cast<int>(sizeof text) - 1));
          const int32_t full = FieldLength(field, length);
          ok = place(full, kept(field, full), [&](char* dst) {
            ConversionField plain = field;
            plain.zero = false;
            plain.plus = false;
            LayOut(dst, plain, "", 0, 0, text, length, false);
          });
          break;
        }
        case 's': {
          const char* text = va_arg(ap, const char*);
          if (text == nullptr) break;
          // A text taken from this buffer's own content: the block may have
          // moved and its old terminator been overwritten by what came since.
          std::unique_ptr<char[]> copy;
          const uintptr_t address = reinterpret_cast<uintptr_t>(text);
          // The end address is included, so a pointer to the terminator counts as own text. The
          // offset is applied to the current m_start, and the length is limited to the content at
          // entry. A buffer holding "abc" that formats "%s-%s" with its own text twice ends as
          // "abcabc-abc", because the second copy stops after 3 bytes.
          if (address >= ownStart && address <= ownStart + static_cast<uintptr_t>(ownLength)) {
            const int32_t offset = static_cast<int32_t>(address - ownStart);
            const int32_t limit = ownLength - offset;
            const int32_t n = static_cast<int32_t>(strnlen(m_start + offset, static_cast<size_t>(limit)));
            copy.reset(new char[static_cast<size_t>(n) + 1]);
            std::memcpy(copy.get(), m_start + offset, static_cast<size_t>(n));
            copy[n] = 0;
            text = copy.get();
          }
          // With a precision at most that many bytes are examined, so the text then needs no
          // terminator within them.
          const int32_t length = static_cast<int32_t>(
              field.hasPrecision ? strnlen(text, static_cast<size_t>(field.precision)) : std::strlen(text));
          // No padding is needed here, so the bytes go straight to WriteBytes. A non-zero width
          // cuts: "abcdef" with width 3 writes "abc".
          if (!field.hasPrecision && (field.width == 0 || field.width <= length)) {
            const int32_t n = field.width == 0 ? length : field.width;
            int32_t written = WriteBytes(text, n);
            if (written != n) {
              produced = -1;
              ok = false;
              break;
            }
            produced += n;
            break;
          }
          const int32_t full = FieldLength(field, length);
          ok = place(full, kept(field, full), [&](char* dst) { LayOut(dst, field, "", 0, 0, text, length, false); });
          if (!ok) produced = -1;
          break;
        }
        case 'm': {
          char text[256];
          // This is the GNU form of strerror_r: the message is the returned pointer, which need
          // not point into text. The conversion takes no argument, and width and precision are
          // ignored.
          const char* message = strerror_r(savedErrno, text, sizeof text);
          const int32_t n = static_cast<int32_t>(std::strlen(message));
          if (WriteBytes(message, n) != n) {
            ok = false;
            break;
          }
          produced += n;
          break;
        }
        default:
          // Unknown conversions print nothing and take no argument.
          break;
      }
      if (!ok) break;
    }
  } catch (...) {
    // Out of memory for a very long conversion: keep what was produced.
  }
  // Reached from the normal end, from each early exit and from the catch, so the copied list is
  // ended on all paths.
  va_end(ap);
  return produced;
}
