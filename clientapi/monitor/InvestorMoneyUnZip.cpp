#include "InvestorMoneyUnZip.h"

#include <cstdlib>
#include <cstring>
#include <new>

InvestorMoneyUnZip::InvestorMoneyUnZip()
    : m_output(static_cast<char*>(std::malloc(OutputSize))), m_records(0), m_trailing(0) {
  if (m_output == nullptr) throw std::bad_alloc();
}

InvestorMoneyUnZip::~InvestorMoneyUnZip() { std::free(m_output); }

int InvestorMoneyUnZip::Inflate(const char* data, uint32_t length, uint32_t recordSize,
                                const std::function<void(char*)>& onRecord) {
  return InflateRuns(data, length, recordSize, [&](char* records, uint32_t count) {
    for (uint32_t k = 0; k < count; ++k) onRecord(records + static_cast<size_t>(k) * recordSize);
    return true;
  });
}

int InvestorMoneyUnZip::InflateRuns(const char* data, uint32_t length, uint32_t recordSize,
                                    const RecordRun& onRecords) {
  m_records = 0;
  m_trailing = 0;
  if (recordSize == 0 || recordSize > OutputSize) return Z_STREAM_ERROR;
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) return Z_MEM_ERROR;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  stream.avail_in = length;

  uint32_t held = 0;  // bytes of an unfinished record at the buffer's start
  int result = Z_OK;
  for (;;) {
    stream.next_out = reinterpret_cast<Bytef*>(m_output + held);
    stream.avail_out = OutputSize - held;
    // Z_FINISH lets zlib skip its window copy when the output fits at once.
    result = inflate(&stream, Z_FINISH);
    const uint32_t filled = OutputSize - stream.avail_out;
    const uint32_t whole = filled / recordSize;
    const bool goOn = whole == 0 || onRecords(m_output, whole);
    m_records += whole;
    held = filled - whole * recordSize;
    if (held > 0 && whole > 0) std::memmove(m_output, m_output + static_cast<size_t>(whole) * recordSize, held);
    if (!goOn) {
      result = Stopped;
      break;
    }
    if (result == Z_STREAM_END) break;
    // A full buffer is emptied and inflation goes on; a buffer error with
    // room left means the data stopped before the end of the stream.
    if ((result == Z_OK || result == Z_BUF_ERROR) && stream.avail_out == 0) continue;
    if (result == Z_OK) result = Z_BUF_ERROR;
    break;  // data, memory, dictionary or stream error, or the cut stream
  }
  inflateEnd(&stream);
  m_trailing = held;
  return result;
}
