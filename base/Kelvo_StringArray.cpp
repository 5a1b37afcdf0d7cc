/*
 * Keeps strings as separately allocated items in a queue, so an index is a queue position and the
 * pointers handed out lead into the items. Adding, inserting, copying and splitting all end in
 * InsertNew, which fills an item with its own copy of the bytes and then queues it. Whole arrays
 * are copied as C texts, ending at the first NUL, while a single Kelvo_String is taken by its
 * length with NULs included.
 */
#include "Kelvo_StringArray.h"

#include <algorithm>
#include <cstring>

#include "Kelvo_Queue.h"

namespace {

class StringItem : public Kelvo_QueueObject {
 public:
  Kelvo_String text;
};

// The downcast holds because InsertNew, the one place that fills the queue, puts in nothing but
// StringItem. Null passes through, so an absent item becomes a null string pointer.
Kelvo_String* TextOf(Kelvo_QueueObject* item) { return item ? &static_cast<StringItem*>(item)->text : nullptr; }

}  // namespace

Kelvo_StringArray::Kelvo_StringArray() : m_queue(new Kelvo_Queue(0, 0)) {}

Kelvo_StringArray::Kelvo_StringArray(const Kelvo_StringArray& other) : m_queue(new Kelvo_Queue(0, 0)) { Append(other); }

Kelvo_StringArray::~Kelvo_StringArray() { delete m_queue; }

int Kelvo_StringArray::GetSize() const { return static_cast<int>(m_queue->GetItemCount()); }

void Kelvo_StringArray::RemoveAll() { m_queue->RemoveAll(); }

Kelvo_String* Kelvo_StringArray::GetAt(int i) const { return TextOf(m_queue->PeekItemAt(i, 0)); }

Kelvo_String* Kelvo_StringArray::GetTail() const { return TextOf(m_queue->PeekTail(0)); }

// binary: n bytes as they are (memcpy); otherwise as strncpy (n < 0: the whole text).
Kelvo_String* Kelvo_StringArray::InsertNew(int i, const char* data, int n, bool binary) {
  StringItem* item = new StringItem;
  if (binary) {
    item->text.memcpy(data, n);
  } else {
    item->text.strncpy(data, n);
  }
  // The text is filled before the item is queued, so data may point into a string of this array. A
  // negative i appends.
  m_queue->InsertItemAt(item, i);
  return &item->text;
}

Kelvo_String* Kelvo_StringArray::Add(const char* text, int n) { return InsertNew(-1, text, n, false); }

Kelvo_String* Kelvo_StringArray::Add(const Kelvo_String& s) {
  return InsertNew(-1, s.data(), static_cast<int>(s.length()), true);
}

Kelvo_String* Kelvo_StringArray::SetAt(int i, const char* text, int n) { return InsertNew(i, text, n, false); }

Kelvo_String* Kelvo_StringArray::SetAt(int i, const Kelvo_String& s) {
  return InsertNew(i, s.data(), static_cast<int>(s.length()), true);
}

Kelvo_String* Kelvo_StringArray::InsertAt(int i, const char* text, int count) {
  if (count <= 0) return nullptr;
  // Insert back to front at i, so the first one created ends up first.
  Kelvo_String* first = nullptr;
  // Decided once, before the size starts to grow. With 4 strings, i = 1 and count = 3, the copies
  // land at 1, 2 and 3, and the string that was at 1 ends up at 4.
  const bool append = i < 0 || i >= GetSize();
  for (int k = 0; k < count; ++k) {
    Kelvo_String* s = InsertNew(append ? -1 : i + k, text, -1, false);
    if (first == nullptr) first = s;
  }
  return first;
}

Kelvo_String* Kelvo_StringArray::InsertAt(int i, const Kelvo_String& s, int count) {
  if (count <= 0) return nullptr;
  const Kelvo_String copy(s);  // s may be one of ours
  Kelvo_String* first = nullptr;
  const bool append = i < 0 || i >= GetSize();
  for (int k = 0; k < count; ++k) {
    Kelvo_String* made = InsertNew(append ? -1 : i + k, copy.data(), static_cast<int>(copy.length()), true);
    if (first == nullptr) first = made;
  }
  return first;
}

Kelvo_String* Kelvo_StringArray::InsertAt(int i, Kelvo_StringArray* other) {
  if (other == nullptr || other->GetSize() == 0) return nullptr;
  // Walking other directly would be wrong when it is this array, since the loop would meet the
  // strings it is inserting.
  const Kelvo_StringArray copy(*other);  // other may be this array
  Kelvo_String* first = nullptr;
  const bool append = i < 0 || i >= GetSize();
  int k = 0;
  for (Kelvo_QueueObject* item = copy.m_queue->PeekHead(0); item != nullptr; item = item->Next(), ++k) {
    Kelvo_String* made = InsertNew(append ? -1 : i + k, TextOf(item)->c_str(), -1, false);
    if (first == nullptr) first = made;
  }
  return first;
}

void Kelvo_StringArray::RemoveAt(int i, int count) {
  const int size = GetSize();
  if (i < 0) {
    // Taken from the end, one by one.
    for (int k = 0; k < std::min(count, size); ++k) delete m_queue->RemoveItemAtTail(0);
    return;
  }
  // Cuts the count to what lies from i onwards: size 5, i = 3, count = 4 gives 2. With i at or
  // past the end it is zero or negative, and the loop removes nothing.
  count = std::min(count, size - i);
  // The index stays at i because the following strings move down after each removal.
  for (int k = 0; k < count; ++k) delete m_queue->RemoveItemAt(i, 0);
}

void Kelvo_StringArray::RemoveTail() { delete m_queue->RemoveItemAtTail(0); }

int Kelvo_StringArray::Append(const Kelvo_StringArray& other) {
  // Appending to the list being walked would keep adding items ahead of the walk, which would
  // never end. The copy is another object, so the inner call takes the plain path below.
  if (&other == this) {
    const Kelvo_StringArray copy(other);
    return Append(copy);
  }
  for (Kelvo_QueueObject* item = other.m_queue->PeekHead(0); item != nullptr; item = item->Next()) {
    InsertNew(-1, TextOf(item)->c_str(), -1, false);
  }
  return GetSize();
}

void Kelvo_StringArray::Copy(const Kelvo_StringArray& other) {
  // Without this test RemoveAll would empty the source before it is read.
  if (&other == this) return;
  RemoveAll();
  Append(other);
}

Kelvo_StringArray& Kelvo_StringArray::operator=(const Kelvo_StringArray& other) {
  Copy(other);
  return *this;
}

int Kelvo_StringArray::operator==(const Kelvo_StringArray& other) const {
  if (GetSize() != other.GetSize()) return 0;
  Kelvo_QueueObject* b = other.m_queue->PeekHead(0);
  // Equal sizes were checked above, so b has an item for as long as a has one.
  for (Kelvo_QueueObject* a = m_queue->PeekHead(0); a != nullptr; a = a->Next(), b = b->Next()) {
    if (!(*TextOf(a) == *TextOf(b))) return 0;
  }
  return 1;
}

int Kelvo_StringArray::operator!=(const Kelvo_StringArray& other) const { return *this == other ? 0 : 1; }

int Kelvo_StringArray::Split(const char* text, char sep, int merge) {
  RemoveAll();
  if (text == nullptr || *text == 0) return 0;
  return SplitBytes(text, text + std::strlen(text), sep, merge, false);
}

int Kelvo_StringArray::Split(Kelvo_String* s, char sep, int merge) {
  // An empty string gives no pieces at all; without this exit SplitBytes would add one empty
  // piece, as keepEmptyLast is set below.
  if (s == nullptr || s->length() == 0) {
    RemoveAll();
    return 0;
  }
  const Kelvo_String source(*s);  // s may be one of the strings about to go
  RemoveAll();
  return SplitBytes(source.data(), source.data() + source.length(), sep, merge, true);
}

// Cuts [begin, end) by position, so a NUL is ordinary content. start marks the beginning of the
// current piece and p the byte being examined. For "a,,b," cut at ',' the pieces are "a", "", "b",
// plus a final "" with keepEmptyLast; with merge the inner "" disappears. A leading separator
// yields an empty first piece even with merge.
int Kelvo_StringArray::SplitBytes(const char* begin, const char* end, char sep, int merge, bool keepEmptyLast) {
  const char* start = begin;
  const char* p = begin;
  while (p < end) {
    if (*p != sep) {
      ++p;
      continue;
    }
    InsertNew(-1, start, static_cast<int>(p - start), true);
    ++p;
    if (merge) {
      while (p < end && *p == sep) ++p;
    }
    start = p;
  }
  // After a closing separator p equals start, so only keepEmptyLast adds the empty piece;
  // otherwise the remaining bytes form the last one.
  if (p > start || keepEmptyLast) InsertNew(-1, start, static_cast<int>(p - start), true);
  return GetSize();
}
