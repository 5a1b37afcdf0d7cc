#pragma once
// What the report panes' benchmarks start from: a temporary installation
// folder with the shipped config.dat open and the program log writing under
// it, the futures instruments of their books; and their main, which runs
// them over an offscreen application.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <memory>
#include <string>

#include "CommonHelpers.h"
#include "ConfigDB.h"
#include "InstrumentInfo.h"
#include "KelvoDBLoader.h"
#include "Kelvo_Log.h"
#include "Kelvo_Base.h"

struct BenchInstallation {
  explicit BenchInstallation(const char* name) {
    kvbase_init();
    std::string pattern = std::string("/tmp/kelvo_") + name + "_bench_XXXXXX";
    folder = mkdtemp(pattern.data());
    log.Init("bench", 1);
    log.SetMainDir((folder + "/log_files").c_str());
    SetTerminalLog(&log);
    std::filesystem::copy_file(SHIPPED_CONFIG_DATABASE, folder + "/config.dat");
    loader.Load(KELVODB_LIBRARY);
    db = std::make_unique<ConfigDB>(loader.Create());
    bool created = false;
    db->Open((folder + "/config.dat").c_str(), created);
  }
  ~BenchInstallation() { SetTerminalLog(nullptr); }
  BenchInstallation(const BenchInstallation&) = delete;
  BenchInstallation& operator=(const BenchInstallation&) = delete;

  std::string folder;
  Kelvo_Log log;
  KelvoDBLoader loader;
  std::unique_ptr<ConfigDB> db;
};

// A futures instrument of SHFE product pp, 10 units a lot, tick 1; for the store.
inline InstrumentInfo* NewBenchFutures(const std::string& instrumentId) {
  auto* instrument = new InstrumentInfo;
  CopyText(instrument->InstrumentID, instrumentId.c_str());
  CopyText(instrument->ProductID, "pp");
  CopyText(instrument->ExchangeID, "SHFE");
  instrument->ProductClass = '1';
  instrument->InstrumentType = '1';
  instrument->VolumeMultiple = 10;
  instrument->PriceTick = 1;
  instrument->CompleteLoadedFields();
  return instrument;
}

// Makes the world after the application and frees it before.
template <class World>
int RunPaneBenchmarks(int argc, char** argv, std::unique_ptr<World>& world) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  world = std::make_unique<World>();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  world.reset();
  return 0;
}
