/*
 * Checks that whole-file reads respect both a format's size limit and a shared memory budget. Each
 * test gets its own temporary folder, a game folder opened on it and a budget of 1 MiB, and reads
 * through a lease on that budget. The tests then compare the result code, the output bytes and the
 * bytes charged, including after failed reads.
 */
#include "common/budgeted_read.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness/sparse_file.h"
#include "harness/temp_dir.h"
#include "platform/files/files.h"

namespace {

void Write(const std::filesystem::path& p, const std::string& content) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

class BudgetedRead : public ::testing::Test {
 protected:
  // Declared first because folder is built from its path, and members are initialised in
  // declaration order.
  TempDir dir;
  platform::GameFolder folder{dir.path()};
  MemoryBudget budget{uint64_t(1) << 20};
};

TEST_F(BudgetedRead, SizesAreCheckedAgainstTheFormatAndTheBudgetBeforeAllocating) {
  struct Case {
    const char* name;
    uint64_t size;
    uint64_t largest;
    ReadResult result;
  } cases[] = {
      {"WithinBoth", 4096, kAnyFileSize, ReadResult::Ok},
      {"AtTheFormatsLargest", 4096, 4096, ReadResult::Ok},
      {"OneBeyondTheFormat", 4097, 4096, ReadResult::TooLarge},
      {"TheWholeBudget", uint64_t(1) << 20, kAnyFileSize, ReadResult::Ok},
      {"OneBeyondTheBudget", (uint64_t(1) << 20) + 1, kAnyFileSize, ReadResult::OverBudget},
      {"SparseBeyondTheFormat", kSparseGigabytes64, uint64_t(1) << 30, ReadResult::TooLarge},
      {"SparseWithinTheFormat", kSparseGigabytes64, kAnyFileSize, ReadResult::OverBudget},
  };
  // The sparse file is beyond the 1 GiB limit and the 1 MiB budget alike, yet must report
  // TooLarge: the format's limit is judged before the budget.
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteSparseFile(dir.path() / "f.bin", c.size, Bytes("head"))) << c.name;
    BudgetLease lease(budget);
    ASSERT_TRUE(lease.Take(0));
    // Old content shows that a good read replaces the output and a failed one empties it.
    std::vector<uint8_t> out = Bytes("old");
    // The file on disk is f.bin, so this also covers finding a name written in another case.
    EXPECT_EQ(ReadWithinBudget(folder, "F.BIN", c.largest, lease, out), c.result) << c.name;
    if (c.result == ReadResult::Ok) {
      ASSERT_EQ(out.size(), c.size) << c.name;
      EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "head") << c.name;
      EXPECT_EQ(lease.Bytes(), c.size) << c.name;
    } else {
      EXPECT_TRUE(out.empty()) << c.name;
      EXPECT_EQ(lease.Bytes(), 0u) << c.name;
    }
    lease.Release();
    EXPECT_EQ(budget.Held(), 0u) << c.name;
  }
}

TEST_F(BudgetedRead, AFailedReadKeepsWhatTheLeaseHeldBefore) {
  ASSERT_TRUE(WriteSparseFile(dir.path() / "big.bin", kSparseGigabytes64));
  Write(dir.path() / "small.bin", "12345");
  BudgetLease lease(budget);
  ASSERT_TRUE(lease.Take(1000));
  std::vector<uint8_t> out;
  // With no format limit only the budget can refuse this file; the next read, with a limit of 10,
  // refuses the same file as TooLarge.
  EXPECT_EQ(ReadWithinBudget(folder, "big.bin", kAnyFileSize, lease, out), ReadResult::OverBudget);
  EXPECT_EQ(ReadWithinBudget(folder, "big.bin", 10, lease, out), ReadResult::TooLarge);
  EXPECT_EQ(ReadWithinBudget(folder, "none.bin", 10, lease, out), ReadResult::Missing);
  EXPECT_EQ(lease.Bytes(), 1000u);
  EXPECT_EQ(ReadWithinBudget(folder, "small.bin", 10, lease, out), ReadResult::Ok);
  // The five bytes of small.bin are added to the 1000 already held: 1005 in the lease and in the
  // budget.
  EXPECT_EQ(lease.Bytes(), 1005u);
  EXPECT_EQ(budget.Held(), 1005u);
}

TEST_F(BudgetedRead, TheOpenFileIsReadWhateverItsNameLeadsToMeanwhile) {
  Write(dir.path() / "pic.bmp", "the picture opened");
  // On POSIX an open descriptor still reaches the file's data after its name is removed, so the
  // read below must return the first text.
  std::optional<platform::GameFile> file = folder.Open("pic.bmp");
  ASSERT_TRUE(file);
  // The name now leads elsewhere, through a folder swapped for a link.
  std::filesystem::remove(dir.path() / "pic.bmp");
  Write(dir.path() / "other.bmp", "another file");
  // A relative target is resolved from the link's own folder, so pic.bmp now leads to other.bmp.
  std::filesystem::create_symlink("other.bmp", dir.path() / "pic.bmp");
  BudgetLease lease(budget);
  std::vector<uint8_t> out;
  ASSERT_EQ(ReadWithinBudget(*file, kAnyFileSize, lease, out), ReadResult::Ok);
  EXPECT_EQ(std::string(out.begin(), out.end()), "the picture opened");
}

TEST_F(BudgetedRead, LeavesTheFilesPositionForTheNextReader) {
  Write(dir.path() / "s.ogg", "OggS and the rest");
  std::optional<platform::GameFile> file = folder.Open("s.ogg");
  ASSERT_TRUE(file);
  BudgetLease lease(budget);
  std::vector<uint8_t> out;
  ASSERT_EQ(ReadWithinBudget(*file, kAnyFileSize, lease, out), ReadResult::Ok);
  char head[4];
  // Reads from the descriptor's current position; getting the first four bytes proves that the
  // whole-file read left it at 0.
  ASSERT_EQ(read(file->Fd(), head, 4), 4);
  EXPECT_EQ(std::string(head, 4), "OggS");
}

// A blocking open of a pipe for reading waits until a writer appears. None ever does here, so a
// read that waited would hang the test instead of returning Missing.
TEST_F(BudgetedRead, APipeNamedAsAFileIsRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo((dir.path() / "pipe.png").c_str(), 0644), 0);
  BudgetLease lease(budget);
  std::vector<uint8_t> out;
  EXPECT_EQ(ReadWithinBudget(folder, "pipe.png", kAnyFileSize, lease, out), ReadResult::Missing);
  // Nor through a descriptor of it, opened without waiting for a writer.
  int fd = open((dir.path() / "pipe.png").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  platform::GameFile pipe(fd);
  EXPECT_EQ(ReadWithinBudget(pipe, kAnyFileSize, lease, out), ReadResult::Missing);
  EXPECT_EQ(lease.Bytes(), 0u);
}

}  // namespace
