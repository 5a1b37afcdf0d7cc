// The log server's file assembly: stored names, piece order and gaps, and the
// files written into the store folder.
#include "LogUploadStore.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct NameCase {
  std::string sent;
  std::string stored;
};

TEST(LogUploadStore, StoredNameKeepsOnlyTheLastComponent) {
  const std::vector<NameCase> cases = {
      {"20240105.zip", "20240105.zip"},
      {"log_files/20240105.zip", "20240105.zip"},
      {"..\\..\\20240105.zip", "20240105.zip"},
      {"/etc/passwd", "passwd"},
      {"../", ""},
      {"..", ""},
      {".", ""},
      {"", ""},
  };
  for (const NameCase& c : cases) {
    char field[100] = {};
    c.sent.copy(field, sizeof field - 1);
    EXPECT_EQ(LogUploadStore::StoredName(field, sizeof field), c.stored) << c.sent;
  }
  // A field without its NUL ends at its size.
  const std::string full(100, 'a');
  EXPECT_EQ(LogUploadStore::StoredName(full.data(), full.size()), full);
}

TEST(LogUploadStore, PiecesCompleteInIndexOrder) {
  LogUploadStore store;
  EXPECT_FALSE(store.AddPiece("a.zip", 1, "BB", false));
  EXPECT_FALSE(store.AddPiece("a.zip", 2, "C", false));
  std::string bytes;
  EXPECT_FALSE(store.Completed("a.zip", bytes));
  // Piece 0 starts the file afresh: the earlier pieces are gone, so the last one leaves a gap.
  EXPECT_FALSE(store.AddPiece("a.zip", 0, "AA", false));
  EXPECT_FALSE(store.AddPiece("a.zip", 2, "C", true));
  EXPECT_FALSE(store.Completed("a.zip", bytes));

  EXPECT_FALSE(store.AddPiece("a.zip", 0, "AA", false));
  EXPECT_FALSE(store.AddPiece("a.zip", 1, "BB", false));
  EXPECT_TRUE(store.AddPiece("a.zip", 2, "C", true));
  ASSERT_TRUE(store.Completed("a.zip", bytes));
  EXPECT_EQ(bytes, "AABBC");
  // A late piece leaves the completed file as it is.
  EXPECT_FALSE(store.AddPiece("a.zip", 3, "D", true));
  ASSERT_TRUE(store.Completed("a.zip", bytes));
  EXPECT_EQ(bytes, "AABBC");
  EXPECT_EQ(store.CompletedNames(), std::vector<std::string>{"a.zip"});
  EXPECT_FALSE(store.AddPiece("", 0, "x", true));
  EXPECT_FALSE(store.AddPiece("b.zip", -1, "x", true));
}

TEST(LogUploadStore, CompletedFileIsWrittenIntoTheFolder) {
  char pattern[] = "/tmp/logserver_store_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  LogUploadStore store;
  store.SetFolder(folder);
  const std::string payload("\x00\x01\xFFzip", 6);
  EXPECT_FALSE(store.AddPiece("day.zip", 0, payload, false));
  EXPECT_FALSE(std::filesystem::exists(folder + "/day.zip"));
  EXPECT_TRUE(store.AddPiece("day.zip", 1, payload, true));
  EXPECT_EQ(store.LastWritten(), folder + "/day.zip");
  std::ifstream in(folder + "/day.zip", std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, payload + payload);
  EXPECT_FALSE(std::filesystem::exists(folder + "/day.zip.part"));
  std::filesystem::remove_all(folder);
}

}  // namespace
