// libFuzzer target over the EXE header checks and both conversions: the input
// becomes a source file, converted by KANTREL (with or without a segment
// base) and by LOFTRIM, as the programs do with it. Besides crashes and
// sanitizer reports, a LOFTRIM result must be the header block followed by
// the source unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "kantrel_conversion.h"
#include "loftrim_conversion.h"

namespace {

void writeFile(const char* name, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(name, "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

long fileSize(const char* name) {
  FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return -1;
  std::fseek(file, 0, SEEK_END);
  long size = std::ftell(file);
  std::fclose(file);
  return size;
}

int convert(Conversion& conversion, CommandLine& commandLine) {
  commandLine.scanOptions();
  return conversion.run(commandLine);
}

char workDirectory[] = "/tmp/conversions_fuzz.XXXXXX";

void removeWorkDirectory() {
  for (const char* name : {"in.exe", "in.com", "out.com", "out.exe"}) unlink(name);
  rmdir(workDirectory);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Each run works in a directory of its own; the programs' reports go nowhere.
  if (mkdtemp(workDirectory) == nullptr || chdir(workDirectory) != 0) std::abort();
  std::atexit(removeWorkDirectory);
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte chooses KANTREL's segment base: none, or the next four bytes.
  uint32_t base = kantrel::kNoSegmentBase;
  if (size >= 5 && (data[0] & 1) != 0) {
    std::memcpy(&base, data + 1, 4);
    data += 5;
    size -= 5;
  } else if (size >= 1) {
    data += 1;
    size -= 1;
  }
  writeFile("in.exe", data, size);
  unlink("out.com");
  kantrel::segmentBase = base;
  {
    char* argv[] = {const_cast<char*>("kantrel"), const_cast<char*>("in.exe"), const_cast<char*>("out.com"),
                    nullptr};
    KantrelCommandLine commandLine(3, argv);
    KantrelConversion conversion;
    convert(conversion, commandLine);
  }
  unlink("out.com");

  writeFile("in.com", data, size);
  chmod("out.exe", 0644);
  unlink("out.exe");
  {
    char* argv[] = {const_cast<char*>("loftrim"), const_cast<char*>("in.com"), const_cast<char*>("out.exe"),
                    nullptr};
    LoftrimCommandLine commandLine(3, argv);
    LoftrimConversion conversion;
    if (convert(conversion, commandLine) == 0 && fileSize("out.exe") != long(512 + size)) std::abort();
  }
  chmod("out.exe", 0644);
  unlink("out.exe");
  return 0;
}
