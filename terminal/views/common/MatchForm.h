#pragma once
// The form in which the account searches compare a typed text with an id:
// its first length bytes, letters A to Z lower-cased (GBK bytes untouched).
#include <cstddef>
#include <string>
#include <string_view>

std::string MatchForm(std::string_view text, size_t length);
