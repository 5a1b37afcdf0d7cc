#pragma once
// An ordered array of strings, kept in a queue without lock or event. Pointers
// handed out stay valid while that string stays in the array.
#include "Kelvo_String.h"

class Kelvo_Queue;

class Kelvo_StringArray {
 public:
  Kelvo_StringArray();
  // Copies the other's strings as texts (each up to its first NUL).
  Kelvo_StringArray(const Kelvo_StringArray& other);
  ~Kelvo_StringArray();

  int GetSize() const;
  void RemoveAll();
  // For i < 0 or i >= size the last string; null when empty.
  Kelvo_String* GetAt(int i) const;
  Kelvo_String* operator[](int i) const { return GetAt(i); }
  Kelvo_String* GetTail() const;

  Kelvo_String* Add(const char* text, int n = -1);
  Kelvo_String* Add(const Kelvo_String& s);
  // Inserts (never replaces) a new string at i; i < 0 or i >= size appends.
  Kelvo_String* SetAt(int i, const char* text, int n = -1);
  Kelvo_String* SetAt(int i, const Kelvo_String& s);
  // Inserts count copies at i and returns the first; null when count <= 0.
  Kelvo_String* InsertAt(int i, const char* text, int count = 1);
  Kelvo_String* InsertAt(int i, const Kelvo_String& s, int count = 1);
  Kelvo_String* InsertAt(int i, Kelvo_StringArray* other);
  void RemoveAt(int i, int count = 1);
  void RemoveTail();

  int Append(const Kelvo_StringArray& other);
  void Copy(const Kelvo_StringArray& other);
  Kelvo_StringArray& operator=(const Kelvo_StringArray& other);
  int operator==(const Kelvo_StringArray& other) const;
  int operator!=(const Kelvo_StringArray& other) const;

  // Cuts text at each sep; with merge a run of separators counts as one. An
  // empty last piece is kept only by the Kelvo_String form. Returns the new size.
  int Split(const char* text, char sep, int merge = 0);
  int Split(Kelvo_String* s, char sep, int merge = 0);

 private:
  Kelvo_String* InsertNew(int i, const char* data, int n, bool binary);
  int SplitBytes(const char* begin, const char* end, char sep, int merge, bool keepEmptyLast);

  Kelvo_Queue* m_queue;
};
