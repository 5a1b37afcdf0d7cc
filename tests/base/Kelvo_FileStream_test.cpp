/*
 * Checks Kelvo_FileStream against real files in a temporary folder that is made before each test
 * and removed after it. The tests write through a stream and, where contents matter, read them
 * back after reopening, after a seek or through the plain descriptor, so both the return codes and
 * the stored bytes are pinned. They also fix who closes the descriptor: a stream that opened a
 * file closes it, while an attached one is handed back.
 */
#include "Kelvo_FileStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kelvo-filestream-XXXXXX";
    // mkdtemp writes the real name over the X's in this array, so root_ can be copied only after
    // it succeeds.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }
  std::string Path(const char* name) const { return root_ + "/" + name; }
  std::string root_;
};

TEST_F(FileStreamTest, OpenCreatesFoldersOnlyWhenCreating) {
  Kelvo_FileStream stream;
  EXPECT_LT(stream.Open(Path("missing.dat").c_str(), O_RDONLY), 0);
  EXPECT_EQ(stream.IsOpen(), 0);
  EXPECT_EQ(stream.GetHandle(), -1);
  // Neither kv_tmp nor sub exists yet, so this open succeeds only if O_CREAT makes the missing
  // parent folders too.
  EXPECT_GE(stream.Open(Path("kv_tmp/sub/ins_cache.dat").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 0);
  EXPECT_EQ(stream.IsOpen(), 1);
  EXPECT_EQ(stream.Write("abc", 3), 3);
  stream.Close();
  EXPECT_EQ(stream.IsOpen(), 0);
}

TEST_F(FileStreamTest, ReadAfterWriteThenEndThenNothingThere) {
  {
    Kelvo_FileStream out;
    ASSERT_GE(out.Open(Path("three.dat").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 0);
    EXPECT_EQ(out.Write("xyz", 3), 3);
  }  // destruction flushes and closes
  Kelvo_FileStream in;
  ASSERT_GE(in.Open(Path("three.dat").c_str(), O_RDONLY), 0);
  char c = 0;
  // A single-character read returns the byte plus one ('x' is 120, so 121), which leaves 0 free to
  // mean the end and negative values to mean failure.
  EXPECT_EQ(in.Read(c), 'x' + 1);
  EXPECT_EQ(in.Read(c), 'y' + 1);
  EXPECT_EQ(in.Read(c), 'z' + 1);
  EXPECT_EQ(in.Read(c), 0);   // end of the file
  EXPECT_EQ(in.Read(c), -1);  // the reader let go of the handle
  char rest[8] = {};
  EXPECT_LT(in.Read(rest, 8), 0);
  // Writes are refused on a read-only stream.
  EXPECT_EQ(in.Write('a'), -2);
  EXPECT_EQ(in.Write("abc", 3), -2);
  EXPECT_EQ(in.Write(7), -2);
  EXPECT_EQ(in.Write(), -1);
  EXPECT_EQ(in.Printf("%d", 1), -1);
  EXPECT_EQ(in.GetLastWriteChar(), 0);
  // Seeking back attaches the reader again.
  EXPECT_EQ(in.Seek(0, SEEK_SET), 0);
  EXPECT_EQ(in.Read(rest, 8), 3);  // reaching the end inside a read gives the bytes there were
  EXPECT_STREQ(rest, "xyz");
  EXPECT_LT(in.Read(rest, 8), 0);
}

TEST_F(FileStreamTest, ValuesInHostOrderAndLines) {
  Kelvo_FileStream stream;
  ASSERT_GE(stream.Open(Path("values.dat").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644), 0);
  EXPECT_EQ(stream.Write(1), 4);
  EXPECT_EQ(stream.Write(static_cast<short>(-2)), 2);
  // A long takes 4 bytes in the file whatever its size in memory, so the -3 read back below must
  // be sign-extended.
  EXPECT_EQ(stream.Write(-3L), 4);
  EXPECT_EQ(stream.Write(2.5), 8);
  EXPECT_EQ(stream.Write(static_cast<long double>(0.25)), 8);
  // The result is 1 although three dashes are written, as the first ReadLine below shows.
  EXPECT_EQ(stream.Write('-', 3), 1);
  EXPECT_EQ(stream.Write('-', 0), 0);
  EXPECT_EQ(stream.Printf("\n%s\n%s", "a", "b"), 4);
  EXPECT_EQ(stream.GetLastWriteChar(), 'b');
  EXPECT_GT(stream.Write(), 0);
  EXPECT_EQ(stream.Seek(0, SEEK_SET), 0);
  int i = 0;
  short s = 0;
  long l = 0;
  double d = 0;
  long double ld = 0;
  // Values must be read in the order and with the types they were written: 4 + 2 + 4 + 8 + 8 = 26
  // bytes come before the text.
  EXPECT_EQ(stream.Read(i), 4);
  EXPECT_EQ(stream.Read(s), 2);
  EXPECT_EQ(stream.Read(l), 4);
  EXPECT_EQ(stream.Read(d), 8);
  EXPECT_EQ(stream.Read(ld), 8);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(l, -3);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(ld, 0.25L);
  EXPECT_STREQ(stream.ReadLine(1, -1), "---");
  EXPECT_STREQ(stream.ReadLine(1, -1), "a");
  // The last line has no newline after it and is still returned; only the next call gives null.
  EXPECT_STREQ(stream.ReadLine(1, -1), "b");
  EXPECT_EQ(stream.ReadLine(1, -1), nullptr);
  EXPECT_EQ(stream.Read(i), -1);
  EXPECT_EQ(stream.Seek(-1, SEEK_SET), -1);
}

TEST_F(FileStreamTest, AttachAndDetachLeaveTheHandleToTheCaller) {
  int fd = open(Path("attached.dat").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  {
    Kelvo_FileStream writer;
    writer.Attach(fd, 1);
    EXPECT_EQ(writer.Write("kept", 4), 4);
    char c;
    EXPECT_EQ(writer.Read(c), -2);  // writer only
    writer.Detach();
    EXPECT_EQ(writer.IsOpen(), 0);
  }
  // lseek would fail with -1 had Detach or the destructor closed the descriptor.
  EXPECT_EQ(lseek(fd, 0, SEEK_SET), 0);  // still open after the stream went
  char text[8] = {};
  EXPECT_EQ(read(fd, text, sizeof text), 4);
  EXPECT_STREQ(text, "kept");
  close(fd);
}

}  // namespace
