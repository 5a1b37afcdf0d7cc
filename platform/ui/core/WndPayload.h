#pragma once
// The record that travels with a window message: one heap object of any type,
// owned by whoever holds the payload. The sender builds it, the receiving
// handler takes it over; a payload nobody took is freed with the message.
#include <memory>
#include <type_traits>
#include <utility>

class WndPayload {
 public:
  WndPayload() noexcept = default;
  template <class T>
  explicit WndPayload(std::unique_ptr<T> record) noexcept {
    if (record) {
      m_record = record.release();
      m_deleter = &DeleteRecord<T>;
      m_type = TypeOf<T>();
    }
  }
  WndPayload(WndPayload&& other) noexcept { Swap(other); }
  WndPayload& operator=(WndPayload&& other) noexcept {
    if (this != &other) {
      Reset();
      Swap(other);
    }
    return *this;
  }
  ~WndPayload() { Reset(); }
  WndPayload(const WndPayload&) = delete;
  WndPayload& operator=(const WndPayload&) = delete;

  bool HasRecord() const { return m_record != nullptr; }
  explicit operator bool() const { return HasRecord(); }

  // True when the payload holds a T (T[] for an array record).
  template <class T>
  bool Holds() const {
    return m_record != nullptr && m_type == TypeOf<T>();
  }
  // The record while the payload keeps it; null when empty or of another type.
  template <class T>
  std::remove_extent_t<T>* Get() const {
    return Holds<T>() ? static_cast<std::remove_extent_t<T>*>(m_record) : nullptr;
  }
  // Hands the record over; a payload of another type keeps its record.
  template <class T>
  std::unique_ptr<T> Take() {
    if (!Holds<T>()) return nullptr;
    auto* record = static_cast<std::remove_extent_t<T>*>(m_record);
    m_record = nullptr;
    m_deleter = nullptr;
    m_type = nullptr;
    return std::unique_ptr<T>(record);
  }
  // Frees the record now.
  void Reset() noexcept {
    if (m_record) m_deleter(m_record);
    m_record = nullptr;
    m_deleter = nullptr;
    m_type = nullptr;
  }

 private:
  template <class T>
  struct TypeTag {
    static constexpr char id = 0;
  };
  template <class T>
  static const void* TypeOf() {
    return &TypeTag<std::remove_cv_t<T>>::id;
  }
  template <class T>
  static void DeleteRecord(void* record) {
    if constexpr (std::is_array_v<T>)
      delete[] static_cast<std::remove_extent_t<T>*>(record);
    else
      delete static_cast<T*>(record);
  }
  void Swap(WndPayload& other) noexcept {
    std::swap(m_record, other.m_record);
    std::swap(m_deleter, other.m_deleter);
    std::swap(m_type, other.m_type);
  }

  void* m_record = nullptr;
  void (*m_deleter)(void*) = nullptr;
  const void* m_type = nullptr;  // identifies T, so a receiver cannot take the record as another type
};
