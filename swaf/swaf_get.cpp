#include "swaf_get.h"

#include <cstdio>

#include "disk_cycle_list.h"
#include "dos_date_time.h"
#include "platform/platform.h"
#include "platform/platform_media.h"
#include "platform/terminal.h"
#include "exit_status.h"
#include "prompts.h"
#include "swa_header.h"
#include "swaf_checksum.h"
#include "swaf_console.h"
#include "swaf_texts.h"

namespace {

// Prepares the restored file: refuses what may not be replaced (a
// directory, a FIFO, a device, a read-only file) before anything is asked
// or written, asks before an existing file is to be replaced, then creates
// the new file beside it that takes its place once complete. False with
// `status` the exit status GET ends with.
bool createRestoredFile(const char* file, ReplacementFile& restored, int& status) {
  status = 1;
  if (!ReplacementFile::mayReplace(file)) {
    reportFailure(file);
    return false;
  }
  uint16_t attributes = 0;
  if (!overwriteAll && getAttributes(file, attributes) == 0 &&
      (attributes & kAttrDirectory) == 0) {
    // Keys typed as soon as the question shows are answers, never echoed.
    takeKeyboard();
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
  takeKeyboard();
  if (!restored.create(file)) {
    reportFailure(file);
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

ChecksumVerdict checkMedium(const uint8_t headerBytes[kSwaHeaderSize], uint32_t dataCrc,
                            uint64_t dataLength) {
  SwaHeader header;
  header.decode(headerBytes);
  if (header.checksum == 0) return ChecksumVerdict::kNone;
  return swaChecksum(headerBytes, dataCrc, dataLength) == header.checksum
             ? ChecksumVerdict::kMatches
             : ChecksumVerdict::kDiffers;
}

namespace {

// What became of one medium.
enum class Reading { kRead, kAskAgain, kFatal };

// A medium's header: its fields, and its bytes as read, which the
// checksum covers.
struct MediumHeader {
  SwaHeader fields;
  uint8_t bytes[kSwaHeaderSize] = {};
};

// Reports a failure to read the SWA file's data: the run ends.
Reading dataReadFailure(const std::string& swaPath) {
  breakProgress();
  reportFailure(stderr, swaPath.c_str());
  return Reading::kFatal;
}

// Reads the whole data run of a medium that is refused for what its header
// says, to tell damage (its checksum differs: the medium is named as
// damaged) from a medium that is whole but does not fit (another set).
// kAskAgain when it is damaged, kRead when its data are as written.
Reading checkWholeMedium(FILE* swa, const std::string& swaPath, const MediumHeader& header) {
  ChecksumOfCopy checksum(nullptr);
  uint64_t at = kSwaHeaderSize;
  if (fseeko(swa, kSwaHeaderSize, SEEK_SET) != 0) {
    setErrorFromErrno();
    return dataReadFailure(swaPath);
  }
  for (;;) {
    size_t got = fread(transferBuffer, 1, kTransferBufferSize, swa);
    checksum.moved(transferBuffer, got);
    at += got;
    if (got < kTransferBufferSize) break;
  }
  if (ferror(swa)) {
    setErrorFromErrno();
    return dataReadFailure(swaPath);
  }
  if (checkMedium(header.bytes, checksum.crc(), at - kSwaHeaderSize) != ChecksumVerdict::kDiffers) {
    return Reading::kRead;
  }
  printf(swaf_text::kDamagedChecksum, static_cast<unsigned long>(header.fields.diskNumber));
  return Reading::kAskAgain;
}

// Reads the header of the SWA file that is open as `swa` and judges it
// (judgeHeader), saying why a medium is refused. A medium whose header
// still looks like a writer's and carries a checksum is refused as damaged
// where its checksum shows that something on it changed.
Reading readHeader(FILE* swa, const std::string& swaPath, bool haveSet, const SwaHeader& set,
                   MediumHeader& medium) {
  SwaHeader& header = medium.fields;
  size_t got = fread(medium.bytes, 1, sizeof medium.bytes, swa);
  int64_t size = -1;
  if (!ferror(swa) && fseeko(swa, 0, SEEK_END) == 0) size = ftello(swa);
  if (ferror(swa) || size < 0) {
    setErrorFromErrno();
    fprintf(stderr, swaf_text::kHeaderReadFailure, errorText(currentError()),
            shownName(swaPath.c_str(), stderr).c_str());
    return Reading::kFatal;
  }
  HeaderVerdict verdict = judgeHeader(medium.bytes, got, size, haveSet, set, header);
  if (verdict == HeaderVerdict::kUsable) return Reading::kRead;
  bool mayBeDamaged = got == kSwaHeaderSize && header.checksum != 0 &&
                      (header.isSwaHeader() || header.hasSwaBanner());
  if (mayBeDamaged) {
    Reading reading = checkWholeMedium(swa, swaPath, medium);
    if (reading != Reading::kRead) return reading;
  }
  switch (verdict) {
    case HeaderVerdict::kUsable:
      break;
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

// Copies the run of the SWA file to its place in the restored file and
// checks it against the medium's checksum as it goes. kRead when the run
// is in place and may be recorded; kAskAgain when the medium is damaged
// (its range stays missing); kFatal after reporting a failure that ends
// the run.
Reading copyRun(FILE* swa, const std::string& swaPath, FILE* restored, const char* file,
                const MediumHeader& medium, uint32_t restoredBytes) {
  const SwaHeader& header = medium.fields;
  showProgressStart(swaf_text::kGetProgress, file, header.diskNumber);
  uint64_t copied = 0;
  PercentShown percent(restoredBytes, header.totalSize);
  ChecksumOfCopy checksum(&percent);
  // A medium without a checksum leaves the kernel free to copy it.
  CopyProgress* progress = header.checksum != 0 ? static_cast<CopyProgress*>(&checksum) : &percent;
  CopyStop stop = copyBetweenFiles(swa, kSwaHeaderSize, restored, header.dataOffset,
                                   header.dataLength, transferBuffer, kTransferBufferSize,
                                   largestCopyPiece(), copied, progress);
  if (stop == CopyStop::kComplete) {
    switch (checkMedium(medium.bytes, checksum.crc(), header.dataLength)) {
      case ChecksumVerdict::kMatches:
        return Reading::kRead;
      case ChecksumVerdict::kNone:
        breakProgress();
        printf(swaf_text::kNotChecked, static_cast<unsigned long>(header.diskNumber));
        return Reading::kRead;
      case ChecksumVerdict::kDiffers:
        breakProgress();
        printf(swaf_text::kDamagedChecksum, static_cast<unsigned long>(header.diskNumber));
        return Reading::kAskAgain;
    }
  }
  breakProgress();
  if (stop == CopyStop::kWriteFailed && currentError() == kErrorNoSpace) {
    fprintf(stderr, swaf_text::kOutOfSpace, shownName(file, stderr).c_str());
  } else {
    // The diskette ended short of its header's length while it was read.
    if (stop == CopyStop::kSourceEnded) setCurrentError(kErrorReadFault);
    reportFailure(stderr, stop == CopyStop::kWriteFailed ? file : swaPath.c_str());
  }
  return Reading::kFatal;
}

// Puts the complete file in the target's place: exactly as long as the set
// says (a damaged medium refused on the way may have written beyond), with
// the stored file's date.
bool commitRestoredFile(ReplacementFile& restored, const SwaHeader& set) {
  if (!setFileLength(restored.stream(), set.totalSize)) return false;
  // A date the header cannot give back leaves the file with the time of
  // its restoring, as before.
  struct tm local;
  if (unpackDosDateTime(set.lastWriteDate, set.lastWriteTime, local)) {
    setLastWriteTime(restored.stream(), local);
  }
  return restored.commit();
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
      reportFailure(swaPath.c_str());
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
    MediumHeader medium;
    const SwaHeader& header = medium.fields;
    Reading reading = readHeader(swa, swaPath, haveSet, set, medium);
    if (reading == Reading::kRead) {
      std::string message;
      Admission admission = admitDisk(list, expected, header.diskNumber, header.dataOffset,
                                      header.dataLength, message);
      // A run over part of what is restored: a damaged medium is named as such.
      reading = admission == Admission::kOverlaps && header.checksum != 0
                    ? checkWholeMedium(swa, swaPath, medium)
                    : Reading::kRead;
      if (reading == Reading::kRead) fputs(message.c_str(), stdout);
      if (admission == Admission::kRefused || admission == Admission::kOverlaps) {
        if (reading == Reading::kRead) reading = Reading::kAskAgain;
      } else {
        reading = copyRun(swa, swaPath, restored.stream(), file, medium, restoredBytes);
      }
    }
    fclose(swa);
    if (reading == Reading::kFatal) return 1;
    if (reading == Reading::kAskAgain) continue;
    // Only a medium whose data are known good joins the set and fills its range.
    if (!recordDisk(list, header.diskNumber, header.dataOffset, header.dataLength,
                    header.totalSize)) {
      fputs(swaf_text::kNoRecordMemory, stderr);
      return 1;
    }
    if (!haveSet) set = header;
    haveSet = true;
    restoredBytes += header.dataLength;
  }
  endProgress();
  if (!commitRestoredFile(restored, set)) {
    reportFailure(stderr, file);
    return 1;
  }
  return 0;
}
