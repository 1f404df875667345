// Whole reads and writes go on across the short transfers of a pipe, and stop at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "file/fd_io.h"

namespace quarlo::test {
namespace {

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return v;
}

// More than a pipe holds, so the writer blocks and the reader sees it in pieces.
TEST(FdIo, AWholeWriteAndAWholeReadMeetThroughAPipe) {
  const std::vector<uint8_t> sent = Pattern(1 << 20);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  bool wrote = false;
  std::thread writer([&] {
    wrote = WriteAll(ends[1], sent.data(), sent.size());
    close(ends[1]);
  });
  std::vector<uint8_t> got(sent.size() + 10);
  // Asking for more than was sent ends with what came before the pipe closed.
  EXPECT_EQ(ReadAll(ends[0], got.data(), got.size()), sent.size());
  writer.join();
  close(ends[0]);
  EXPECT_TRUE(wrote);
  got.resize(sent.size());
  EXPECT_EQ(got, sent);
}

TEST(FdIo, AReadAtAPositionStopsAtTheEndAndLeavesThePositionAlone) {
  const std::vector<uint8_t> bytes = Pattern(1000);
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const int fd = fileno(f);
  ASSERT_TRUE(WriteAll(fd, bytes.data(), bytes.size()));
  ASSERT_EQ(lseek(fd, 5, SEEK_SET), 5);
  uint8_t part[300];
  EXPECT_EQ(ReadAllAt(fd, part, sizeof part, 800), 200u);
  EXPECT_TRUE(std::equal(part, part + 200, bytes.begin() + 800));
  EXPECT_EQ(ReadAllAt(fd, part, sizeof part, 1000), 0u);
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 5);
  std::fclose(f);
}

}  // namespace
}  // namespace quarlo::test
