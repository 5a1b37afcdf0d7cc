// 批量第三方报单 of 2,000 lines from an .xlsx (written by libxlsxwriter in
// constant-memory mode) and from a .csv, through the operation-account pane
// and the real wrapper and client library to the scripted risk server on
// loopback. Each file has a 2,001st line with a bad side, so the import stops
// at the error list and each phase is timed on its own: reading and checking
// (the import up to the list), checking alone (ValidateBatchOrderLines again),
// sending (继续报单, 1164's handler) and the time from the import's start
// until the server has received the 2,000th order (its own receipt time).
// The log is at level 3, where the wrapper logs each order.
//
// Baselines in the same run: the .csv read by a plain fgets-and-split loop;
// the .xlsx's sheet unzipped with minizip and parsed by TinyXML without
// rendering a cell; 2,000 ReqOrderInsert of one prepared record on the same
// wrapper, until the server has received the last.
#include <benchmark/benchmark.h>
#include <minizip/unzip.h>
#include <tinyxml.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationObjects.h"
#include "BenchFrame.h"
#include "BenchInstallation.h"
#include "BenchPaneTiming.h"
#include "CVirtualAccountView.h"
#include "CsvLines.h"
#include "DataManager.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "KVMonitorRecords.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "PublicData.h"
#include "RiskServerSessionSupport.h"
#include "ServerArrivals.h"
#include "SystemConfigManager.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "Workbook.h"
#include "WorkbookFixtures.h"

namespace {

// The row counts checked below derive from this: the pane must hold kOrders + 1 = 2,001 lines (the
// orders and the bad one), and a reader of the raw file must find kOrders + 2 = 2,002, the heading
// included.
constexpr int kOrders = 2000;
constexpr uint32_t kMsgOrderInsert = 0x4000E;

// OrderLines indexes both lists with i % 4, so each account always trades the same instrument (v01
// with rb2505) and neither list may get shorter than four. World registers the accounts from this
// list but names the instruments itself, so a new instrument must be added there too.
const char* const kAccounts[] = {"v01", "v02", "v03", "v04"};
const char* const kInstrumentIds[] = {"rb2505", "m2505", "sc2506", "SR505"};

// Builds the heading, the orders and the bad line, with no quoting, so that both files and the
// plain split loop can share them. For i = 0 the row is "rb2505,买,开仓,1,3000.5,套保,否,,是,v01"; for i
// = 1 it is "m2505,卖,平仓,2,3001.5,投机,是,2.5,否,v02".
std::vector<std::string> OrderLines() {
  std::vector<std::string> lines = {"合约,买卖,开平,数量,价格,投保,手续费占用,手续费,权利金,操作账户"};
  for (int i = 0; i < kOrders; ++i) {
    char line[160];
    // The different moduli mix the column values. Volumes run from 1 to 9 and prices from 3000.5
    // to 3099.5; the fee is filled in just on the odd rows, where 手续费占用 is 是, and is an empty
    // field on the others.
    std::snprintf(line, sizeof line, "%s,%s,%s,%d,%d.5,%s,%s,%s,%s,%s", kInstrumentIds[i % 4], i % 2 ? "卖" : "买",
                  i % 3 == 0 ? "开仓" : i % 3 == 1 ? "平仓" : "平今", 1 + i % 9, 3000 + i % 100, i % 5 ? "投机" : "套保",
                  i % 2 ? "是" : "否", i % 2 ? "2.5" : "", i % 7 ? "否" : "是", kAccounts[i % 4]);
    lines.push_back(line);
  }
  // 多 stands where the good rows have 买 or 卖. Without this row the import would have no error to
  // stop at, and the check in ImportThroughThePane would end the run.
  lines.push_back("rb2505,多,开仓,1,3000,投机,否,,否,v01");
  return lines;
}

// Holds everything the benchmarks share. The constructor reports failure through error and may
// return before the view exists, so a benchmark must test error before it touches any other
// member.
struct World : BenchInstallation {
  World() : BenchInstallation("batch_orders") {
    log.changeLevel(3);
    instruments = std::make_unique<InstrumentManager>(nullptr, &log, &publicData);
    instruments->AddInstrument(MakeFutures("rb2505", "rb", "SHFE"));
    instruments->AddInstrument(MakeFutures("m2505", "m", "DCE"));
    instruments->AddInstrument(MakeFutures("sc2506", "sc", "INE"));
    instruments->AddInstrument(MakeFutures("SR505", "SR", "CZCE"));
    SetApplicationObjects(instruments.get(), &publicData, nullptr);
    if (!session.StartWithDataManager(&log, "user risk01 pass01\n", &publicData, instruments.get(), dm, &error)) return;
    accounts = std::make_unique<VirtualAccountManager>(&log, db.get());
    for (const char* id : kAccounts) {
      auto* account = new VirtualAccount(nullptr, &log);
      account->accountId = id;
      accounts->AddVirtualAccount(account);
    }
    system.Load(db.get(), &log);
    VirtualAccountViewContext context;
    context.frame = &frame;
    context.accounts = accounts.get();
    context.instruments = instruments.get();
    context.monitorApi = session.Api();
    context.systemConfig = &system;
    context.db = db.get();
    context.publicData = &publicData;
    context.log = &log;
    // Reports success without starting a timer, so the pane gets no ticks from this hook while a
    // phase is being timed.
    context.setTimer = [](uint32_t, uint32_t) { return true; };
    view = std::make_unique<CVirtualAccountView>(context);
    view->OnInitialUpdate();
    view->SetPrompt(&prompt);
    view->SetFilePicker(&picker);
    session.Server().SetKeepHeartbeats(false);
    // Counts order messages alone; counting any other message would let WaitForOrders finish
    // before the last order had arrived. The callback holds this, which is why the destructor
    // removes it first.
    session.Server().WatchReceived([this](const riskpeer::Frame& received) {
      if (received.header.messageId == kMsgOrderInsert) arrivals.Received();
    });
    const std::vector<std::string> lines = OrderLines();
    csvPath = folder + "/orders.csv";
    std::string bytes;
    // Lines end in CR LF, and the file is opened in binary mode so that these bytes are written
    // unchanged on any platform.
    for (const std::string& line : lines) bytes += line + "\r\n";
    std::FILE* file = std::fopen(csvPath.c_str(), "wb");
    if (file == nullptr) {
      error = "cannot write the .csv";
      return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    xlsxPath = folder + "/orders.xlsx";
    if (!workbookfixtures::WriteXlsxRows(xlsxPath, workbookfixtures::SplitLines(lines))) error = "cannot write the .xlsx";
  }
  // The order matters: the receive hook goes first because it uses arrivals, then the view, which
  // was given raw pointers to the other members, then the data manager, and only then the session.
  // Messages still queued are dropped after that, and the global pointers into this object are
  // reset before its members are destroyed.
  ~World() {
    session.Server().WatchReceived(nullptr);
    view.reset();
    dm.reset();
    session.Stop();
    WndSystem::Queue().Clear();
    SetApplicationObjects(nullptr, nullptr, nullptr);
  }

  // Waits for the run's 2,000th order; the seconds from start to its receipt, or -1.
  double WaitForOrders(BenchClock::time_point start) {
    if (!arrivals.PumpUntil([&] { return arrivals.Count() >= static_cast<size_t>(kOrders); })) return -1;
    const double seconds = std::chrono::duration<double>(arrivals.Last() - start).count();
    // Both records are emptied only after Last() has been read. If the count stayed at 2,000, the
    // next run's wait would be satisfied at once with this run's receipt time.
    session.Server().ClearReceived();
    arrivals.Reset();
    return seconds;
  }

  std::string error;
  PublicData publicData;
  std::unique_ptr<InstrumentManager> instruments;
  // Members are destroyed in reverse order, so arrivals goes before the session whose callback
  // feeds it; the destructor body therefore detaches the callback explicitly.
  riskserversession::RiskServerSession session;
  std::unique_ptr<DataManager> dm;
  std::unique_ptr<VirtualAccountManager> accounts;
  SystemConfigManager system;
  BenchFrame frame;
  ScriptedPrompt prompt;
  ScriptedFilePicker picker;
  std::unique_ptr<CVirtualAccountView> view;
  ServerArrivals arrivals;
  std::string csvPath;
  std::string xlsxPath;
};

// Every benchmark dereferences this without a null test, so it must be filled before the first one
// runs.
std::unique_ptr<World> g_world;

// Runs one import per iteration and adds up the phases separately. The reported time starts before
// the file is picked and ends at the server's last receipt, so it also spans the repeated check
// between import and sending.
void ImportThroughThePane(benchmark::State& state, bool workbook) {
  World& w = *g_world;
  if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
  double readAndCheck = 0, check = 0, send = 0, untilLast = 0;
  int runs = 0;
  for (auto _ : state) {
    // Assigned in place because the view keeps the address given to SetPrompt. It also forgets the
    // previous run's prompts, which the test for exactly one prompt below relies on.
    w.prompt = ScriptedPrompt();
    w.picker.AddPath(workbook ? w.xlsxPath : w.csvPath);
    const BenchClock::time_point start = BenchClock::now();
    w.view->OnBatchThirdOrder();
    readAndCheck += SecondsSince(start);
    if (w.view->GetBatchOrderErrors().size() != 1 || w.view->GetBatchOrderLines().size() != kOrders + 1)
      return state.SkipWithError("the import did not stop at the list of its one bad line");
    const BenchClock::time_point checkStart = BenchClock::now();
    // Works on the lines the import has already loaded, so no file reading is included; comparing
    // check_ms with read_and_check_ms shows what the reading costs.
    w.view->ValidateBatchOrderLines();
    check += SecondsSince(checkStart);
    const BenchClock::time_point sendStart = BenchClock::now();
    // send_ms ends when the handler returns, which may be before the server has everything; the
    // wait that follows covers the rest.
    w.view->OnContinueBatchOrder(0, 0);
    send += SecondsSince(sendStart);
    const double last = w.WaitForOrders(start);
    if (last < 0) return state.SkipWithError("the server did not receive every order");
    // One prompt with the sent text is the only accepted outcome; an additional or different
    // prompt ends the benchmark with an error.
    if (w.prompt.GetAsked().size() != 1 || w.prompt.GetAsked()[0].text != CVirtualAccountView::kOrdersSentText)
      return state.SkipWithError("a send failed");
    state.SetIterationTime(last);
    untilLast += last;
    ++runs;
  }
  // Guards the divisions by runs below.
  if (runs == 0) return;
  state.counters["orders"] = kOrders;
  // The sums are in seconds, so a total of 0.25 over 5 runs is reported as 50 ms.
  state.counters["read_and_check_ms"] = readAndCheck / runs * 1e3;
  state.counters["check_ms"] = check / runs * 1e3;
  state.counters["send_ms"] = send / runs * 1e3;
  state.counters["server_has_last_ms"] = untilLast / runs * 1e3;
  ReportPeakRss(state);
}

void BM_BatchOrdersCsv(benchmark::State& state) { ImportThroughThePane(state, false); }
void BM_BatchOrdersXlsx(benchmark::State& state) { ImportThroughThePane(state, true); }

// The readers alone: the lines of the .csv, the cells of the workbook's sheet.
void BM_ReadCsvLines(benchmark::State& state) {
  World& w = *g_world;
  if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
  for (auto _ : state) {
    std::vector<std::string> lines;
    if (!CsvLines::Read(w.csvPath, lines) || lines.size() != kOrders + 2) return state.SkipWithError("read failed");
    benchmark::DoNotOptimize(lines.data());
  }
}

void BM_ReadXlsxWorkbook(benchmark::State& state) {
  World& w = *g_world;
  if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
  for (auto _ : state) {
    std::string error;
    // The workbook is opened afresh and destroyed within each iteration, so its teardown is part
    // of the measured time.
    std::unique_ptr<Workbook> book = Workbook::Open(w.xlsxPath, error);
    if (book == nullptr || book->ActiveSheet().LastRow() != kOrders + 2) return state.SkipWithError("read failed");
    benchmark::DoNotOptimize(book.get());
  }
}

// Gives a floor for CsvLines::Read on the same file. It splits at every comma and knows no quotes,
// which suffices for the rows OrderLines writes; the buffer is far longer than any of them, so
// each fgets returns a whole line.
void BM_Baseline_CsvFgetsSplit(benchmark::State& state) {
  World& w = *g_world;
  if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
  for (auto _ : state) {
    std::FILE* file = std::fopen(w.csvPath.c_str(), "r");
    if (file == nullptr) return state.SkipWithError("cannot open the .csv");
    std::vector<std::vector<std::string>> rows;
    char line[1024];
    while (std::fgets(line, sizeof line, file) != nullptr) {
      // Cuts at the first CR or LF, or at the terminator if there is neither, so a last line
      // without an ending would work too.
      line[std::strcspn(line, "\r\n")] = '\0';
      std::vector<std::string> fields;
      // Nine commas give ten fields, and two adjacent commas give an empty one, as with the
      // missing fee. The break comes before the step expression, so comma + 1 is never formed from
      // a null pointer.
      for (char *start = line, *comma;; start = comma + 1) {
        comma = std::strchr(start, ',');
        fields.emplace_back(start, comma != nullptr ? comma - start : std::strlen(start));
        if (comma == nullptr) break;
      }
      rows.push_back(std::move(fields));
    }
    std::fclose(file);
    if (rows.size() != kOrders + 2) return state.SkipWithError("wrong line count");
    benchmark::DoNotOptimize(rows.data());
  }
}

void BM_Baseline_XlsxSheetUnzipAndParse(benchmark::State& state) {
  World& w = *g_world;
  if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
  for (auto _ : state) {
    unzFile zip = unzOpen64(w.xlsxPath.c_str());
    if (zip == nullptr || unzLocateFile(zip, "xl/worksheets/sheet1.xml", 0) != UNZ_OK) {
      if (zip != nullptr) unzClose(zip);
      return state.SkipWithError("no sheet part");
    }
    unz_file_info64 info{};
    unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    // Sized from the archive's own entry so that one read can take the whole sheet; the string's
    // terminator then ends the text for Parse.
    std::string xml(static_cast<size_t>(info.uncompressed_size), '\0');
    unzOpenCurrentFile(zip);
    unzReadCurrentFile(zip, xml.data(), static_cast<unsigned>(xml.size()));
    unzCloseCurrentFile(zip);
    unzClose(zip);
    TiXmlDocument document;
    document.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) return state.SkipWithError("the sheet does not parse");
    benchmark::DoNotOptimize(document.RootElement());
  }
}

// Shows the cost of sending without the pane: the same record goes out 2,000 times, each with a
// new request number, and the clock stops at the same receipt event as in the imports.
void BM_Baseline_PreparedOrderLoop(benchmark::State& state) {
  World& w = *g_world;
  if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
  MonitorApi* api = w.session.Api();
  InputOrderField order;
  // Fields not set below go out as zero bytes instead of leftover stack contents.
  std::memset(&order, 0, sizeof order);
  CopyText(order.InvestorID, "v01");
  CopyText(order.InstrumentID, "rb2505");
  order.OrderPriceType = '2';
  order.VolumeTotalOriginal = 1;
  double loop = 0, untilLast = 0;
  int runs = 0;
  for (auto _ : state) {
    const BenchClock::time_point start = BenchClock::now();
    for (int i = 0; i < kOrders; ++i)
      if (api->ReqOrderInsert(&order, api->GetRequestID()) != 0) return state.SkipWithError("an order was refused");
    loop += SecondsSince(start);
    const double last = w.WaitForOrders(start);
    if (last < 0) return state.SkipWithError("the server did not receive every order");
    state.SetIterationTime(last);
    untilLast += last;
    ++runs;
  }
  if (runs == 0) return;
  state.counters["orders"] = kOrders;
  state.counters["loop_ms"] = loop / runs * 1e3;
  state.counters["server_has_last_ms"] = untilLast / runs * 1e3;
}

// Manual time makes the library report the value passed to SetIterationTime. The three sending
// benchmarks run a fixed five iterations; the readers below use the library's own clock and
// iteration count.
BENCHMARK(BM_BatchOrdersCsv)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_BatchOrdersXlsx)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Baseline_PreparedOrderLoop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ReadCsvLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_CsvFgetsSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXlsxWorkbook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_XlsxSheetUnzipAndParse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunPaneBenchmarks(argc, argv, g_world); }
