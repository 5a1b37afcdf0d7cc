/*
 * Ties the two directions to one object that cannot be copied; callers set it up here, then read
 * and write through Reader and Writer.
 */
#pragma once
// A reader and a writer on one connection (or on two handles).
#include "StreamReader.h"
#include "StreamWriter.h"

class DuplexStream {
 public:
  DuplexStream() = default;
  DuplexStream(const DuplexStream&) = delete;
  DuplexStream& operator=(const DuplexStream&) = delete;

  void SetKind(int kind, int networkOrder);
  void Attach(int readHandle, int writeHandle);
  void Detach();

  // The references are good only while this object lives.
  StreamReader& Reader() { return m_reader; }
  StreamWriter& Writer() { return m_writer; }
  // Both are -1 while nothing is attached.
  int ReadHandle() const { return m_readHandle; }
  int WriteHandle() const { return m_writeHandle; }

 private:
  StreamReader m_reader;
  StreamWriter m_writer;
  int m_readHandle = -1;
  int m_writeHandle = -1;
};
