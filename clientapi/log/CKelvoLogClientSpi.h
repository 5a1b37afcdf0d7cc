#pragma once
// The callbacks of the log-upload library, implemented by its caller. They run
// on the socket engine's threads; every record is lent for the call only. The
// order of the virtual operations is the library's binary interface.
#include "KVLogClientRecords.h"

class CKelvoLogClientSpi {
 public:
  // The connection to the front is up.
  virtual void OnFrontConnected() {}
  // 0x2001: an established connection was lost; otherwise the error of a
  // failed attempt. The library tries the same front again after 3,000 ms.
  virtual void OnFrontDisconnected(int nReason) { (void)nReason; }
  // Never called by the library.
  virtual void OnReserved(int nReserved) { (void)nReserved; }
  // pRspInfo is null when the answer carries no error block.
  virtual void OnRspUserLogin(const LogRspUserLoginField* pRspUserLogin, const RspInfoField* pRspInfo, int nRequestID,
                              bool bIsLast) {
    (void)pRspUserLogin, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspUserLogout(const LogUserLogoutField* pUserLogout, const RspInfoField* pRspInfo, int nRequestID,
                               bool bIsLast) {
    (void)pUserLogout, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  // Never called by the library.
  virtual void OnRspError(const RspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }

 protected:
  // The caller owns its callback object; the library never deletes it.
  ~CKelvoLogClientSpi() = default;
};
