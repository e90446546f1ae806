#include "striptag/pipeline/write_behind.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string contents(std::FILE* f) {
  std::rewind(f);
  std::string s;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

// The caller's two areas in turn, as the conversion uses them: each block
// is filled only after the write of the block before it was handed over.
TEST(WriteBehind, BlocksArriveInOrderFromTwoAreasInTurn) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  WriteBehind writer;
  std::string expected;
  std::vector<unsigned char> area[2] = {std::vector<unsigned char>(5000),
                                        std::vector<unsigned char>(5000)};
  writer.start(f);
  for (int b = 0; b < 200; ++b) {
    std::vector<unsigned char>& a = area[b % 2];
    const std::size_t n = static_cast<std::size_t>(b * 37 % 5000);  // empty blocks too
    for (std::size_t k = 0; k < n; ++k) a[k] = static_cast<unsigned char>('a' + (b + k) % 26);
    expected.append(reinterpret_cast<const char*>(a.data()), n);
    ASSERT_TRUE(writer.put(a.data(), n)) << "block " << b;
  }
  EXPECT_TRUE(writer.finish());
  EXPECT_EQ(contents(f), expected);
  std::fclose(f);
}

// A stream opened for reading refuses every write: the failure of a block
// shows at the next hand-over, or at the finish when it was the last.
TEST(WriteBehind, FailedWriteShowsAtTheNextPutOrTheFinish) {
  const std::string path = ::testing::TempDir() + "write_behind_ro";
  std::FILE* make = std::fopen(path.c_str(), "wb");
  ASSERT_NE(make, nullptr);
  std::fclose(make);
  const unsigned char block[3] = {'a', 'b', 'c'};
  WriteBehind writer;
  for (int blocks : {1, 2}) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    writer.start(f);
    ASSERT_TRUE(writer.put(block, 3)) << "the first block is only handed over";
    if (blocks == 2) {
      EXPECT_FALSE(writer.put(block, 3));
      EXPECT_FALSE(writer.put(block, 3)) << "nothing more is written";
    }
    EXPECT_FALSE(writer.finish());
    std::fclose(f);
  }
  // A new file starts clean.
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  writer.start(f);
  EXPECT_TRUE(writer.put(block, 3));
  EXPECT_TRUE(writer.finish());
  EXPECT_EQ(contents(f), "abc");
  std::fclose(f);
  std::remove(path.c_str());
}

// A file reused in place is emptied on the writer's thread before the
// first block is written, also when no block comes; a file that cannot be
// emptied shows at the finish like a failed write.
TEST(WriteBehind, FileStillHoldingOldBytesIsEmptiedFirst) {
  const unsigned char block[3] = {'a', 'b', 'c'};
  const std::string old = "old bytes, longer than the new ones";
  WriteBehind writer;
  for (int blocks : {0, 1, 2}) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(old.data(), 1, old.size(), f), old.size());
    ASSERT_EQ(std::fflush(f), 0);
    std::rewind(f);
    writer.start(f, true);
    for (int b = 0; b < blocks; ++b) ASSERT_TRUE(writer.put(block, 3));
    EXPECT_TRUE(writer.finish()) << blocks;
    EXPECT_EQ(contents(f), blocks == 0 ? "" : blocks == 1 ? "abc" : "abcabc")
        << blocks;
    std::fclose(f);
  }
  const std::string path = ::testing::TempDir() + "write_behind_keep";
  std::FILE* make = std::fopen(path.c_str(), "wb");
  ASSERT_NE(make, nullptr);
  ASSERT_EQ(std::fwrite(old.data(), 1, old.size(), make), old.size());
  std::fclose(make);
  std::FILE* f = std::fopen(path.c_str(), "rb");  // cannot be emptied
  ASSERT_NE(f, nullptr);
  writer.start(f, true);
  EXPECT_FALSE(writer.finish());
  std::fclose(f);
  std::remove(path.c_str());
}

}  // namespace
