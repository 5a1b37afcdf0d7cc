/*
 * Turns interface calls into frames sent over the connection, and received frames into calls on
 * the registered callback object. Requests run on the caller's thread; OnConnected, OnDisconnected
 * and OnFrame are called on the connection's thread, where Take copies each record and Guarded
 * makes the call. Release decides who deletes the object: the caller once the thread has been
 * joined, or the thread itself when Release came from a callback.
 */
#pragma once
// Both market-data interfaces in one: the operations over an MdConnection and
// the dispatch of the front's frames to the family's callbacks, each record
// copied out of the frame and its texts ended within their fields. The
// connection's receiver is a public base so that frames can be handed to it
// without a socket.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "MdConnection.h"
#include "MdTextFields.h"
#include "MdWire.h"

template <class Family>
class MdInterface final : public Family::Api, public MdConnection::Receiver {
 public:
  using Spi = typename Family::Spi;

  MdInterface() : m_connection(Family::Id, this) {}

  void Release() override {
    m_connection.Stop();
    // From one of its own callbacks: the thread frees the object when the callback is over.
    if (m_connection.OnOwnThread()) {
      // Set and later read on the connection's own thread, so it needs no lock. Deleting here
      // would destroy the object under the callback that is still running.
      m_deleteAtThreadEnd = true;
      return;
    }
    delete this;
  }
  void Init() override { m_connection.Start(); }
  void RegisterSpi(Spi* spi) override { m_spi = spi; }
  void RegisterFront(const char* address) override { m_connection.AddFront(address); }

  int ReqUserLogin(typename Family::LoginRequest* request, int requestId) override {
    if (request == nullptr) return -3;
    return m_connection.Send(MdWire::Login, requestId, request, sizeof *request);
  }

  int SubscribeMarketData(char* instrumentIds[], int count) override {
    if (instrumentIds == nullptr || count <= 0) return -3;
    // One zero-filled slot per id, the third starting at 2 * InstrumentIdSize. Copying at most one
    // byte less than the slot keeps a terminating zero, and a null entry leaves its slot empty
    // without shifting the others.
    std::string body(static_cast<size_t>(count) * MdWire::InstrumentIdSize, '\0');
    for (int k = 0; k < count; ++k) {
      if (instrumentIds[k] == nullptr) continue;
      const size_t length = strnlen(instrumentIds[k], MdWire::InstrumentIdSize - 1);
      std::memcpy(&body[static_cast<size_t>(k) * MdWire::InstrumentIdSize], instrumentIds[k], length);
    }
    return m_connection.Send(MdWire::Subscribe, 0, body.data(), static_cast<uint32_t>(body.size()));
  }

 private:
  ~MdInterface() override = default;

  // An exception leaving the connection's thread would terminate the process, so it is logged here
  // and reading goes on. With no callback object registered the event is dropped.
  template <class Call>
  void Guarded(const char* what, Call call) {
    if (m_spi == nullptr) return;
    try {
      call();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "mdapi: %s callback failed: %s\n", what, error.what());
    } catch (...) {
      std::fprintf(stderr, "mdapi: %s callback failed\n", what);
    }
  }

  void OnConnected() override {
    Guarded("front-connected", [&] { m_spi->OnFrontConnected(); });
  }
  void OnDisconnected(int reason) override {
    Guarded("front-disconnected", [&] { m_spi->OnFrontDisconnected(reason); });
  }

  // The record at body, or null when the flag says the front sent none.
  template <class Record>
  static Record* Take(Record& into, const char* body, bool present) {
    // Copied rather than cast, because a frame can start at any offset in the input buffer and
    // might not be aligned for the record. The copy lives on OnFrame's stack, so the callback must
    // not keep the pointer.
    std::memcpy(&into, body, sizeof into);
    if (!present) return nullptr;
    EndTexts(into);
    return &into;
  }

  void OnFrame(const MdFrameHeader& header, const char* body) override {
    const bool isLast = (header.flags & MdWire::IsLast) != 0;
    const bool hasRecord = (header.flags & MdWire::HasRecord) != 0;
    const bool hasError = (header.flags & MdWire::HasError) != 0;
    typename Family::RspInfo error;
    switch (header.type) {
      case MdWire::RspLogin: {
        typename Family::LoginAnswer login;
        auto* loginRecord = Take(login, body, hasRecord);
        // The error record's place is fixed behind the login record, even when the flags say that
        // one is absent: offset 156 for the CTP family, 160 for the other.
        auto* errorRecord = Take(error, body + sizeof login, hasError);
        Guarded("login", [&] { m_spi->OnRspUserLogin(loginRecord, errorRecord, header.requestId, isLast); });
        break;
      }
      case MdWire::RspSub:
      case MdWire::RspUnSub: {
        typename Family::Instrument instrument;
        auto* instrumentRecord = Take(instrument, body, hasRecord);
        auto* errorRecord = Take(error, body + sizeof instrument, hasError);
        if (header.type == MdWire::RspSub)
          Guarded("subscription",
                  [&] { m_spi->OnRspSubMarketData(instrumentRecord, errorRecord, header.requestId, isLast); });
        else
          Guarded("unsubscription",
                  [&] { m_spi->OnRspUnSubMarketData(instrumentRecord, errorRecord, header.requestId, isLast); });
        break;
      }
      case MdWire::RspError: {
        // Passed as present whatever the flags say, so the callback gets a record here and not
        // null; the quote below is treated the same way.
        auto* errorRecord = Take(error, body, true);
        Guarded("error", [&] { m_spi->OnRspError(errorRecord, header.requestId, isLast); });
        break;
      }
      case MdWire::Depth: {
        typename Family::Depth quote;
        auto* quoteRecord = Take(quote, body, true);
        Guarded("quote", [&] { m_spi->OnRtnDepthMarketData(quoteRecord); });
        break;
      }
      default:
        break;
    }
  }

  void OnThreadEnd() override {
    // This also destroys m_connection while its thread is still in this call; its destructor
    // detaches the thread, which touches no member afterwards.
    if (m_deleteAtThreadEnd) delete this;
  }

  MdConnection m_connection;
  Spi* m_spi = nullptr;  // borrowed
  bool m_deleteAtThreadEnd = false;
};
