#include "swaf_put.h"

#include <cstdio>

#include "platform/platform.h"
#include "platform/platform_media.h"
#include "prompts.h"
#include "swa_header.h"
#include "swaf_checksum.h"
#include "swaf_console.h"
#include "swaf_texts.h"

namespace {

// The largest file the format can describe: sizes and offsets are 32 bits.
constexpr int64_t kLargestFile = 0xFFFFFFFFll;

// How the SWA file of one medium came about.
enum class Creation { kCreated, kRefused, kQuit, kFailed };

// Creates the SWA file as a regular file of the medium's directory, asking
// before it replaces one (Yes and All replace, No passes this medium over,
// Quit ends the run). It never writes through a symbolic link: a link
// standing at its name is replaced as itself.
Creation createSwaFile(const std::string& swaPath, const SwaHeader& header, FILE*& swa) {
  for (;;) {
    swa = createMediumFile(swaPath.c_str(), overwriteAll != 0);
    if (swa != nullptr) return Creation::kCreated;
    if (overwriteAll || currentError() != kErrorAlreadyExists) return Creation::kFailed;
    printf(swaf_text::kPutOverwrite, shownName(swaPath.c_str(), stdout).c_str(),
           static_cast<unsigned long>(header.diskNumber));
    fflush(stdout);
    switch (askOverwrite()) {
      case OverwriteAnswer::kYes:
        swa = createMediumFile(swaPath.c_str(), true);
        return swa != nullptr ? Creation::kCreated : Creation::kFailed;
      case OverwriteAnswer::kAll:
        overwriteAll = 1;
        break;
      case OverwriteAnswer::kNo:
        return Creation::kRefused;
      case OverwriteAnswer::kQuit:
        return Creation::kQuit;
    }
  }
}

// Writes the whole header at the current position; false unless all 128
// bytes went out.
bool writeHeader(FILE* swa, const SwaHeader& header) {
  uint8_t bytes[kSwaHeaderSize];
  header.encode(bytes);
  return fwrite(bytes, 1, sizeof bytes, swa) == sizeof bytes;
}

// Rewrites the header with the medium's final data length and closes the
// SWA file. False when that fails: the medium would describe a run it does
// not hold.
bool finishDisk(FILE* swa, const SwaHeader& header) {
  bool written = fseeko(swa, 0, SEEK_SET) == 0 && writeHeader(swa, header);
  if (!written) setErrorFromErrno();
  if (fclose(swa) != 0 && written) {
    setErrorFromErrno();
    written = false;
  }
  return written;
}

// Opens the file to store, others may read but not write it, and fills the
// header's size and stamp. Returns null after reporting the failure.
FILE* openStoredFile(const char* file, SwaHeader& header) {
  FILE* stored = openToRead(file);
  if (stored == nullptr) {
    reportFailure(stderr, file);
    return nullptr;
  }
  int64_t size = -1;
  if (fseeko(stored, 0, SEEK_END) == 0) size = ftello(stored);
  if (size < 0 || fseeko(stored, 0, SEEK_SET) != 0 ||
      !lastWriteStamp(stored, header.lastWriteDate, header.lastWriteTime)) {
    if (size < 0) setErrorFromErrno();
    reportFailure(stderr, file);
    fclose(stored);
    return nullptr;
  }
  if (size > kLargestFile) {
    fprintf(stderr, swaf_text::kTooLarge, shownName(file, stderr).c_str());
    fclose(stored);
    return nullptr;
  }
  header.totalSize = static_cast<uint32_t>(size);
  return stored;
}

enum class Copy { kComplete, kFull, kFailed };

// Copies the stored file from header.dataOffset onto the medium behind the
// header until the file is complete or the medium full, and sets
// header.dataLength to what reached the medium and header.checksum to the
// checksum of the medium. Exactly totalSize bytes are stored: a file that
// grows meanwhile is cut there, one that shrinks is a read failure
// (reported).
Copy copyOntoDisk(FILE* stored, const char* file, FILE* swa, SwaHeader& header) {
  uint64_t copied = 0;
  PercentShown percent(header.dataOffset, header.totalSize);
  ChecksumOfCopy checksum(&percent);
  CopyStop stop = copyBetweenFiles(stored, header.dataOffset, swa, kSwaHeaderSize,
                                   header.totalSize - header.dataOffset, transferBuffer,
                                   kTransferBufferSize, largestCopyPiece(), copied, &checksum);
  header.dataLength = static_cast<uint32_t>(copied);
  header.checksum = swaChecksum(header, checksum.crc(), header.dataLength);
  switch (stop) {
    case CopyStop::kComplete:
      return Copy::kComplete;
    case CopyStop::kWriteFailed:
      return Copy::kFull;
    case CopyStop::kSourceEnded:
      setCurrentError(kErrorReadFault);
      break;
    case CopyStop::kReadFailed:
      break;
  }
  breakProgress();
  reportFailure(stderr, file);
  return Copy::kFailed;
}

}  // namespace

int swafPut(const char* file, const std::string& swaPath, const char* drive, const char* namePart) {
  SwaHeader header;
  header.start(namePart);
  FILE* stored = openStoredFile(file, header);
  if (stored == nullptr) return 1;

  int status = 0;
  bool complete = false;
  while (!complete) {
    if (!waitForDisk(header.diskNumber, drive)) {
      status = 1;
      break;
    }
    FILE* swa = nullptr;
    Creation creation = createSwaFile(swaPath, header, swa);
    if (creation == Creation::kRefused) continue;
    if (creation == Creation::kQuit) {
      printf(swaf_text::kPutQuit, static_cast<unsigned long>(header.dataOffset),
             shownName(file, stdout).c_str());
      fclose(stored);
      return 1;
    }
    if (creation == Creation::kFailed) {
      // The set is not complete: a failure, whatever was stored before.
      reportFailure(swaPath.c_str());
      status = 1;
      break;
    }
    // Byte counts must be exact: what a failed write leaves in a stream's
    // buffer would be counted as stored and never reach the medium.
    setvbuf(swa, nullptr, _IONBF, 0);
    header.buildBanner(namePart);
    // Until the medium is finished its header claims no data and no
    // checksum, as a medium cut short shows it.
    header.checksum = 0;
    if (!writeHeader(swa, header)) {
      fclose(swa);
      deleteFile(swaPath.c_str());
      continue;  // the same disk number again
    }
    showProgressStart(swaf_text::kPutProgress, swaPath.c_str(), header.diskNumber);
    Copy copy = copyOntoDisk(stored, file, swa, header);
    if (copy == Copy::kFailed) {
      fclose(swa);
      fclose(stored);
      return 1;
    }
    complete = copy == Copy::kComplete;
    if (!finishDisk(swa, header)) {
      breakProgress();
      reportFailure(stderr, swaPath.c_str());
      fclose(stored);
      return 1;
    }
    ++header.diskNumber;
    // What did not reach this medium goes on the next.
    header.dataOffset += header.dataLength;
    header.dataLength = 0;
  }
  endProgress();
  fclose(stored);
  return status;
}
