#pragma once
// The start version of an upgrade as its command line gives it.
class StartVersion {
 public:
  // With exactly one argument the start version is that argument; with none,
  // or with two or more, it is the version stored in the file. True and
  // *version set in the first case.
  static bool FromCommandLine(int argc, const char* const* argv, int* version);
  // The argument read as a decimal integer: leading blanks skipped, an optional
  // sign, then the digits up to the first other character. A text that begins
  // with no digit gives 0; a number beyond the integer range gives its bound.
  static int FromArgument(const char* text);
};
