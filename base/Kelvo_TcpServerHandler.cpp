/*
 * Runs one listener on a Server engine that the constructor fetches and reserves. Listen fills the
 * stored address before it passes this object to the engine, and the id it gets back marks the
 * listener as open until Close zeroes it.
 */
#include "Kelvo_TcpServerHandler.h"

#include "Kelvo_SocketManagerHelper.h"
#include "SocketManagerRegistry.h"

struct Kelvo_TcpServerHandler::Private {
  uint32_t id = 0;  // the listener, 0 when not listening
  Kelvo_SocketAddr listen;
  Kelvo_SocketManagerHelper* engine = nullptr;  // a Server engine, held reserved
};

Kelvo_TcpServerHandler::Kelvo_TcpServerHandler() : m_private(new Private) {
  m_private->engine = GetSocketManager(SocketManagerKind::Server);
  m_private->engine->SetReserved(true);
}

Kelvo_TcpServerHandler::~Kelvo_TcpServerHandler() {
  m_private->engine->SetReserved(false);
  if (m_private->id != 0) m_private->engine->Close(m_private->id);
  delete m_private;
}

void* Kelvo_TcpServerHandler::AllocBufferForRead(long&) { return nullptr; }

uint32_t Kelvo_TcpServerHandler::Listen(const char* host, int port) {
  if (m_private->id != 0) return 0;
  if (!m_private->listen.Init(host, port)) return 0;
  // Close gives up the reservation, so a handler that listens again takes it back here.
  m_private->engine->SetReserved(true);
  m_private->id = m_private->engine->Listen(this);
  return m_private->id;
}

void Kelvo_TcpServerHandler::Close() {
  m_private->engine->SetReserved(false);
  if (m_private->id == 0) return;
  m_private->engine->Close(m_private->id);
  m_private->id = 0;
}

Kelvo_SocketAddr* Kelvo_TcpServerHandler::GetLocalAddr() { return &m_private->listen; }
