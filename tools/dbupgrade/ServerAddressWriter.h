#pragma once
// Writes a server's address into config.dat, as bound values: the risk
// server's into the address row (the fallback of the trading-server list), a
// quote front's into the mdinfo row (the fallback market-data group) and the
// Stockaddress row (the stock-index server).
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
  // The same rules for the first rows of mdinfo (protocol "tcp", broker id
  // "1002", host, port) and Stockaddress (protocol "tcp", host, port), both in
  // one transaction; both tables must exist.
  static int WriteMarket(KelvoDB* db, const char* host, int port);
};
