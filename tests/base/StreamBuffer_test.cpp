/*
 * Pins down the buffer classes by their return codes, capacities and exact bytes. StringBuffer is
 * checked purely in memory, while StreamReader, StreamWriter and DuplexStream run over real pipes
 * and socket pairs, with one thread doing both ends. That works because the amounts written fit in
 * the kernel's buffers, and because a test closes the writing end before it expects end of input.
 * The expected values tell apart end of input, a missing handle and a failed write, so a changed
 * code shows up here.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DuplexStream.h"
#include "StreamReader.h"
#include "StreamWriter.h"
#include "StringBuffer.h"

namespace {

// Both ends of a pipe, closed at the end of the test.
struct Pipe {
  // -1 marks an end as closed, so a test may close one early and the destructor will not close
  // that descriptor number a second time.
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    if (read >= 0) close(read);
    read = -1;
  }
  void CloseWrite() {
    if (write >= 0) close(write);
    write = -1;
  }
  // Non-blocking mode lets the loop stop when the pipe is empty although the write end is still
  // open; a blocking read would hang there. An empty result therefore shows that the writer is
  // still holding its bytes.
  std::string Drain() {
    fcntl(read, F_SETFL, O_NONBLOCK);
    std::string out;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(read, chunk, sizeof chunk)) > 0) out.append(chunk, static_cast<size_t>(n));
    return out;
  }
};

// Built from pointer and length, so NUL bytes inside the content take part in comparisons.
std::string Content(const StreamBuffer& buffer) {
  return std::string(buffer.Start(), static_cast<size_t>(buffer.Length()));
}

TEST(StringBuffer, GrowsOnceWhenThe257thByteArrives) {
  StringBuffer buffer;
  EXPECT_EQ(buffer.Capacity(), 256);
  // Records a capacity when it differs from the last one seen: bytes 1 to 256 give 256, bytes 257
  // to 300 give 512, hence two entries.
  std::vector<int32_t> capacities;
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(buffer.PutByte('a' + i % 26), 'a' + i % 26);
    if (capacities.empty() || capacities.back() != buffer.Capacity()) capacities.push_back(buffer.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<int32_t>{256, 512}));
  EXPECT_EQ(buffer.Length(), 300);
  EXPECT_EQ(std::strlen(buffer.Text()), 300u);
}

TEST(StringBuffer, LargeAppendsGrowInOneStepAndKeepNulBytes) {
  StringBuffer buffer;
  std::string data(10000, 'z');
  data[5000] = 0;
  EXPECT_EQ(buffer.WriteBytes(data.data(), static_cast<int32_t>(data.size())), 10000);
  EXPECT_EQ(Content(buffer), data);
  EXPECT_EQ(buffer.LastByte(), 'z');
  // A null source adds nothing even with a length of 5. A length of -1 measures the text up to its
  // NUL, so "abc" adds 3 and the total becomes 10003.
  EXPECT_EQ(buffer.WriteBytes(nullptr, 5), 0);
  EXPECT_EQ(buffer.WriteBytes("abc", -1), 3);
  EXPECT_EQ(buffer.Length(), 10003);
}

TEST(StringBuffer, TextTerminatesAndClearEmptiesWithTheQuoteMark) {
  StringBuffer buffer;
  buffer.WriteBytes(std::string(256, 'q').data(), 256);
  // Count is not the content length here: it is 0 with 256 bytes stored.
  EXPECT_EQ(buffer.Count(), 0);
  EXPECT_EQ(std::strlen(buffer.Text()), 256u);  // no free byte left: grows to place the NUL
  EXPECT_GT(buffer.Capacity(), 256);
  buffer.SetQuoteMark('"');
  buffer.Clear();
  EXPECT_EQ(buffer.Length(), 0);
  EXPECT_EQ(buffer.QuoteMark(), 0);
  EXPECT_STREQ(buffer.Text(), "");
}

TEST(StringBuffer, ReserveAndSkip) {
  StringBuffer buffer;
  EXPECT_EQ(buffer.Reserve(0), -1);
  EXPECT_EQ(buffer.Reserve(100), 256);
  EXPECT_GE(buffer.Reserve(1000), 1000);
  // Bytes copied to Position are not content until Skip takes them in. Skip(0) stops before the
  // NUL and takes 5, then Skip(6) takes the NUL and five letters, 11 in all.
  std::memcpy(buffer.Position(), "hello\0world", 11);
  EXPECT_EQ(buffer.Skip(0), 5);  // up to the first NUL in the free space
  EXPECT_EQ(Content(buffer), "hello");
  EXPECT_EQ(buffer.LastByte(), 'o');
  EXPECT_EQ(buffer.Skip(6), 6);  // the NUL and "world" become content
  EXPECT_EQ(buffer.Length(), 11);
  EXPECT_EQ(buffer.LastByte(), 'd');
}

TEST(StreamBuffer, ValuesFollowTheByteOrderFlag) {
  const uint32_t value = 0x01020304;
  StringBuffer network;
  EXPECT_EQ(network.WriteValue(&value, 4), 4);
  EXPECT_EQ(Content(network), std::string("\x01\x02\x03\x04", 4));
  StringBuffer host;
  // With the flag at 0 the value's memory bytes go out unchanged; the expected 04 03 02 01 holds
  // on a little-endian machine.
  host.SetNetworkOrder(0);
  EXPECT_EQ(host.WriteValue(&value, 4), 4);
  EXPECT_EQ(Content(host), std::string("\x04\x03\x02\x01", 4));
  const uint16_t shortValue = 0xA1B2;
  const uint64_t longValue = 0x0102030405060708ULL;
  network.WriteValue(&shortValue, 2);
  network.WriteValue(&longValue, 8);
  EXPECT_EQ(Content(network).substr(4), std::string("\xA1\xB2\x01\x02\x03\x04\x05\x06\x07\x08", 10));
  // A size of 3 is refused. The accepted values make 4 + 2 + 8 = 14 bytes, which the three reads
  // below use up exactly.
  EXPECT_EQ(network.WriteValue(&value, 3), -1);

  // Read back through a reader in both orders.
  Pipe pipe;
  ASSERT_EQ(write(pipe.write, network.Start(), static_cast<size_t>(network.Length())), network.Length());
  pipe.CloseWrite();
  StreamReader reader;
  reader.Attach(pipe.read);
  uint32_t v32 = 0;
  uint16_t v16 = 0;
  uint64_t v64 = 0;
  EXPECT_EQ(reader.Read32(&v32), 4);
  EXPECT_EQ(reader.Read16(&v16), 2);
  EXPECT_EQ(reader.Read64(&v64), 8);
  EXPECT_EQ(v32, value);
  EXPECT_EQ(v16, shortValue);
  EXPECT_EQ(v64, longValue);
  EXPECT_EQ(reader.Read32(&v32), -1);  // end of input
}

// The result is the byte plus one, which keeps 0 free for end of input and -1 for no data: byte 0
// gives 1 and 0xff gives 256. The plain byte comes back through the pointer.
TEST(StreamReader, ByteResultsAreShiftedByOne) {
  Pipe pipe;
  ASSERT_EQ(write(pipe.write, "\0\xff", 2), 2);
  pipe.CloseWrite();
  StreamReader reader;
  uint8_t byte = 7;
  EXPECT_EQ(reader.ReadByte(&byte), -1);  // no handle yet: no data ready
  reader.Attach(pipe.read);
  EXPECT_EQ(reader.ReadByte(&byte), 1);
  EXPECT_EQ(byte, 0);
  EXPECT_EQ(reader.ReadByte(&byte), 256);
  EXPECT_EQ(byte, 0xff);
  EXPECT_EQ(reader.ReadByte(&byte), 0);  // end of input detaches the reader
  EXPECT_EQ(reader.Handle(), -1);
}

TEST(StreamReader, ReadLineStripsOrKeepsLineEnds) {
  struct LineCase {
    const char* input;
    int strip;
    int32_t max;
    std::vector<const char*> lines;  // nullptr stands for a null result
  };
  // With stripping on, the limit does not count the line end: 3 admits "abc\n", while 1 yields
  // null for it. Blank lines come back as empty strings, distinct from null, and a last line
  // without a line feed is still delivered.
  const std::vector<LineCase> cases = {
      {"ab\r\n", 1, -1, {"ab", nullptr}},
      {"ab\r\n", 0, -1, {"ab\r\n", nullptr}},
      {"abc\n", 1, 1, {nullptr}},
      {"abc\nd\n", 1, 3, {"abc", "d", nullptr}},
      {"\n\nlast", 1, -1, {"", "", "last", nullptr}},
      {"", 1, -1, {nullptr}},
  };
  for (const LineCase& c : cases) {
    Pipe pipe;
    ASSERT_EQ(write(pipe.write, c.input, std::strlen(c.input)), static_cast<ssize_t>(std::strlen(c.input)));
    pipe.CloseWrite();
    StreamReader reader;
    reader.Attach(pipe.read);
    for (const char* expected : c.lines) {
      const char* line = reader.ReadLine(c.strip, c.max);
      if (expected == nullptr) {
        EXPECT_EQ(line, nullptr) << c.input;
      } else {
        ASSERT_NE(line, nullptr) << c.input;
        EXPECT_STREQ(line, expected) << c.input;
      }
    }
  }
}

TEST(StreamReader, GrowsOnlyWhenOneUnreadRunFillsTheBuffer) {
  Pipe pipe;
  std::string data(20000, 'r');
  StreamReader reader;
  reader.Attach(pipe.read);
  // Fill the buffer exactly, then ask for more without consuming.
  ASSERT_EQ(write(pipe.write, data.data(), 8192), 8192);
  EXPECT_EQ(reader.RawRead(), 8192);
  EXPECT_EQ(reader.Capacity(), 8192);
  // RawRead reports all unread bytes, not just the new ones: 8192 + 100 = 8292.
  ASSERT_EQ(write(pipe.write, data.data(), 100), 100);
  EXPECT_EQ(reader.RawRead(), 8292);
  EXPECT_GE(reader.Capacity(), 8192 + 512 + 8192);
  // ReadBytes hands over what there is, fewer at end of input.
  pipe.CloseWrite();
  std::vector<char> out(9000);
  EXPECT_EQ(reader.ReadBytes(out.data(), 9000), 8292);
  // End of input let the handle go: later reads find no handle.
  EXPECT_EQ(reader.Handle(), -1);
  EXPECT_EQ(reader.ReadBytes(out.data(), 10), -1);
}

TEST(StreamReader, SocketSourceWaitsForReadiness) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  StreamReader reader;
  reader.SetKind(StreamReader::SourceSocket, 1);
  reader.SetReadyTimeout(10);
  reader.Attach(fds[0]);
  uint8_t byte = 0;
  EXPECT_EQ(reader.ReadByte(&byte), -1);  // nothing ready within the time-out
  ASSERT_EQ(send(fds[1], "xy", 2, 0), 2);
  EXPECT_EQ(reader.ReadByte(&byte), 'x' + 1);
  EXPECT_EQ(reader.BufferedCount(), 1);
  // The peer closes while 'y' is still buffered. Skip(0) discards that one byte, so the next read
  // reaches the socket and sees the close.
  close(fds[1]);
  EXPECT_EQ(reader.Skip(0), 1);
  EXPECT_EQ(reader.ReadByte(&byte), 0);  // peer closed
  close(fds[0]);
}

TEST(StreamWriter, LineFeedThroughTheBytePathIsPushedAtOnce) {
  // Declared before the writer, so it is destroyed after it and the descriptor outlives the
  // writer.
  Pipe pipe;
  StreamWriter writer;
  writer.Attach(pipe.write);
  EXPECT_EQ(writer.WriteBytes("bulk\nno flush", -1), 13);
  EXPECT_EQ(pipe.Drain(), "");
  EXPECT_EQ(writer.WriteByte('\n'), 1);
  EXPECT_EQ(pipe.Drain(), "bulk\nno flush\n");
  EXPECT_EQ(writer.LastByte(), '\n');
  EXPECT_EQ(writer.WriteBytes("tail", -1), 4);
  EXPECT_GT(writer.Flush(), 0);
  EXPECT_EQ(pipe.Drain(), "tail");
}

// The attribute has the compiler check the arguments against the format; GCC accepts it on a
// declaration, not on a definition. The wrapper exists because Printf takes a va_list.
int WriterPrintf(StreamWriter& writer, const char* format, ...) __attribute__((format(printf, 2, 3)));
int WriterPrintf(StreamWriter& writer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = writer.Printf(format, args);
  va_end(args);
  return n;
}

TEST(StreamWriter, PrintfFlushesEachLineAndLargeOutputIsWrittenOut) {
  Pipe pipe;
  StreamWriter writer;
  EXPECT_EQ(WriterPrintf(writer, "detached %d\n", 1), -1);
  writer.Attach(pipe.write);
  EXPECT_EQ(WriterPrintf(writer, "[%s] %d\n", "App", 7), 8);
  EXPECT_EQ(pipe.Drain(), "[App] 7\n");
  std::string big(20000, 'w');
  EXPECT_EQ(writer.WriteBytes(big.data(), static_cast<int32_t>(big.size())), 20000);
  // No Flush comes first: Detach itself has to push what is still pending before it lets the
  // handle go.
  writer.Detach();
  EXPECT_EQ(pipe.Drain(), big);
  EXPECT_EQ(writer.Handle(), -1);
}

TEST(StreamWriter, FailuresDropPendingOutput) {
  StreamWriter detached;
  detached.WriteBytes("abc", 3);
  EXPECT_EQ(detached.Flush(), -1);
  EXPECT_EQ(detached.Length(), 0);

  StreamWriter none;
  none.SetKind(StreamWriter::SinkNone, 1);
  // The handle is a valid number, yet this kind of sink makes Flush fail with -3, unlike the -1
  // for a missing handle. Either way the pending bytes are dropped, not kept for a retry.
  none.Attach(1);
  none.WriteBytes("abc", 3);
  EXPECT_EQ(none.Flush(), -3);
  EXPECT_EQ(none.Length(), 0);

  // A peer that has gone away: an error, never a SIGPIPE.
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  close(fds[1]);
  StreamWriter socketWriter;
  socketWriter.SetKind(StreamWriter::SinkSocket, 1);
  socketWriter.Attach(fds[0]);
  socketWriter.WriteBytes("lost", 4);
  EXPECT_EQ(socketWriter.Flush(), -3);
  EXPECT_EQ(socketWriter.Length(), 0);
  close(fds[0]);
}

TEST(DuplexStream, ReadsAndWritesOneConnection) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  DuplexStream near;
  DuplexStream far;
  near.SetKind(StreamReader::SourceSocket, 1);
  far.SetKind(StreamReader::SourceSocket, 1);
  // One socket serves both directions, so the same descriptor is passed twice.
  near.Attach(fds[0], fds[0]);
  far.Attach(fds[1], fds[1]);
  const uint32_t length = 5;
  // A four-byte length goes ahead of the text. Both ends keep the default byte order, so the 5
  // reads back as 5.
  near.Writer().Write32(&length);
  near.Writer().WriteBytes("hello", 5);
  near.Writer().Flush();
  uint32_t got = 0;
  EXPECT_EQ(far.Reader().Read32(&got), 4);
  EXPECT_EQ(got, 5u);
  // Zero-filled with one byte to spare, so the five received bytes end in a NUL for the
  // comparison.
  char text[6] = {};
  EXPECT_EQ(far.Reader().ReadBytes(text, 5), 5);
  EXPECT_STREQ(text, "hello");
  // Detach clears both the read and the write handle; the test closes the descriptors itself
  // afterwards.
  near.Detach();
  EXPECT_EQ(near.ReadHandle(), -1);
  EXPECT_EQ(near.Writer().Handle(), -1);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
