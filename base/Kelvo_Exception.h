#pragma once
// An error object with a level, a code and a message, offered to clients of
// the library; the library itself reports by return codes and never throws it.
#include <cstdarg>

class Kelvo_Exception {
 public:
  Kelvo_Exception();
  explicit Kelvo_Exception(const char* format, ...) __attribute__((format(printf, 2, 3)));
  Kelvo_Exception(int code, const char* message);
  Kelvo_Exception(int level, int code, const char* message);
  // Takes over: the source is left empty and may afterwards only be destroyed.
  Kelvo_Exception(const Kelvo_Exception& source);
  Kelvo_Exception& operator=(const Kelvo_Exception& other);
  virtual ~Kelvo_Exception();

  int getErrLevel() const;
  int getErrCode() const;
  const char* getMessage() const;
  void setErrLevel(int level);
  void setErrCode(int code);
  void FormatMsg(int level, int code, const char* format, ...) __attribute__((format(printf, 4, 5)));
  void VFormatMsg(int level, int code, const char* format, va_list args) __attribute__((format(printf, 4, 0)));
  void FormatMsg(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void VFormatMsg(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

 private:
  struct Record;
  mutable Record* m_record;
};
