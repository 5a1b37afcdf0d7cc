#pragma once
// Writes the risk server's address into the address row of config.dat, the
// fallback of the server list: a host and a port, as bound values.
class KelvoDB;

class ServerAddressWriter {
 public:
  enum Result { Written = 0, BadHost = 1, BadPort = 2, WriteFailed = 3 };

  // Longest host text the address column is declared for.
  static constexpr int MaxHostLength = 300;

  // Sets the first row of table address to host and port, or inserts the row
  // when the table is empty, in one transaction. The host is 1 to 300 bytes,
  // the port 1 to 65535; the table must exist.
  static int Write(KelvoDB* db, const char* host, int port);
};
