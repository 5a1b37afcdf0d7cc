// The risk-monitor connection's receive path: framing, the dispatch table,
// the compressed pushes and the instrument cache's download, fed the input in
// the pieces it names, as the socket engine hands them over.
#include <cstdint>
#include <filesystem>

#include "EngineFeed.h"
#include "FuzzSupport.h"
#include "InsUnZipCache.h"
#include "KVMoniterClient.h"
#include "ReadingMonitorSpi.h"
#include "TcpHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string cacheFile = fuzzsupport::InInstallation("kv_tmp/ins_cache.dat");
  std::filesystem::remove(cacheFile);
  InsUnZipCache::Create();
  {
    fuzzsupport::ReadingMonitorSpi spi;
    MonitorTimings timings;
    timings.idleMs = 600000;  // no heartbeat during one input
    KVMoniterClient client(timings);
    client.RegisterSpi(&spi);
    TcpHandler handler(&client);
    handler.OnConnectOk(nullptr, 1);
    framingtest::EngineFeed feed(handler);
    for (const std::string& piece : fuzzsupport::Arrivals(data, size)) {
      if (!feed.Arrive(piece)) break;
    }
    InsUnZipCache::Instance()->Abandon(&client);
    handler.Shutdown();
  }
  InsUnZipCache::Destroy();
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Installation();
  return 0;
}
