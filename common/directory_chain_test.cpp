// The walk's chain of open directories on the real file system, with fewer
// directories held open than a walk normally keeps, so that a short tree
// already goes past them: levels closed on the way down are opened again on
// the way up, and one that was moved meanwhile ends the way up.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "directory_chain.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// A tree of nested directories "n", `levels` deep below its top; each
// directory holds a file "m<level>" that tells which one it is.
class DirectoryChainTest : public ::testing::Test {
 protected:
  static constexpr int kLevels = 6;

  void SetUp() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    top_ = fs::temp_directory_path() / ("brindle-chain-" + std::to_string(now));
    fs::path level = top_;
    for (int k = 0; k < kLevels; ++k) {
      fs::create_directories(level);
      std::ofstream(level / ("m" + std::to_string(k))).put('x');
      level /= "n";
    }
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(top_, ignored);
  }

  // The marker of the chain's current directory, read through its handle.
  static std::string marker(const DirectoryChain& chain) {
    DirectoryListing listing;
    FindEntry entry;
    if (listing.open(chain.current(), "m*", 0) != 0 || listing.next(entry) != 1) return "";
    return entry.name;
  }

  // The chain at the bottom of the tree.
  void walkDown(DirectoryChain& chain) {
    ASSERT_EQ(chain.start(top_.string().c_str()), 0);
    for (int k = 1; k < kLevels; ++k) ASSERT_EQ(chain.enter("n"), 0) << k;
  }

  fs::path top_;
};

TEST_F(DirectoryChainTest, ClosedLevelsAreOpenedAgainOnTheWayUp) {
  for (size_t held : {size_t{1}, size_t{2}, size_t{kLevels}}) {
    SCOPED_TRACE("held " + std::to_string(held));
    DirectoryChain chain(held);
    walkDown(chain);
    EXPECT_EQ(chain.depth(), size_t{kLevels});
    EXPECT_EQ(marker(chain), "m" + std::to_string(kLevels - 1));
    for (int k = kLevels - 2; k >= 0; --k) {
      ASSERT_EQ(chain.leave(), 0) << k;
      EXPECT_EQ(marker(chain), "m" + std::to_string(k));
      EXPECT_EQ(chain.depth(), static_cast<size_t>(k + 1));
    }
    EXPECT_EQ(chain.leave(), 0);
    EXPECT_EQ(chain.depth(), 0u);
    EXPECT_EQ(chain.leave(), -1);
    EXPECT_EQ(currentError(), kErrorPathNotFound);
  }
}

TEST_F(DirectoryChainTest, AFailedEnterLeavesTheChainWhereItWas) {
  DirectoryChain chain(1);
  ASSERT_EQ(chain.start(top_.string().c_str()), 0);
  ASSERT_EQ(chain.enter("n"), 0);
  for (const char* name : {"missing", "m1"}) {
    EXPECT_EQ(chain.enter(name), -1) << name;
    EXPECT_EQ(chain.depth(), 2u);
    EXPECT_EQ(marker(chain), "m1");
  }
  ASSERT_EQ(chain.leave(), 0);
  EXPECT_EQ(marker(chain), "m0");
}

TEST_F(DirectoryChainTest, AMovedLevelEndsTheWayUp) {
  DirectoryChain chain(2);
  walkDown(chain);
  // Level 2 leaves level 1 while the chain holds only levels 4 and 5 open.
  std::error_code moved;
  fs::rename(top_ / "n" / "n", top_ / "moved", moved);
  if (moved) GTEST_SKIP() << "the system keeps a directory with open entries in place: " << moved.message();
  // Every level the chain comes back to is the one it left; above level 2,
  // the directory moved, is now the top, not level 1, and the way up ends.
  int reached = kLevels - 1;
  while (chain.leave() == 0) {
    --reached;
    EXPECT_EQ(marker(chain), "m" + std::to_string(reached));
  }
  EXPECT_EQ(currentError(), kErrorPathNotFound);
  EXPECT_EQ(chain.depth(), 0u);
#if defined(_WIN32)
  // Wine finds a directory's parent by the path the directory was opened
  // under: the way up ends at the first level closed, as safe if sooner.
  EXPECT_GE(reached, 2);
#else
  EXPECT_EQ(reached, 2);
#endif
}

}  // namespace
