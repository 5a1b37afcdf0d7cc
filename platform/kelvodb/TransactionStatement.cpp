/*
 * Recognises a transaction statement by trimming blanks from both ends of the text and comparing
 * the rest, without regard to ASCII case, with three fixed texts. The semicolon is part of the
 * match, and blanks inside the text are not normalised.
 */
#include "TransactionStatement.h"

#include <cstring>

namespace {

// ASCII only, whatever the process locale: the texts are GBK bytes.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(const char* text, const char* lowerWord, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (LowerAscii(text[i]) != lowerWord[i]) return false;
  return true;
}

}  // namespace

TransactionStatement::Kind TransactionStatement::Classify(const char* sql) {
  if (sql == nullptr) return NotTransaction;
  const char* begin = sql;
  while (IsBlank(*begin)) ++begin;
  const char* end = begin + std::strlen(begin);
  while (end > begin && IsBlank(end[-1])) --end;
  const size_t length = static_cast<size_t>(end - begin);

  static const struct {
    const char* text;
    Kind kind;
  } statements[] = {
      {"begin transaction;", Begin},
      {"commit transaction;", Commit},
      {"rollback transaction;", Rollback},
  };
  for (const auto& statement : statements) {
    // Comparing lengths first keeps the byte comparison inside both texts. "  Begin Transaction;"
    // trims to 18 characters and matches the first entry; without its semicolon it has 17 and
    // matches none.
    if (length == std::strlen(statement.text) && EqualsIgnoringCase(begin, statement.text, length)) return statement.kind;
  }
  return NotTransaction;
}
