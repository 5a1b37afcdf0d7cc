// The frame header on the wire: field order, widths and byte order.
#include "KelvoPduHeader.h"

#include <gtest/gtest.h>

#include "WireBytes.h"

TEST(KelvoPduHeader, FieldsAreLittleEndianAtTheirOffsets) {
  KelvoPduHeader header{};
  header.version = KelvoPdu::VersionMonitorLogin;
  header.messageId = 0x00040009;
  header.bodyLength = 78;
  header.requestId = 0x11223344;
  header.tick = 0xA1B2C3D4;
  header.isLast = 1;

  const WireBytes wire = WireBytes::Of(header);
  // ASSERT stops the test on a wrong size, before the checks below read bytes by fixed offsets.
  ASSERT_EQ(wire.Size(), 24u);
  // The low byte goes first, so 0xFEAA is sent as AA, FE. Reading four bytes two lines below also
  // shows that bytes 2 and 3 are zero.
  EXPECT_EQ(wire.ByteAt(0), 0xAA);
  EXPECT_EQ(wire.ByteAt(1), 0xFE);
  EXPECT_EQ(wire.UInt32At(0), 0xFEAAu);
  EXPECT_EQ(wire.UInt32At(4), 0x00040009u);
  EXPECT_EQ(wire.UInt32At(8), 78u);
  EXPECT_EQ(wire.UInt32At(12), 0x11223344u);
  EXPECT_EQ(wire.UInt32At(16), 0xA1B2C3D4u);
  EXPECT_EQ(wire.ByteAt(20), 1);
  // isLast takes a single byte, and the three after it must go out as zero.
  for (size_t at = 21; at < 24; ++at) EXPECT_EQ(wire.ByteAt(at), 0) << at;
}

TEST(KelvoPduHeader, ServerHeaderReadsBack) {
  WireBytes wire(24);
  wire.Int32(0, 0xFEBB).Int32(4, static_cast<int32_t>(0x2004000D)).Int32(8, 856).Int32(12, 42).Char(20, 1);

  const auto header = wire.As<KelvoPduHeader>();
  EXPECT_EQ(header.version, KelvoPdu::VersionMonitor);
  EXPECT_EQ(header.messageId, 0x2004000Du);
  // Masking tests the answer flag alone, whatever the rest of the message id holds.
  EXPECT_EQ(header.messageId & KelvoPdu::AnswerBit, KelvoPdu::AnswerBit);
  EXPECT_EQ(header.bodyLength, 856u);
  EXPECT_EQ(header.requestId, 42u);
  EXPECT_EQ(header.isLast, 1);
}
