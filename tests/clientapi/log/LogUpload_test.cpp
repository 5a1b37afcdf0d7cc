// Uploads to the scripted log server: a file sent in pieces the way the
// terminal's uploader sends it arrives byte for byte, each piece framed as
// the record and its payload; and the uploads that send the record alone or
// nothing at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "LogClientTestSupport.h"

using namespace logtest;

namespace {

// Each upload test starts with a connected client that has logged in.
class LogClientUpload : public ConnectedClientTest {
 protected:
  void SetUp() override {
    ConnectedClientTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so without this check the
    // login would run on a client that never connected.
    if (HasFatalFailure()) return;
    LogIn();
  }

  // n counts all uploads since the test began, not just new ones, which is why the tests carry a
  // running total in seen.
  std::vector<LogServerMessage> Uploads(size_t n) {
    return m_server.WaitForMessagesWithId(LogServerPeer::kMsgUploadLog, n);
  }
};

// The seed fixes the sequence, so a failing case has the same bytes on the next run.
std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

// Copies the four bytes out, because an offset inside a string need not be aligned for an int32_t.
int32_t Int32At(const std::string& body, size_t at) {
  int32_t value;
  std::memcpy(&value, body.data() + at, sizeof value);
  return value;
}

struct FileCase {
  const char* name;
  size_t size;
  int32_t pieceSize;
};

TEST_F(LogClientUpload, FileSentInPiecesArrivesByteIdentical) {
  // The sizes cover a short last piece (3721 bytes: four of 850 and one of 321), an exact multiple
  // that must not add an empty piece, a single byte, and a piece of 65536 followed by one of 4464.
  const std::vector<FileCase> cases = {
      {"20240105_Kelvolog.zip", 850 * 4 + 321, 850},
      {"exact.zip", 850 * 3, 850},
      {"one_byte.zip", 1, 850},
      {"large_pieces.zip", 70000, 65536},
  };
  int requestId = 1000;
  size_t seen = 0;
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = RandomBytes(c.size, static_cast<uint32_t>(c.size));
    // As the terminal's uploader fills it: the name once, then each piece's
    // length, index and address.
    LogUploadField field{};
    std::strncpy(field.FileName, c.name, sizeof field.FileName - 1);
    std::vector<std::string> records;
    // Rounds up: (3721 + 849) / 850 gives 5, while (2550 + 849) / 850 gives 3.
    const int32_t pieces = static_cast<int32_t>((c.size + c.pieceSize - 1) / c.pieceSize);
    const int firstRequestId = requestId + 1;
    for (int32_t i = 0; i < pieces; ++i) {
      const char* payload = file.data() + static_cast<size_t>(i) * c.pieceSize;
      const bool last = i == pieces - 1;
      field.PayloadLength = last ? static_cast<int32_t>(c.size - static_cast<size_t>(i) * c.pieceSize) : c.pieceSize;
      field.PieceIndex = i;
      // The field has 32 bits, so a 64-bit address loses its upper half here. The payload pointer
      // passed to the call is the full one.
      field.PayloadAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(payload));
      // The same field is refilled for the next piece, so its bytes are copied now to be compared
      // with what the server received.
      records.emplace_back(reinterpret_cast<const char*>(&field), sizeof field);
      m_api->ReqUploadLog(&field, ++requestId, last, payload);
    }

    std::string arrived;
    ASSERT_TRUE(m_server.WaitForFile(c.name, arrived));
    // Comparing inside EXPECT_TRUE keeps a failure message to the two sizes instead of up to 70000
    // binary bytes.
    EXPECT_TRUE(arrived == file) << "arrived " << arrived.size() << " bytes of " << file.size();

    const std::vector<LogServerMessage> uploads = Uploads(seen + pieces);
    ASSERT_EQ(uploads.size(), seen + pieces);
    for (int32_t i = 0; i < pieces; ++i) {
      const LogServerMessage& message = uploads[seen + i];
      // Offset 100 of the record is the payload length and 104 the piece index. A last piece of
      // 321 bytes thus has a body length of 433.
      const int32_t length = Int32At(records[i], 100);
      EXPECT_EQ(message.header.version, 0xFE44u);
      EXPECT_EQ(message.header.bodyLength, 112u + length);
      EXPECT_EQ(message.body.size(), message.header.bodyLength);
      EXPECT_EQ(message.header.requestId, static_cast<uint32_t>(firstRequestId + i));
      EXPECT_EQ(message.header.isLast, i == pieces - 1 ? 1 : 0);
      // The record goes out as the caller filled it, address field included.
      EXPECT_TRUE(message.body.compare(0, 112, records[i]) == 0) << "piece " << i;
      EXPECT_EQ(Int32At(message.body, 104), i);
      EXPECT_EQ(message.body.substr(112), file.substr(static_cast<size_t>(i) * c.pieceSize, length));
    }
    seen += pieces;
  }
  EXPECT_EQ(m_server.RefusedUploads(), 0);
}

// withRecord and withPayload choose between a pointer and null for the call, independently of the
// length written into the record.
struct EdgeCase {
  const char* name;
  bool withRecord;
  int32_t payloadLength;
  bool withPayload;
  bool sent;  // the record alone when sent
};

TEST_F(LogClientUpload, UploadsWithoutPayloadSendTheRecordAloneOrNothing) {
  const std::vector<EdgeCase> cases = {
      {"payload length 0", true, 0, true, true},
      {"negative payload length", true, -5, true, true},
      {"no record", false, 4, true, false},
      {"no payload for a positive length", true, 4, false, false},
  };
  const char payload[4] = {'a', 'b', 'c', 'd'};
  size_t seen = 0;
  int requestId = 500;
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    LogUploadField field{};
    std::strcpy(field.FileName, "edge.zip");
    field.PayloadLength = c.payloadLength;
    field.PayloadAddress = 0xA1B2C3D4;
    // With a length of 0 or -5 the payload pointer is given but none of its bytes may go out. With
    // a length of 4 and no pointer the whole upload is left out.
    m_api->ReqUploadLog(c.withRecord ? &field : nullptr, ++requestId, true, c.withPayload ? payload : nullptr);
    // A marker after it shows whether anything went out before.
    LogUploadField marker{};
    std::strcpy(marker.FileName, "marker.zip");
    // The marker's own length is 0, so its null payload does not stop it from being sent.
    m_api->ReqUploadLog(&marker, ++requestId, true, nullptr);

    // Messages on one connection keep their order, so an upload that should not have gone out
    // would arrive before the marker and make the count one too high.
    const size_t expected = seen + (c.sent ? 2 : 1);
    const std::vector<LogServerMessage> uploads = Uploads(expected);
    ASSERT_EQ(uploads.size(), expected);
    EXPECT_EQ(uploads.back().header.requestId, static_cast<uint32_t>(requestId));
    if (c.sent) {
      // The marker is the last message, which puts the upload under test right before it.
      const LogServerMessage& message = uploads[expected - 2];
      EXPECT_EQ(message.header.requestId, static_cast<uint32_t>(requestId - 1));
      EXPECT_EQ(message.header.bodyLength, 112u);
      EXPECT_EQ(message.body, std::string(reinterpret_cast<const char*>(&field), sizeof field));
    }
    seen = expected;
  }
}

}  // namespace
