#include "swaf_get.h"

#include <cstdio>

#include "disk_cycle_list.h"
#include "platform/platform.h"
#include "platform/platform_media.h"
#include "exit_status.h"
#include "prompts.h"
#include "swa_header.h"
#include "swaf_console.h"
#include "swaf_texts.h"

namespace {

// Prepares the restored file: asks before an existing one is to be replaced,
// then creates the new file beside it that takes its place once complete.
// False with `status` the exit status GET ends with.
bool createRestoredFile(const char* file, ReplacementFile& restored, int& status) {
  status = 1;
  uint16_t attributes = 0;
  if (!overwriteAll && getAttributes(file, attributes) == 0 &&
      (attributes & kAttrDirectory) == 0) {
    printf(swaf_text::kGetOverwrite, shownName(file, stdout).c_str());
    fflush(stdout);
    switch (askOverwrite()) {
      case OverwriteAnswer::kAll:
        overwriteAll = 1;
        break;
      case OverwriteAnswer::kYes:
        break;
      case OverwriteAnswer::kNo:
        status = 0;
        return false;
      case OverwriteAnswer::kQuit:
        return false;
    }
  }
  // The terminal's own signal handlers are set up with its key mode; taken
  // now, they stand before the new file's, which remove it and then call them.
  prepareKeyboard();
  if (!restored.create(file)) {
    reportFailure(stdout, file);
    return false;
  }
  return true;
}

}  // namespace

HeaderVerdict judgeHeader(const uint8_t* bytes, size_t got, int64_t fileSize, bool haveSet,
                          const SwaHeader& set, SwaHeader& header) {
  header.decode(bytes);
  if (got < kSwaHeaderSize || !header.isSwaHeader()) return HeaderVerdict::kNotSwaFile;
  if (haveSet && !header.sameSet(set)) return HeaderVerdict::kOtherSet;
  bool runMatches = fileSize == int64_t(kSwaHeaderSize) + header.dataLength &&
                    uint64_t(header.dataOffset) + header.dataLength <= header.totalSize;
  return runMatches ? HeaderVerdict::kUsable : HeaderVerdict::kDamaged;
}

namespace {

// What became of one medium.
enum class Reading { kRead, kAskAgain, kFatal };

// Reads the header of the SWA file that is open as `swa` and judges it
// (judgeHeader), saying why a medium is refused.
Reading readHeader(FILE* swa, const std::string& swaPath, bool haveSet, const SwaHeader& set,
                   SwaHeader& header) {
  uint8_t bytes[kSwaHeaderSize] = {};
  size_t got = fread(bytes, 1, sizeof bytes, swa);
  int64_t size = -1;
  if (!ferror(swa) && fseeko(swa, 0, SEEK_END) == 0) size = ftello(swa);
  if (ferror(swa) || size < 0) {
    setErrorFromErrno();
    fprintf(stderr, swaf_text::kHeaderReadFailure, errorText(currentError()),
            shownName(swaPath.c_str(), stderr).c_str());
    return Reading::kFatal;
  }
  switch (judgeHeader(bytes, got, size, haveSet, set, header)) {
    case HeaderVerdict::kUsable:
      return Reading::kRead;
    case HeaderVerdict::kNotSwaFile:
      printf(swaf_text::kNotSwaFile, shownName(swaPath.c_str(), stdout).c_str());
      break;
    case HeaderVerdict::kOtherSet:
      printf(swaf_text::kOtherSet, static_cast<unsigned long>(header.diskNumber));
      break;
    case HeaderVerdict::kDamaged:
      printf(swaf_text::kDamaged, static_cast<unsigned long>(header.diskNumber));
      break;
  }
  return Reading::kAskAgain;
}

// Copies the run of the SWA file to its place in the restored file. Returns
// false after reporting a fatal failure.
bool copyRun(FILE* swa, const std::string& swaPath, FILE* restored, const char* file,
             const SwaHeader& header, uint32_t& restoredBytes) {
  showProgressStart(swaf_text::kGetProgress, file, header.diskNumber);
  uint64_t copied = 0;
  PercentShown percent(restoredBytes, header.totalSize);
  CopyStop stop = copyBetweenFiles(swa, kSwaHeaderSize, restored, header.dataOffset,
                                   header.dataLength, transferBuffer, kTransferBufferSize, copied,
                                   &percent);
  if (stop == CopyStop::kComplete) {
    restoredBytes += header.dataLength;
    return true;
  }
  breakProgress();
  if (stop == CopyStop::kWriteFailed && currentError() == kErrorNoSpace) {
    fprintf(stderr, swaf_text::kOutOfSpace, shownName(file, stderr).c_str());
  } else {
    // The diskette ended short of its header's length while it was read.
    if (stop == CopyStop::kSourceEnded) setCurrentError(kErrorReadFault);
    reportFailure(stderr, stop == CopyStop::kWriteFailed ? file : swaPath.c_str());
  }
  return false;
}

}  // namespace

int swafGet(const char* file, const std::string& swaPath, const char* drive) {
  DiskCycleList list;
  if (!list.reset()) {
    fputs(swaf_text::kNoTrackingMemory, stderr);
    return 1;
  }
  int status = 0;
  ReplacementFile restored;
  if (!createRestoredFile(file, restored, status)) return status;

  SwaHeader set;
  bool haveSet = false;
  uint32_t restoredBytes = 0;
  while (!list.complete()) {
    const uint32_t expected = list.expectedDisk();
    if (!waitForDisk(expected, drive)) return 1;
    ReplacementFile::keepSignalsGuarded();
    FILE* swa = openToRead(swaPath.c_str());
    if (swa == nullptr) {
      reportFailure(stdout, swaPath.c_str());
      continue;
    }
    if (isSameFile(swa, file)) {
      // Restoring onto the diskette's own SWA file would destroy it.
      setCurrentError(kErrorSharingViolation);
      reportFailure(stderr, swaPath.c_str());
      fclose(swa);
      noteFailure();
      return 1;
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
      copied = copyRun(swa, swaPath, restored.stream(), file, header, restoredBytes);
      if (!copied) reading = Reading::kFatal;
    }
    fclose(swa);
    if (reading == Reading::kFatal) return 1;
    if (admission == Admission::kNoMemory ||
        (copied && !list.record(header.diskNumber, header.dataOffset, header.dataLength))) {
      fputs(swaf_text::kNoRecordMemory, stderr);
      return 1;
    }
  }
  endProgress();
  if (!restored.commit()) {
    reportFailure(stderr, file);
    return 1;
  }
  return 0;
}
