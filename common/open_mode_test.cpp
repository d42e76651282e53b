/*
 * Checks parseOpenMode against two tables: mode texts that must be read, each with the kind, flags
 * and sharing it must give, and texts that must be refused; each expectation prints its text so a
 * failing row can be found.
 */
#include "open_mode.h"

#include <gtest/gtest.h>

namespace {

TEST(OpenModeTest, ReadsTheCModeAndTheSharingPart) {
  struct Case {
    const char* text;
    char kind;
    bool update;
    bool createOnly;
    bool regularOnly;
    Sharing sharing;
  };
  const Case cases[] = {
      {"r", 'r', false, false, false, Sharing::kDenyNone},
      {"rb,dwr", 'r', false, false, false, Sharing::kDenyWrite},
      {"rbn,dwr", 'r', false, false, true, Sharing::kDenyWrite},
      {"r+b,drw", 'r', true, false, false, Sharing::kDenyReadWrite},
      {"wb,drd", 'w', false, false, false, Sharing::kDenyRead},
      {"wbx,drw", 'w', false, true, false, Sharing::kDenyReadWrite},
      {"a+,dno", 'a', true, false, false, Sharing::kDenyNone},
  };
  for (const Case& c : cases) {
    OpenMode mode;
    // ASSERT stops the test at a refused text, so the fields of a mode that was not read are never
    // compared.
    ASSERT_TRUE(parseOpenMode(c.text, mode)) << c.text;
    EXPECT_EQ(mode.kind, c.kind) << c.text;
    EXPECT_EQ(mode.update, c.update) << c.text;
    EXPECT_EQ(mode.createOnly, c.createOnly) << c.text;
    EXPECT_EQ(mode.regularOnly, c.regularOnly) << c.text;
    EXPECT_EQ(mode.sharing, c.sharing) << c.text;
  }
}

TEST(OpenModeTest, RefusesModesTheSuiteDoesNotKnow) {
  // Each text fails a different check: an empty access part, a first letter other than r, w or a,
  // an empty sharing part, a trailing comma, or an unknown sharing code.
  for (const char* text : {"", ",dwr", "x", "rb,", "rb,dxx", "rb,drw,", "q+"}) {
    OpenMode mode;
    EXPECT_FALSE(parseOpenMode(text, mode)) << text;
  }
}

}  // namespace
