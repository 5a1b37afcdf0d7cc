#pragma once
// Inflates the compressed money and group-money pushes and the compressed
// instrument list: raw deflate data (no zlib header or trailer) holding
// consecutive fixed-size records. The output is handed on while it is
// inflated, so data of any size needs only the fixed output buffer; a
// trailing partial record is kept for the caller to look at.
#include <cstdint>
#include <functional>

#include <zlib.h>

class InvestorMoneyUnZip {
 public:
  static constexpr uint32_t OutputSize = 409600;
  // The result when onRecords asked to stop.
  static constexpr int Stopped = -100;
  // Consecutive whole records in the output buffer, valid during the call
  // only; false stops the inflation.
  using RecordRun = std::function<bool(char* records, uint32_t count)>;

  InvestorMoneyUnZip();
  ~InvestorMoneyUnZip();
  InvestorMoneyUnZip(const InvestorMoneyUnZip&) = delete;
  InvestorMoneyUnZip& operator=(const InvestorMoneyUnZip&) = delete;

  // Calls onRecord for each whole record of recordSize bytes inflated from
  // data; the record lives during the call only. Returns the zlib result that
  // ended the stream (Z_STREAM_END when it ended cleanly, Z_BUF_ERROR when
  // the data stopped before its end). Records inflated before an error are
  // all delivered.
  int Inflate(const char* data, uint32_t length, uint32_t recordSize, const std::function<void(char*)>& onRecord);
  // As Inflate, a run of records at a time; Stopped when onRecords said so.
  int InflateRuns(const char* data, uint32_t length, uint32_t recordSize, const RecordRun& onRecords);

  // Whole records and trailing bytes of the last Inflate; the trailing bytes
  // stay readable until the next one.
  uint32_t Records() const { return m_records; }
  uint32_t TrailingBytes() const { return m_trailing; }
  const char* Trailing() const { return m_output; }

 private:
  char* m_output;  // OutputSize bytes, 8-byte aligned
  uint32_t m_records;
  uint32_t m_trailing;
};
