// The cmos program end to end: its command line, its exit statuses and its
// reports over saved images named by BRINDLE_CMOS_IMAGE.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/program_runner.h"
#include "testing/pty_driver.h"

namespace {

// The fixed head of the help screen; each help test appends the switch lines, whose switch
// character and '+' or '-' marks depend on the arguments given.
const char kHelpScreen[] =
    "CMOS    V1.20 View the contents of the CMOS on an AT.\n"
    "Copyright (c) 1993 The Brindle Tool Suite authors.\n"
    "\n"
    "CMOS [-Help] [-All] [-dsex]\n"
    "\n"
    "Where the options are ('+' means currently enabled) :\n";

// Every report ends with a blank line, and a run's output is the chosen reports joined in this
// fixed order: date and time, status, equipment, dump.
const char kDateTimeReport[] =
    "Date and Time Information:\n"
    "DateTime: 06/21/93 22:30:01     DST: On\n"
    "   Alarm: 06/21/93 06:45:00\n"
    "\n";
const char kStatusReport[] =
    "Diagnostics' Status: ([*] bad    [ ] OK)\n"
    "          Time [ ] Hard Drv [*] Memory [ ] Config [ ] Chksum [*] Power [ ]\n"
    "\n";
const char kEquipmentReport[] =
    "Equipment Information:\n"
    "Display : 80 column CGA\n"
    " Coproc : Not Installed\n"
    "Floppies: 2\n"
    "Drive 00: 1.4M 3.5-inch\n"
    "Drive 01: 360K 5.25-inch\n"
    "Hard Drv: \n"
    "          \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xBF\n"
    "          \xB3" "Drive \xB3 Cylinder \xB3 Heads/\xB3 Pre- \xB3 Land \xB3 Sectors \xB3 Size \xB3\n"
    "          \xB3 Type \xB3 (Tracks) \xB3 Sides \xB3 Comp \xB3 Zone \xB3 Per Trk \xB3 (MB) \xB3\n"
    "          \xB3\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xB3\n"
    "Drive 80: \xB3   2  \xB3    615   \xB3    4  \xB3  300 \xB3  615 \xB3   17    \xB3 20.4 \xB3\n"
    "Drive 81: \xB3" "Unknwn\xB3    ???   \xB3   ??  \xB3  ??? \xB3  ??? \xB3   ??    \xB3 ???? \xB3\n"
    "          \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xD9\n"
    "\n";
// Lists the bytes of sampleImage in address order, 16 to a line, each followed by a blank;
// addresses the sample leaves unset show as 00.
const char kDumpReport[] =
    "Hex Dump of CMOS RAM:\n"
    "01 00 30 45 22 06 02 21 06 93 26 23 50 80 48 00 \n"
    "41 00 2f 00 61 80 02 00 00 00 18 00 00 00 00 00 \n"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n"
    "00 00 19 00 00 00 00 00 00 00 00 00 00 00 00 00 \n";

// 21 June 1993 22:30:01 in 24-hour mode with DST and the alarm at 06:45:00;
// hard-drive and checksum failures; two diskettes; fixed disks 2 and 24.
std::string sampleImage() {
  // The image is exactly 64 bytes, the amount the program needs (the short-image case below fails
  // at 40). Only the listed addresses are set; all others stay zero.
  std::string image(64, '\0');
  const std::pair<int, int> bytes[] = {
      {0x00, 0x01}, {0x02, 0x30}, {0x03, 0x45}, {0x04, 0x22}, {0x05, 0x06}, {0x06, 0x02}, {0x07, 0x21},
      {0x08, 0x06}, {0x09, 0x93}, {0x0A, 0x26}, {0x0B, 0x23}, {0x0C, 0x50}, {0x0D, 0x80}, {0x0E, 0x48},
      {0x10, 0x41}, {0x12, 0x2F}, {0x14, 0x61}, {0x15, 0x80}, {0x16, 0x02}, {0x1A, 24},   {0x32, 0x19},
  };
  // char(value) is needed because values above 0x7F, such as 0x93, do not fit a signed char
  // without conversion.
  for (const auto& [address, value] : bytes) image[address] = char(value);
  return image;
}

// Each test gets its own TempDir. imagePath_ relies on dir_ being declared first, because members
// are initialised in declaration order; swapping the two would write into an unbuilt directory.
class CmosProgram : public ::testing::Test {
 protected:
  // Runs cmos over the sample image in the "C" locale.
  ProgramResult run(const std::vector<std::string>& args) { return runWithImage(args, imagePath_); }

  // The expected texts assume the "C" locale: month-first dates and the frame left as raw code
  // page 437 bytes.
  ProgramResult runWithImage(const std::vector<std::string>& args, const std::string& image) {
    RunOptions options;
    options.environment = {{"BRINDLE_CMOS_IMAGE", image}, {"LC_ALL", "C"}};
    return runProgram("cmos", args, options);
  }

  TempDir dir_;
  std::string imagePath_ = dir_.write("cmos.bin", sampleImage());
};

// With no arguments, date and time, status and equipment are on and the dump is off.
TEST_F(CmosProgram, ByDefaultShowsTheClockStatusAndEquipment) {
  const ProgramResult result = run({});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, std::string(kDateTimeReport) + kStatusReport + kEquipmentReport);
  EXPECT_EQ(result.err, "");
}

// The table shows the rules. A bare letter flips its report, so "-d" twice turns it back on. '+'
// sets and '-' clears. "a" or "all", in any case, turns everything on. Operands and anything after
// "--" are ignored, and the reports keep their order whatever the order of the switches.
TEST_F(CmosProgram, OptionsChooseTheReportsWhichKeepTheirOrder) {
  const std::string d = kDateTimeReport, s = kStatusReport, e = kEquipmentReport, x = kDumpReport;
  const struct {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{"-x"}, d + s + e + x},
      {{"-d"}, s + e},
      {{"-x", "-d"}, s + e + x},
      {{"-a"}, d + s + e + x},
      {{"-ALL"}, d + s + e + x},
      {{"/all"}, d + s + e + x},
      {{"-dse", "-A"}, d + s + e + x},
      {{"/d/x"}, s + e + x},
      {{"-d-x+"}, s + e + x},
      {{"-s+e-"}, d + s},
      {{"-DX"}, s + e + x},
      {{"-d", "-d"}, d + s + e},
      {{"-e", "anything", "else"}, d + s},
      {{"--", "-x"}, d + s + e},
      {{"-xd", "/s"}, s + e + x},  // "/s" is an operand: "-" is the switch character
  };
  // PrintToString names the failing case's arguments, since every case shares the same assertions.
  for (const auto& c : cases) {
    const ProgramResult result = run(c.args);
    EXPECT_EQ(result.status, 0) << testing::PrintToString(c.args);
    EXPECT_EQ(result.out, c.expected) << testing::PrintToString(c.args);
  }
}

// An unknown letter is reported together with the whole argument it came from. "a" is accepted
// only as a whole argument, '?' only alone, and '/' inside a '-' argument is unknown. The usage
// line always follows the message on stderr.
TEST_F(CmosProgram, EveryOptionErrorEndsWithStatusOneBeforeTheImageIsRead) {
  const std::string usage = "CMOS [-Help] [-All] [-dsex]\n";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-t"}, "Unrecognised option 't' in \"-t\".\n"},
      {{"-ad"}, "Unrecognised option 'a' in \"-ad\".\n"},
      {{"/x", "/allx"}, "Unrecognised option 'a' in \"/allx\".\n"},
      {{"-d?"}, "Option '?' must be on its own.\n"},
      {{"-??"}, "Option '?' must be on its own.\n"},
      {{"-s!"}, "Option '!' is not supported.\n"},
      {{"-help/s"}, "Unrecognised option 'h' in \"-help/s\".\n"},
      {{"-s/v"}, "Unrecognised option '/' in \"-s/v\".\n"},
      {{"-d+x", "-q"}, "Unrecognised option 'q' in \"-q\".\n"},
  };
  for (const auto& c : cases) {
    // The image is missing: an option error must stop the program before it
    // would fail to read it.
    const ProgramResult result = runWithImage(c.args, dir_.file("missing.bin"));
    EXPECT_EQ(result.status, 1) << testing::PrintToString(c.args);
    EXPECT_EQ(result.out, "") << testing::PrintToString(c.args);
    EXPECT_EQ(result.err, c.message + usage) << testing::PrintToString(c.args);
  }
}

// Help is printed on stdout with status 0 and never reads the image. Each mark shows the state
// reached by the switches that came before '?' ("/d/?" shows d-), and the lines use the switch
// character the user typed.
TEST_F(CmosProgram, HelpScreenShowsTheSwitchesInForce) {
  const struct {
    std::vector<std::string> args;
    std::string entries;
  } cases[] = {
      {{"-?"},
       " -d+ Display date and time.              -s+ Display status of diagnostics.\n"
       " -e+ Display equipment information.      -x- Dump CMOS RAM in hexadecimal.\n"
       " -a  Display all options.\n"},
      {{"/x+", "/HELP"},
       " /d+ Display date and time.              /s+ Display status of diagnostics.\n"
       " /e+ Display equipment information.      /x+ Dump CMOS RAM in hexadecimal.\n"
       " /a  Display all options.\n"},
      {{"/d/?"},
       " /d- Display date and time.              /s+ Display status of diagnostics.\n"
       " /e+ Display equipment information.      /x- Dump CMOS RAM in hexadecimal.\n"
       " /a  Display all options.\n"},
  };
  for (const auto& c : cases) {
    const ProgramResult result = runWithImage(c.args, dir_.file("missing.bin"));
    EXPECT_EQ(result.status, 0) << testing::PrintToString(c.args);
    EXPECT_EQ(result.out, kHelpScreen + c.entries) << testing::PrintToString(c.args);
  }
}

// When every report is switched off, the program prints the help screen with '/' even after '-'
// switches, writes the request to stderr followed by a blank line, and exits with status 1.
TEST_F(CmosProgram, NothingToDisplayShowsTheHelpScreenWithSlashes) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-dse"}, {"-d-", "-s-e-x-"}}) {
    const ProgramResult result = runWithImage(args, dir_.file("missing.bin"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, std::string(kHelpScreen) +
                              " /d- Display date and time.              /s- Display status of diagnostics.\n"
                              " /e- Display equipment information.      /x- Dump CMOS RAM in hexadecimal.\n"
                              " /a  Display all options.\n");
    EXPECT_EQ(result.err, "Please specify what to display.\n\n");
  }
}

// Each reason begins with the image's path. A failed read gives status 1 and prints no part of any
// report.
TEST_F(CmosProgram, AnImageThatCannotBeReadGivesAnErrorAndNoReport) {
  const std::string fifo = dir_.file("fifo");
  // ASSERT rather than EXPECT, because the FIFO case below cannot run without the FIFO.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string image;
    std::string reason;
  } cases[] = {
      {dir_.write("short.bin", std::string(40, '\x11')), dir_.file("short.bin") + ": the image holds 40 bytes, 64 are needed"},
      {dir_.file("missing.bin"), dir_.file("missing.bin") + ": No such file or directory"},
      // A FIFO with no writer is reported at once, never waited on.
      {fifo, fifo + ": not a regular file (a FIFO, device or socket is never read)"},
  };
  for (const auto& c : cases) {
    const ProgramResult result = runWithImage({"-x"}, c.image);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "CMOS RAM cannot be read on this machine: " + c.reason + "\n");
  }
}

// If /dev/port opens for reading and writing, the program would read the real chip instead of
// failing, so there is nothing to check.
TEST_F(CmosProgram, WithoutAnImageOrAChipItSaysSo) {
  const int port = open("/dev/port", O_RDWR | O_CLOEXEC);
  if (port >= 0) {
    close(port);
    GTEST_SKIP() << "this machine lets the test read the real chip";
  }
  RunOptions options;
  // Removing the variable, rather than setting it empty, makes the program turn to the ports.
  options.unsetEnvironment = {"BRINDLE_CMOS_IMAGE"};
  const ProgramResult result = runProgram("cmos", {}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  // This machine gives no access to the ports; the message says why (which
  // depends on the machine) and what to do instead.
  EXPECT_EQ(result.err.rfind("CMOS RAM cannot be read on this machine: ", 0), 0u) << result.err;
  // The reason depends on the host. Under Wine and on systems without /dev/port the exact wording
  // is checked; elsewhere, such as when permission is denied, only the prefix and the hint are
  // checked.
  if (programsUnderWine()) {
    EXPECT_NE(result.err.find(": Windows gives programs no access to the chip's I/O ports\n"), std::string::npos)
        << result.err;
  } else if (access("/dev/port", F_OK) != 0) {
    EXPECT_NE(result.err.find(": this system offers no /dev/port"), std::string::npos) << result.err;
  }
  EXPECT_NE(result.err.find("\nA saved image of the chip's first 64 bytes can be read instead: name its file in "
                            "BRINDLE_CMOS_IMAGE.\n"),
            std::string::npos)
      << result.err;
}

// Every write to /dev/full fails with "No space left on device". The shell runs the program,
// passed as $0, inside a pseudo-terminal, so the error message shows in pty output with the
// terminal's "\r\n" line ends.
TEST_F(CmosProgram, AReportThatCannotBeWrittenIsAFailure) {
  PtyOptions options;
  options.environment = {{"BRINDLE_CMOS_IMAGE", imagePath_}};
  PtyDriver pty;
  ASSERT_TRUE(pty.start("/bin/sh", {"-c", "\"$0\" -a >/dev/full", programPath("cmos")}, options));
  EXPECT_EQ(pty.waitExit(), 1);
  EXPECT_NE(pty.output().find("No space left on device\r\n \"standard output\""), std::string::npos)
      << pty.output();
}

// "-s-" leaves the date, equipment and frame to check. de_DE.UTF-8 brings day-first dates with
// dots, and on the terminal the frame bytes are written as UTF-8 box-drawing glyphs.
TEST_F(CmosProgram, CountryAndTerminalShapeTheText) {
  // Day-first dates from the locale; on a UTF-8 terminal the frame shows as
  // box-drawing glyphs.
  PtyOptions options;
  options.environment = {{"BRINDLE_CMOS_IMAGE", imagePath_}, {"LC_ALL", "de_DE.UTF-8"}};
  PtyDriver pty;
  ASSERT_TRUE(pty.start("cmos", {"-s-"}, options));
  EXPECT_EQ(pty.waitExit(), 0);
  const std::string& shown = pty.output();
  EXPECT_NE(shown.find("DateTime: 21.06.93 22:30:01     DST: On"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Drive 80: │   2  │    615   │    4  │  300 │  615 │   17    │ 20.4 │"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("          └──────┴──────────┴"), std::string::npos) << shown;
  // Confirms that no raw code page frame byte got through untranslated.
  EXPECT_EQ(shown.find('\xB3'), std::string::npos);
}

}  // namespace
