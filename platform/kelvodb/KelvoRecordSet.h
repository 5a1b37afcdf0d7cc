#pragma once
// The rows a query found, read one at a time. Made by KelvoDB::Query and
// freed by its owner with Release, never with delete.

class KelvoRecordSet {
 public:
  // True when there is no current row: after the last one, or at once when the
  // query found none.
  virtual bool IsEOF() = 0;
  // Columns count from 0. A NULL value, a column that does not exist and any
  // column read at the end give 0 or "".
  virtual int GetInt(int column) = 0;
  // GBK bytes as stored; valid until Next or Release.
  virtual const char* GetText(int column) = 0;
  virtual double GetDouble(int column) = 0;
  // Steps to the next row. 0, or the engine's error code, after which the
  // record set is at its end.
  virtual int Next() = 0;
  virtual void Release() = 0;

 protected:
  KelvoRecordSet() = default;
  virtual ~KelvoRecordSet() = default;
  KelvoRecordSet(const KelvoRecordSet&) = delete;
  KelvoRecordSet& operator=(const KelvoRecordSet&) = delete;
};
