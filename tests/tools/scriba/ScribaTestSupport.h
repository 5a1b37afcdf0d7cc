/*
 * Gives each test its own folder and a fixed starting time, and lets it drive the logs step by
 * step. A test moves the clock with SetTime or Advance, sets the disk usage through Usage, and
 * calls ServeOnce on Service() to make the service act. Clock and usage are static and outlive a
 * test, so SetUp sets both again. Tests that use the exported functions call Service() first or
 * install a service themselves.
 */
#pragma once
// A temporary folder per test, the desk's time zone, a clock the test sets,
// and a service without its own thread, turned by the test.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "LogEngine.h"
#include "ScribaService.h"

class ScribaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mktime in At depends on the time zone, so it must be set before the first call.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    char pattern[] = "/tmp/scriba-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // At counts in seconds, the clock in milliseconds.
    Clock() = At(2024, 5, 1, 9, 3, 7) * 1000;
    LogEngine::SetClock([] { return Clock(); });
    Usage() = -1;
  }
  void TearDown() override {
    // The order matters: releasing the service writes out open logs, which needs the test's clock
    // and folder still in place.
    ScribaService::SetInstance(nullptr);
    service_.reset();
    LogEngine::SetClock(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // Local time on the desk's calendar, in seconds since 1970.
  static int64_t At(int year, int month, int day, int hour, int minute, int second) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Lets mktime work out whether summer time applies.
    t.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&t));
  }
  static int64_t& Clock() {
    static int64_t milliseconds = 0;
    return milliseconds;
  }
  static void SetTime(int64_t seconds) { Clock() = seconds * 1000; }
  static void Advance(int64_t seconds) { Clock() += seconds * 1000; }
  static double& Usage() {
    static double percent = -1;
    return percent;
  }

  // A service the test turns with ServeOnce, installed for the exported functions.
  ScribaService& Service() {
    if (!service_) {
      ScribaService::Options options;
      options.startThread = false;
      // With no wait for a command, ServeOnce returns at once when none is queued.
      options.commandWaitMs = 0;
      options.diskUsage = [] { return Usage(); };
      service_ = std::make_unique<ScribaService>(options);
      ScribaService::SetInstance(service_.get());
    }
    return *service_;
  }

  std::string At(const std::string& relative) const { return root_ + "/" + relative; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static bool Exists(const std::string& path) {
    struct stat st;
    // lstat doesn't follow links, so a link counts even when its target is gone.
    return lstat(path.c_str(), &st) == 0;
  }
  // Makes count empty files named 0000.txt ... in folder.
  static void MakeFiles(const std::string& folder, int count) {
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
      char name[16];
      snprintf(name, sizeof(name), "/%04d.txt", i);
      std::ofstream(folder + name) << "x";
    }
  }
  static int CountEntries(const std::string& folder) {
    // -1 tells a missing folder from an empty one, which gives 0.
    if (!std::filesystem::exists(folder)) return -1;
    int n = 0;
    for (auto it = std::filesystem::directory_iterator(folder); it != std::filesystem::directory_iterator(); ++it) ++n;
    return n;
  }

  std::string root_;
  std::unique_ptr<ScribaService> service_;
};
