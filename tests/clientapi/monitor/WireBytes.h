#pragma once
// A message body built byte by byte in little-endian order, independent of the
// record declarations, so a test compares the declared layout with the wire.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class WireBytes {
 public:
  explicit WireBytes(size_t size) : m_bytes(size, 0) {}

  template <class Record>
  static WireBytes Of(const Record& record) {
    WireBytes wire(sizeof(Record));
    std::memcpy(wire.m_bytes.data(), &record, sizeof(Record));
    return wire;
  }

  // A record of the server: the body copied into the record, as the library hands it on.
  template <class Record>
  Record As(size_t at = 0) const {
    Record record;
    std::memcpy(&record, m_bytes.data() + at, sizeof(Record));
    return record;
  }

  WireBytes& Text(size_t at, const std::string& text) {
    std::memcpy(m_bytes.data() + at, text.data(), text.size());
    return *this;
  }
  WireBytes& Char(size_t at, char value) {
    m_bytes.at(at) = static_cast<unsigned char>(value);
    return *this;
  }
  WireBytes& Int32(size_t at, int32_t value) { return Unsigned(at, static_cast<uint32_t>(value), 4); }
  WireBytes& Double(size_t at, double value) { return Unsigned(at, std::bit_cast<uint64_t>(value), 8); }

  std::string TextAt(size_t at) const { return std::string(reinterpret_cast<const char*>(m_bytes.data() + at)); }
  int32_t Int32At(size_t at) const { return static_cast<int32_t>(UnsignedAt(at, 4)); }
  uint32_t UInt32At(size_t at) const { return static_cast<uint32_t>(UnsignedAt(at, 4)); }
  double DoubleAt(size_t at) const { return std::bit_cast<double>(UnsignedAt(at, 8)); }
  unsigned char ByteAt(size_t at) const { return m_bytes.at(at); }
  size_t Size() const { return m_bytes.size(); }
  const unsigned char* Data() const { return m_bytes.data(); }

 private:
  WireBytes& Unsigned(size_t at, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) m_bytes.at(at + i) = static_cast<unsigned char>(value >> (8 * i));
    return *this;
  }
  uint64_t UnsignedAt(size_t at, int width) const {
    uint64_t value = 0;
    for (int i = 0; i < width; ++i) value |= uint64_t{m_bytes.at(at + i)} << (8 * i);
    return value;
  }

  std::vector<unsigned char> m_bytes;
};
