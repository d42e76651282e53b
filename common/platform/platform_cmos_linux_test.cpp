/*
 * Checks that portOpenFailure turns an open error of /dev/port, whether the process runs as root,
 * and the text of the kernel's lockdown file into the kPortsUnusable reason the user reads; each
 * row of cases is one such input triple with the exact reason expected.
 */
#include "platform/platform_cmos.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/platform_internal_linux.h"

namespace {

// Each reason names what the user can act on, in the words of this host.
TEST(PortOpenFailure, NamesWhatTheUserCanActOn) {
  // The bracketed word is the active lockdown mode; "[none]" counts as unlocked, as does an empty
  // file text (the "" rows), so those rows fall through to the root and EPERM checks.
  const char* const unlocked = "[none] integrity confidentiality\n";
  const char* const locked = "none [integrity] confidentiality\n";
  const std::string needRoot = "/dev/port is open to root only";
  const std::string needRawIo =
      "/dev/port needs the CAP_SYS_RAWIO capability, which this process lacks (containers often drop it)";
  const std::string missing =
      "this system offers no /dev/port (the kernel was built without it, or a container hides it)";
  const auto lockedDown = [](const std::string& mode) {
    return "the kernel's lockdown (" + mode +
           ", as under Secure Boot) forbids port access; see /sys/kernel/security/lockdown";
  };
  // Traced: EACCES as root with "[none]" passes the lockdown test and the root test and, being no
  // EPERM, ends in portFailure's plain strerror text; a lockdown mode other than none wins even
  // without root, as the confidentiality row shows.
  const struct {
    int error;
    bool root;
    const char* lockdownFile;
    std::string reason;
  } cases[] = {
      {EACCES, false, unlocked, needRoot},
      {EACCES, false, "", needRoot},
      {EPERM, true, unlocked, needRawIo},
      {EPERM, true, "", needRawIo},
      {EPERM, true, locked, lockedDown("integrity")},
      {EACCES, false, "none integrity [confidentiality]\n", lockedDown("confidentiality")},
      {ENOENT, true, unlocked, missing},
      {ENXIO, true, "", missing},
      {EACCES, true, unlocked, "/dev/port: Permission denied"},  // a /dev mounted nodev
      {EIO, true, "", "/dev/port: Input/output error"},
  };
  for (const auto& c : cases) {
    const CmosReadError failure = portOpenFailure(c.error, c.root, c.lockdownFile);
    EXPECT_EQ(failure.failure, CmosFailure::kPortsUnusable);
    // The streamed error, root flag and file text name the failing row, since all rows share one
    // test name.
    EXPECT_EQ(failure.portsReason, c.reason) << c.error << " " << c.root << " " << c.lockdownFile;
  }
}

}  // namespace
