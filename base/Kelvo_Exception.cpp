/*
 * Keeps level, code and message in a heap record that the constructors create and the destructor
 * deletes. Copy construction takes the source's values and deletes its record, while assignment
 * copies and leaves the source as it was. The accessors and formatting calls therefore allow for a
 * null record.
 */
#include "Kelvo_Exception.h"

#include "Kelvo_String.h"

struct Kelvo_Exception::Record {
  int level = 0;
  int code = 0;
  Kelvo_String message;
};

Kelvo_Exception::Kelvo_Exception() : m_record(new Record) {}

Kelvo_Exception::Kelvo_Exception(const char* format, ...) : m_record(new Record) {
  va_list args;
  va_start(args, format);
  m_record->message.vsprintf(format, args);
  va_end(args);
}

// The level stays 0.
Kelvo_Exception::Kelvo_Exception(int code, const char* message) : m_record(new Record) {
  m_record->code = code;
  m_record->message.strcpy(message);
}

Kelvo_Exception::Kelvo_Exception(int level, int code, const char* message) : m_record(new Record) {
  m_record->level = level;
  m_record->code = code;
  m_record->message.strcpy(message);
}

// The new object gets a record of its own in any case, with level 0, code 0 and no text when the
// source had none.
Kelvo_Exception::Kelvo_Exception(const Kelvo_Exception& source) : m_record(new Record) {
  if (source.m_record != nullptr) {
    m_record->level = source.m_record->level;
    m_record->code = source.m_record->code;
    m_record->message = source.m_record->message;
  }
  delete source.m_record;
  // Possible on a const source because m_record is mutable. Without it the source's destructor
  // would delete the record a second time.
  source.m_record = nullptr;
}

Kelvo_Exception& Kelvo_Exception::operator=(const Kelvo_Exception& other) {
  // An emptied source changes nothing, so the target keeps its old values.
  if (this == &other || other.m_record == nullptr) return *this;
  // Assignment makes an object usable again after a copy has emptied it.
  if (m_record == nullptr) m_record = new Record;
  m_record->level = other.m_record->level;
  m_record->code = other.m_record->code;
  m_record->message = other.m_record->message;
  return *this;
}

Kelvo_Exception::~Kelvo_Exception() { delete m_record; }

// A source that gave its record away answers as an empty exception.
int Kelvo_Exception::getErrLevel() const { return m_record ? m_record->level : 0; }
int Kelvo_Exception::getErrCode() const { return m_record ? m_record->code : 0; }
const char* Kelvo_Exception::getMessage() const { return m_record ? m_record->message.c_str() : ""; }

void Kelvo_Exception::setErrLevel(int level) {
  if (m_record) m_record->level = level;
}

void Kelvo_Exception::setErrCode(int code) {
  if (m_record) m_record->code = code;
}

void Kelvo_Exception::FormatMsg(int level, int code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  VFormatMsg(level, code, format, args);
  va_end(args);
}

void Kelvo_Exception::VFormatMsg(int level, int code, const char* format, va_list args) {
  // Setting a message does not bring back a record that was given away.
  if (m_record == nullptr) return;
  m_record->level = level;
  m_record->code = code;
  m_record->message.vsprintf(format, args);
}

void Kelvo_Exception::FormatMsg(const char* format, ...) {
  va_list args;
  va_start(args, format);
  VFormatMsg(format, args);
  va_end(args);
}

// Level and code keep their values.
void Kelvo_Exception::VFormatMsg(const char* format, va_list args) {
  if (m_record) m_record->message.vsprintf(format, args);
}
