#pragma once
// The log-upload library: connects to a log server, logs in and uploads files
// piece by piece. The object comes from CreateFtdcLogApi and is freed with
// Release. The order of the virtual operations is the library's binary
// interface. Requests run on the caller's thread, callbacks on the socket
// engine's; the object has no lock, so Release must not run while a request
// or a callback is running.
#include "CKelvoLogClientSpi.h"
#include "KVLogClientRecords.h"

#define KVLOGCLIENT_EXPORT __attribute__((visibility("default")))

class CKelvoLogClientApi {
 public:
  // Both arguments are accepted and not used. Null when the object cannot be made.
  static KVLOGCLIENT_EXPORT CKelvoLogClientApi* CreateFtdcLogApi(const char* path, bool flag);

  // Closes the connection and frees the object.
  virtual void Release() = 0;
  // Connects to the next registered front, round robin, ending the connection
  // to the front in use. Nothing without a front. 0. It may be called inside
  // OnFrontDisconnected, but never while another call of Init is running (the
  // caller's first one included): the connection has no lock of its own.
  virtual int Init() = 0;
  // 0.
  virtual int Reserved1() = 0;
  // 0.
  virtual int Reserved2() = 0;
  // "scheme://host:port"; a text without a port after the host adds nothing.
  virtual void RegisterFront(const char* pszFrontAddress) = 0;
  // Not owned; the caller keeps it alive until Release.
  virtual void RegisterSpi(CKelvoLogClientSpi* pSpi) = 0;
  // The record is copied (null: a message without a body). Above 0 when the
  // connection took the message; 0 refused, -1 not connected.
  virtual int ReqUserLogin(const LogReqUserLoginField* pReqUserLogin, int nRequestID) = 0;
  virtual int ReqUserLogout(const LogUserLogoutField* pUserLogout, int nRequestID) = 0;
  // Sends the record followed by pField->PayloadLength bytes read from
  // pPayload; both are copied before the call returns. Nothing is sent for a
  // null record, or a null payload with a positive length.
  virtual void ReqUploadLog(const LogUploadField* pField, int nRequestID, bool bIsLast, const char* pPayload) = 0;
  // Dispatches one received body under the header the connection read last.
  virtual void HandleMessage(const char* pBody) = 0;

 protected:
  CKelvoLogClientApi() = default;
  CKelvoLogClientApi(const CKelvoLogClientApi&) = default;
  CKelvoLogClientApi& operator=(const CKelvoLogClientApi&) = default;
  // Release frees the object.
  ~CKelvoLogClientApi() = default;
};
