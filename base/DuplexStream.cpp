/*
 * Passes each call on to both reader and writer, giving them the same kind and network order.
 */
#include "DuplexStream.h"

void DuplexStream::SetKind(int kind, int networkOrder) {
  m_reader.SetKind(kind, networkOrder);
  m_writer.SetKind(kind, networkOrder);
}

void DuplexStream::Attach(int readHandle, int writeHandle) {
  m_readHandle = readHandle;
  m_writeHandle = writeHandle;
  m_reader.Attach(readHandle);
  m_writer.Attach(writeHandle);
}

void DuplexStream::Detach() {
  m_reader.Detach();
  m_writer.Detach();
  // -1 stands for no handle, as after construction.
  m_readHandle = -1;
  m_writeHandle = -1;
}
