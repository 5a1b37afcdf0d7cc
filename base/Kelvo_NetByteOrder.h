#pragma once
// Numbers to and from network byte order (most significant byte first), as the
// serialised keys and values store them. Floats move as their raw bytes; a long
// is 4 bytes. Every result is the number of bytes moved.

// Copies n bytes, reversed when the host stores the least significant byte first.
unsigned long stNB_Put(char* dst, const char* src, unsigned long n);

unsigned long NB_ToBuf(char* buf, short value);
unsigned long NB_ToBuf(char* buf, unsigned short value);
unsigned long NB_ToBuf(char* buf, int value);
unsigned long NB_ToBuf(char* buf, unsigned int value);
unsigned long NB_ToBuf(char* buf, long value);
unsigned long NB_ToBuf(char* buf, unsigned long value);
unsigned long NB_ToBuf(char* buf, float value);
unsigned long NB_ToBuf(char* buf, double value);

unsigned long NB_ToValue(const char* buf, short& value);
unsigned long NB_ToValue(const char* buf, unsigned short& value);
unsigned long NB_ToValue(const char* buf, int& value);
unsigned long NB_ToValue(const char* buf, unsigned int& value);
unsigned long NB_ToValue(const char* buf, long& value);
unsigned long NB_ToValue(const char* buf, unsigned long& value);
unsigned long NB_ToValue(const char* buf, float& value);
unsigned long NB_ToValue(const char* buf, double& value);
