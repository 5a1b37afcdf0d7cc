// updateserver [--host H] [--port P] [--endless TARGET]... --folder DIR
// Serves DIR/<broker id>/product.ini and selfupdate.ini for the two
// description requests and every other path from DIR, until interrupted.
// Each TARGET given with --endless (as the client sends it, lower case) is
// answered with a body that never ends.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ScriptedUpdateServer.h"

namespace {

// A signal handler may portably do little more than write an object of this type, so OnSignal only
// sets the flag and main does the shutdown.
volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// An empty file still counts as found: body becomes empty and the result is true. Only a path that
// cannot be opened gives false.
bool ReadFile(const std::string& path, std::string& body) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  body = all.str();
  return true;
}

// The file a target names under folder; empty when it names none.
std::string FileFor(const std::string& folder, std::string target) {
  while (!target.empty() && target.back() == ' ') target.pop_back();
  // A description request is recognised anywhere in the target, so a leading folder is dropped.
  // "/upd/default.aspx?brokenid=abc&&type=0" leaves "abc&&type=0", whose id "abc" and type "0"
  // give "abc/product.ini".
  const std::string marker = "/default.aspx?brokenid=";
  size_t at = target.find(marker);
  std::string relative;
  if (at != std::string::npos) {
    std::string rest = target.substr(at + marker.size());
    size_t amp = rest.find("&&type=");
    if (amp == std::string::npos) return {};
    std::string id = rest.substr(0, amp);
    std::string type = rest.substr(amp + 7);
    if (type != "0" && type != "1") return {};
    relative = id + (type == "0" ? "/product.ini" : "/selfupdate.ini");
  } else {
    // Without a "?", find gives npos and substr keeps the whole target.
    relative = target.substr(0, target.find('?'));
  }
  // Refuses ".." anywhere, even inside a file name, so that no name climbs out of folder. The
  // empty result makes the lookup in main return false, which is a 404.
  if (relative.find("..") != std::string::npos || relative.find('\\') != std::string::npos) return {};
  while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
  if (relative.empty()) return {};
  return folder + "/" + relative;
}

}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  int port = 0;
  std::string folder;
  std::vector<std::string> endless;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--host" && i + 1 < argc) {
      host = argv[++i];
    } else if (arg == "--port" && i + 1 < argc) {
      port = atoi(argv[++i]);
    } else if (arg == "--folder" && i + 1 < argc) {
      folder = argv[++i];
    } else if (arg == "--endless" && i + 1 < argc) {
      endless.push_back(argv[++i]);
    } else {
      fprintf(stderr, "usage: updateserver [--host H] [--port P] [--endless TARGET]... --folder DIR\n");
      return 2;
    }
  }
  // The range is checked before the cast to uint16_t below, which would turn 65536 into 0 and so
  // pick a free port.
  if (folder.empty() || port < 0 || port > 65535) {
    fprintf(stderr, "usage: updateserver [--host H] [--port P] [--endless TARGET]... --folder DIR\n");
    return 2;
  }
  updatepeer::ScriptedUpdateServer server;
  server.SetFolderLookup([folder](const std::string& target, std::string& body) {
    std::string path = FileFor(folder, target);
    return !path.empty() && ReadFile(path, body);
  });
  // Routes are consulted before the folder lookup, so an endless target wins over a file of the
  // same name.
  for (const std::string& target : endless) server.SetRoute(target, updatepeer::Route{{}, updatepeer::Fault::Endless});
  if (!server.Start(static_cast<uint16_t>(port), host.c_str())) {
    fprintf(stderr, "updateserver: cannot listen on %s:%d\n", host.c_str(), port);
    return 1;
  }
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
  printf("updateserver listening on %s:%u\n", host.c_str(), server.Port());
  // Standard output to a pipe is block buffered. Without the flush, a parent process waiting for
  // this line to learn the port would hang.
  fflush(stdout);
  while (!g_stop) pause();
  server.Stop();
  return 0;
}
