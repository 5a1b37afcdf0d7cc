// ConfigDbAddress [--market] HOST PORT
// Writes the risk server's host and port into the address row of config.dat
// of the installation folder (KELVO_HOME, else the program's folder); with
// --market a quote front's into the mdinfo and Stockaddress rows. The file
// must exist: this tool creates none.
#include <cstdio>
#include <cstring>

#include "InstallationDatabase.h"
#include "Kelvo_Base.h"
#include "ServerAddressWriter.h"

namespace {

enum ExitCode {
  ExitWritten = 0,
  ExitUsage = 1,
  ExitEngineMissing = 2,
  ExitCannotOpen = 3,
  ExitWriteFailed = 4,
};

// A port written as 1 to 5 decimal digits and nothing else; 0 otherwise.
int ParsePort(const char* text) {
  int port = 0;
  int digits = 0;
  for (; *text >= '0' && *text <= '9' && digits < 6; ++text, ++digits) port = port * 10 + (*text - '0');
  return *text == '\0' && digits > 0 && digits <= 5 ? port : 0;
}

int Run(int argc, char** argv) {
  const bool market = argc == 4 && std::strcmp(argv[1], "--market") == 0;
  if (market) {
    --argc;
    ++argv;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: ConfigDbAddress [--market] HOST PORT\n");
    return ExitUsage;
  }
  const int port = ParsePort(argv[2]);
  if (port < 1 || port > 65535) {
    std::fprintf(stderr, "ConfigDbAddress: bad port %s\n", argv[2]);
    return ExitUsage;
  }
  InstallationDatabase database;
  const int opened = database.Open(false);
  if (opened != InstallationDatabase::Opened) {
    std::fprintf(stderr, "ConfigDbAddress: %s\n", database.ErrorText().c_str());
    return opened == InstallationDatabase::EngineMissing ? ExitEngineMissing : ExitCannotOpen;
  }
  const int written = market ? ServerAddressWriter::WriteMarket(database.Database(), argv[1], port)
                             : ServerAddressWriter::Write(database.Database(), argv[1], port);
  if (written == ServerAddressWriter::BadHost) {
    std::fprintf(stderr, "ConfigDbAddress: bad host\n");
    return ExitUsage;
  }
  if (written != ServerAddressWriter::Written) {
    std::fprintf(stderr, "ConfigDbAddress: cannot write the address into %s: %s\n", database.Path().c_str(),
                 database.Database()->GetLastErrorText());
    return ExitWriteFailed;
  }
  return ExitWritten;
}

}  // namespace

int main(int argc, char** argv) {
  kvbase_init();
  const int code = Run(argc, argv);
  kvbase_fini();
  return code;
}
