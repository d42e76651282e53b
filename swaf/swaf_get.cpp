#include "swaf_get.h"

#include <cstdio>

#include "disk_cycle_list.h"
#include "platform/platform.h"
#include "prompts.h"
#include "swa_header.h"
#include "swaf_console.h"
#include "staged_writer.h"
#include "swaf_texts.h"

namespace {

// Creates the restored file, asking before it replaces one. Returns the
// stream, or null with `status` the exit status GET ends with.
FILE* createRestoredFile(const char* file, int& status) {
  status = 1;
  const char* mode = overwriteAll ? "wb,drw" : "wbx,drw";
  for (;;) {
    FILE* restored = openShared(file, mode);
    if (restored != nullptr) return restored;
    if (overwriteAll || !isExistsFailure(file)) {
      reportFailure(stdout, file);
      return nullptr;
    }
    printf(swaf_text::kGetOverwrite, shownName(file, stdout).c_str());
    fflush(stdout);
    switch (askOverwrite()) {
      case OverwriteAnswer::kAll:
        overwriteAll = 1;
        [[fallthrough]];
      case OverwriteAnswer::kYes:
        mode = "wb,drw";
        break;
      case OverwriteAnswer::kNo:
        status = 0;
        return nullptr;
      case OverwriteAnswer::kQuit:
        return nullptr;
    }
  }
}

// What became of one medium.
enum class Reading { kRead, kAskAgain, kFatal };

// Reads the header of the SWA file that is open as `swa` and checks that it
// is one of the set met first (`set`, when `haveSet`) and that its run is as
// long as it says and lies within the stored file. Anything else is a
// medium to refuse: the run would land in the wrong place of the file.
Reading readHeader(FILE* swa, const std::string& swaPath, bool haveSet, const SwaHeader& set,
                   SwaHeader& header) {
  uint8_t bytes[kSwaHeaderSize];
  size_t got = fread(bytes, 1, sizeof bytes, swa);
  if (ferror(swa)) {
    setErrorFromErrno();
    fprintf(stderr, swaf_text::kHeaderReadFailure, errorText(currentError()),
            shownName(swaPath.c_str(), stderr).c_str());
    return Reading::kFatal;
  }
  header.decode(bytes);
  if (got < sizeof bytes || !header.isSwaHeader()) {
    printf(swaf_text::kNotSwaFile, shownName(swaPath.c_str(), stdout).c_str());
    return Reading::kAskAgain;
  }
  if (haveSet && !header.sameSet(set)) {
    printf(swaf_text::kOtherSet, static_cast<unsigned long>(header.diskNumber));
    return Reading::kAskAgain;
  }
  int64_t end = -1;
  if (fseeko(swa, 0, SEEK_END) == 0) end = ftello(swa);
  bool runMatches = end == int64_t(kSwaHeaderSize) + header.dataLength &&
                    uint64_t(header.dataOffset) + header.dataLength <= header.totalSize;
  if (!runMatches || fseeko(swa, kSwaHeaderSize, SEEK_SET) != 0) {
    printf(swaf_text::kDamaged, static_cast<unsigned long>(header.diskNumber));
    return Reading::kAskAgain;
  }
  return Reading::kRead;
}

// Copies the run of the SWA file to its place in the restored file. Returns
// false after reporting a fatal failure.
bool copyRun(FILE* swa, const std::string& swaPath, FILE* restored, const char* file,
             const SwaHeader& header, uint32_t& restoredBytes) {
  if (fseeko(restored, header.dataOffset, SEEK_SET) != 0) {
    setErrorFromErrno();
    reportFailure(stderr, file);
    return false;
  }
  showProgressStart(swaf_text::kGetProgress, file, header.diskNumber);
  StagedWriter writer(restored);
  for (;;) {
    size_t got = fread(writer.space(), 1, kTransferSize, swa);
    if (ferror(swa)) {
      setErrorFromErrno();
      reportFailure(stderr, swaPath.c_str());
      return false;
    }
    bool whole = got == 0 ? writer.flush() : writer.add(got);
    if (!whole) {
      if (ferror(restored)) setErrorFromErrno();
      if (ferror(restored) && currentError() != kErrorNoSpace) {
        reportFailure(stderr, file);
      } else {
        fprintf(stderr, swaf_text::kOutOfSpace, shownName(file, stderr).c_str());
      }
      return false;
    }
    if (got == 0) {
      restoredBytes += writer.written();
      return true;
    }
    showPercent(restoredBytes + writer.taken(), header.totalSize);
  }
}

}  // namespace

int swafGet(const char* file, const std::string& swaPath, const char* drive) {
  DiskCycleList list;
  if (!list.reset()) {
    fputs(swaf_text::kNoTrackingMemory, stderr);
    return 1;
  }
  int status = 0;
  FILE* restored = createRestoredFile(file, status);
  if (restored == nullptr) return status;
  // Byte counts must be exact: a full disk must show at the write that
  // meets it, not later when a buffer is flushed.
  setvbuf(restored, nullptr, _IONBF, 0);

  SwaHeader set;
  bool haveSet = false;
  uint32_t restoredBytes = 0;
  while (!list.complete()) {
    const uint32_t expected = list.expectedDisk();
    if (!waitForDisk(expected, drive)) {
      fclose(restored);
      return 1;
    }
    FILE* swa = openToRead(swaPath.c_str());
    if (swa == nullptr) {
      reportFailure(stdout, swaPath.c_str());
      continue;
    }
    setvbuf(swa, nullptr, _IONBF, 0);
    SwaHeader header;
    Reading reading = readHeader(swa, swaPath, haveSet, set, header);
    std::string message;
    Admission admission = Admission::kRefused;
    if (reading == Reading::kRead) {
      admission = admitDisk(list, expected, header.diskNumber, header.dataOffset,
                            header.dataLength, header.totalSize, message);
      fputs(message.c_str(), stdout);
    }
    bool copied = false;
    if (admission == Admission::kExpected || admission == Admission::kOutOfOrder) {
      if (!haveSet) set = header;
      haveSet = true;
      copied = copyRun(swa, swaPath, restored, file, header, restoredBytes);
      if (!copied) reading = Reading::kFatal;
    }
    fclose(swa);
    if (reading == Reading::kFatal) {
      fclose(restored);
      return 1;
    }
    if (admission == Admission::kNoMemory ||
        (copied && !list.record(header.diskNumber, header.dataOffset, header.dataLength))) {
      fputs(swaf_text::kNoRecordMemory, stderr);
      fclose(restored);
      return 1;
    }
  }
  endProgress();
  if (fclose(restored) != 0) {
    setErrorFromErrno();
    reportFailure(stderr, file);
    return 1;
  }
  return 0;
}
