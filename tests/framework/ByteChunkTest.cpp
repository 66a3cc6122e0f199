/*
 * Checks the byte buffer that carries saved state: values are appended as raw bytes, and a read
 * names its own position and returns the next one.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/IByteChunk.h"

TEST(IByteChunk, PutAppendsLittleEndianBytes) {
  IByteChunk chunk;
  const int32_t width = 409;
  const float scale = 1.1f;
  const double one = 1.0;
  EXPECT_EQ(chunk.Put(&width), 4);
  EXPECT_EQ(chunk.Put(&scale), 8);
  EXPECT_EQ(chunk.Put(&one), 16);
  // 409 is 0x199, so its bytes run 99 01 00 00.
  const uint8_t expected[] = {0x99, 0x01, 0x00, 0x00, 0xCD, 0xCC, 0x8C, 0x3F,
                              0,    0,    0,    0,    0,    0,    0xF0, 0x3F};
  ASSERT_EQ(chunk.Size(), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(chunk.GetData()[i], expected[i]) << i;
}

TEST(IByteChunk, GetReadsAtPositionOrFailsWithZero) {
  IByteChunk chunk;
  const double value = 7.25;
  const int32_t tail = 42;
  chunk.Put(&value);
  chunk.Put(&tail);

  double d = -1.0;
  EXPECT_EQ(chunk.Get(&d, 0), 8);
  EXPECT_EQ(d, 7.25);
  int32_t i = -1;
  EXPECT_EQ(chunk.Get(&i, 8), 12);
  EXPECT_EQ(i, 42);

  // With 12 bytes stored, a double fits at positions 0 to 4, so 5 is the first that fails.
  struct Short {
    int pos;
  } shortReads[] = {{-1}, {5}, {12}, {1 << 30}};
  for (const Short& s : shortReads) {
    d = 3.0;
    EXPECT_EQ(chunk.Get(&d, s.pos), -1) << s.pos;
    EXPECT_EQ(d, 0.0) << s.pos;
  }
}
