#pragma once
// Configuration files in the library's INI dialect, read into a tree of
// sections: top-level sections headed "[name]", nestable sections between
// "<name>" and "</name>", values in double quotes, trailing "//" comments
// after a value, and comment lines ("//", "#", ";", "/* ... */" blocks) and
// blank lines that are kept so that a file written back keeps them.
//
// Texts are GBK bytes; nothing is decoded. Section names and keys compare with
// regard to case. Children of one section may share a name; they are told apart
// by their position among the sections of that name (0 first; a negative
// position or one past the last means the last).
//
// One section is current (or none, after a failed selection). Typed reads and
// writes need a current section; key, child and count operations work on the
// root when none is current. Texts handed out point into the tree and stay
// valid until their entry changes or goes. One thread at a time.
#include <cstdarg>
#include <cstdint>
#include <memory>

#include "Kelvo_String.h"

class XIniSection;

class Kelvo_XIni {
 public:
  // An empty tree with the root current.
  Kelvo_XIni();
  // Reads the file (see Read).
  explicit Kelvo_XIni(const char* file);
  // An independent copy, made as assignment makes it.
  Kelvo_XIni(const Kelvo_XIni& other);
  virtual ~Kelvo_XIni();

  // Replaces the tree by a copy of the other's (forms, tails, entries with
  // their quote marks and comments, children) and takes its file name; the
  // root becomes current and the path text is emptied.
  Kelvo_XIni& operator=(const Kelvo_XIni& other);

  // Replaces the tree by the file's content and remembers the file name. 1,
  // or -1 when the file cannot be opened or read (the tree is then empty and
  // no section is current).
  int Read(const char* file);
  // Writes the tree in the library's layout (TAB indentation, keys before
  // child sections, sections of one name together) to a temporary file in the
  // same folder, then renames it over the file, so a failed write leaves the
  // old file as it was. A new file gets mode 0660 less the umask, an existing
  // one keeps its mode. 1, or -1 when the file cannot be written.
  int Dump(const char* file);
  // The file name given to the last Read.
  const char* GetFileName() const;

  // Selects a section by a dotted path below the root, each level "name" or
  // "name[n]". A '.' in the format ends a level; what a conversion produces
  // (a '.' too) stays inside its level. Returns the expanded path; an empty
  // text for a NULL format (no section current) or an empty one (the root
  // current); NULL when a level is empty or not found (no section current).
  const char* SetSectionName(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const char* VSetSectionName(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
  // The path text while a section is current, else NULL.
  const char* GetSectionName() const;
  // The child of that name at position n becomes current and ".name" or
  // ".name[n]" (n above 0) is appended to the path text, which is returned.
  // NULL, and nothing changes, when there is no child of that name.
  const char* ToChildSection(const char* name, int n = 0);
  // The parent becomes current and the path text becomes the parent's path;
  // from the root no section is current; with none current, the root.
  void ToParentSection();
  // The root becomes current; the path text is emptied.
  void ToTopSection();
  // NULL name: the number of distinct child names; else the children of that name.
  int GetChildSectionCount(const char* name = nullptr);
  // The i-th distinct child name in order of first appearance; NULL without children.
  const char* GetChildSectionName(int i);
  // With a current section an angle child of that name is appended to it,
  // otherwise a square section to the root. The current section stays.
  void AddSection(const char* name);
  // Removes the current section with everything below it; afterwards no
  // section is current. The root itself is never removed.
  void RemoveSection();
  // n below 0: every child of that name; else the one at position n.
  void RemoveChildSection(const char* name, int n);

  // Entries, comment and blank lines included.
  int GetKVCount();
  // Walk the entries in order: the key of the entry reached, NULL for a
  // comment or blank line and after the last entry.
  const char* GetFirstKeyName();
  const char* GetNextKeyName();
  void RemoveKey(const char* key);
  // The key's trailing comment text; NULL without a current section or key.
  Kelvo_String* GetTailComment(const char* key);

  // Typed reads: 1 found, 0 no such key, -1 no current section. A value that
  // begins with '0' is read as hexadecimal ("010" is 16, "0x1F" 31).
  int Read(const char* key, char* value);
  int Read(const char* key, unsigned char* value);
  int Read(const char* key, short* value);
  int Read(const char* key, unsigned short* value);
  int Read(const char* key, int* value);
  int Read(const char* key, unsigned int* value);
  int Read(const char* key, long* value);           // 32 bits
  int Read(const char* key, unsigned long* value);  // 32 bits
  int Read(const char* key, float* value);
  int Read(const char* key, double* value);
  // At most size - 1 bytes and a NUL; the bytes copied, 0 for a missing key,
  // -1 (empty buffer) without a current section.
  int Read(const char* key, char* buffer, int size);
  // At most size - 2 bytes and a NUL; the bytes copied.
  int Read(const char* key, unsigned char* buffer, int size);
  // The value text, or defaultText without a current section or key.
  const char* ReadString(const char* key, const char* defaultText);

  // Typed writes into the current section: 1, or 0 (nothing changes) without
  // a current section, for an empty key, or for a key or text holding a line
  // break. A new key goes after all entries; an existing one keeps its place
  // and loses its trailing comment.
  // Printable bytes as themselves; TAB, LF, CR, space and backslash as "\t",
  // "\n", "\r", "\space" and "\\"; any other byte, and '0' (which would read
  // as the number 0), as "0x%x" (sign-extended for a char).
  int Write(const char* key, char value);
  int Write(const char* key, unsigned char value);
  int Write(const char* key, short value, int hex = 0);
  int Write(const char* key, unsigned short value, int hex = 0);
  int Write(const char* key, int value, int hex = 0);
  int Write(const char* key, unsigned int value, int hex = 0);
  int Write(const char* key, long value, int hex = 0);           // stored as 32 bits
  int Write(const char* key, unsigned long value, int hex = 0);  // stored as 32 bits
  int Write(const char* key, float value);
  int Write(const char* key, double value);
  int Write(const char* key, const char* text);
  int Write(const char* key, const unsigned char* text);

 private:
  XIniSection* Working() const;
  const Kelvo_String* ValueText(const char* key) const;
  int ReadNumber(const char* key, uint32_t* value) const;
  int ReadByteValue(const char* key, unsigned char* value) const;
  int StoreValue(const char* key, const Kelvo_String& text);
  void ParseLine(const char* line, int32_t length);
  void Clear();

  std::unique_ptr<XIniSection> m_root;
  XIniSection* m_current = nullptr;  // a section of the tree, or none
  int m_index = 0;                   // position of the current section among its parent's of that name
  Kelvo_String m_path;
  Kelvo_String m_fileName;
  int m_inBlockComment = 0;  // while Read is inside a "/* ... */" block
};

// One key of one section of a file in a single call. section names one section
// below the root, "name" or "name[n]", taken as it is (no levels, no format).

// The key read as an int, or defaultValue when the file, section or key is missing.
int Kelvo_Xini_GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file);
// The key's value text into buffer (at most size - 1 bytes and a NUL); returns
// its length. A missing file or section gives defaultText (empty for NULL); a
// missing key in an existing section gives an empty text and 0.
int Kelvo_Xini_GetPrivateProfileString(const char* section, const char* key, const char* defaultText, char* buffer,
                                       int size, const char* file);
// Writes the key ("%d" of value, or the text) and rewrites the file: 1, or 0
// when the file or section is missing (the file is not touched) or the write
// fails (the file stays as it was). A missing key is created.
int Kelvo_Xini_WritePrivateProfileInt(const char* section, const char* key, int value, const char* file);
int Kelvo_Xini_WritePrivateProfileString(const char* section, const char* key, const char* text, const char* file);
