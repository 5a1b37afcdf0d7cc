/*
 * Gives a test a live session over a real socket: the server starts first to have a port, and
 * m_spi is registered before Connect so the first callback is recorded. SetUp returns once both
 * ends have seen the connection. Derived fixtures prepare m_server before calling it and can
 * override Timings.
 */
#pragma once
// A client connected to a scripted risk server on loopback, with short timings.
#include <gtest/gtest.h>

#include <memory>

#include "CHeartBeat.h"
#include "KVMoniterClient.h"
#include "MonitorTestSupport.h"
#include "ScriptedRiskServer.h"
#include "TcpHandler.h"

namespace monitortest {

class ConnectedClient : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_client = new KVMoniterClient(Timings());
    m_client->RegisterSpi(&m_spi);
    m_client->Connect("127.0.0.1", m_server.Port());
    ASSERT_TRUE(m_spi.WaitFor("OnFrontConnected", 1));
    ASSERT_TRUE(m_server.WaitForConnections(1, 5000));
  }
  void TearDown() override {
    // GoogleTest runs TearDown even when SetUp failed, and after a failed server start there is no
    // client yet.
    if (m_client != nullptr) m_client->Release();
    m_client = nullptr;
  }
  virtual MonitorTimings Timings() { return FastTimings(); }

  std::vector<int> Reasons() {
    std::vector<int> reasons;
    for (const Call& call : m_spi.Named("OnFrontDisconnected")) reasons.push_back(call.reason);
    return reasons;
  }

  riskpeer::ScriptedRiskServer m_server;
  RecordingSpi m_spi;
  KVMoniterClient* m_client = nullptr;
};

}  // namespace monitortest
