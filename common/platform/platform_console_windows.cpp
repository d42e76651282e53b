// Console services beyond terminal.h on Windows: the line feed, reading an
// input as its bytes arrive, and the keyboard's lock states.
// windows.h first: the other system headers build on it.
#include "platform/platform_internal_windows.h"

#include <io.h>

#include <algorithm>

#include "platform/platform.h"
#include "platform/platform_console.h"

// The console starts a new line at each line feed (as long as no program
// asks it not to).
bool terminalMapsLineFeed(FILE*) { return true; }

// The program's one console holds the keyboard and every screen it writes.
bool streamIsKeyboardTerminal(FILE* stream) { return streamIsTerminal(stream); }

ScreenSize terminalSizeOf(FILE* stream) { return streamIsTerminal(stream) ? screenSize() : ScreenSize{}; }

void terminalWriteRaw(FILE* stream, const char* bytes, size_t length) {
  if (streamIsTerminal(stream)) consoleWriteRaw(bytes, length);
}

bool streamIsRegularFile(FILE* stream) {
  const HANDLE handle = streamHandle(stream);
  FILE_BASIC_INFO basic;
  return GetFileType(handle) == FILE_TYPE_DISK &&
         GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
         !(basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A program has one console: every handle that is a console is it.
bool streamsShareTerminal(FILE* first, FILE* second) {
  return streamIsTerminal(first) && streamIsTerminal(second);
}

long readAvailable(FILE* stream, char* buffer, size_t size) {
  // The runtime's read window: bytes taken from the handle or pushed back,
  // not yet read from the stream.
  const size_t held = stream->_cnt > 0 ? static_cast<size_t>(stream->_cnt) : 0;
  if (held > 0 && size > 0) return static_cast<long>(fread(buffer, 1, std::min(held, size), stream));
  const int count = _read(_fileno(stream), buffer, static_cast<unsigned>(std::min<size_t>(size, 1u << 30)));
  if (count >= 0) return count;
  return setErrorFromErrno();
}

bool readStreamEnd(FILE* stream, char* buffer, size_t size, uint64_t& remaining) {
  const HANDLE handle = streamHandle(stream);
  const size_t held = stream->_cnt > 0 ? static_cast<size_t>(stream->_cnt) : 0;
  LARGE_INTEGER at;
  LARGE_INTEGER length;
  LARGE_INTEGER zero = {};
  if (!SetFilePointerEx(handle, zero, &at, FILE_CURRENT) || !GetFileSizeEx(handle, &length)) {
    setErrorFromSystem();
    return false;
  }
  const int64_t from = at.QuadPart - static_cast<int64_t>(held);
  remaining = length.QuadPart > from ? static_cast<uint64_t>(length.QuadPart - from) : 0;
  const size_t want = static_cast<size_t>(std::min<uint64_t>(size, remaining));
  const int64_t tail = from + static_cast<int64_t>(remaining - want);
  for (size_t got = 0; got < want;) {
    OVERLAPPED place = {};
    const int64_t offset = tail + static_cast<int64_t>(got);
    place.Offset = static_cast<DWORD>(offset);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD count = 0;
    if (!ReadFile(handle, buffer + got, static_cast<DWORD>(want - got), &count, &place)) {
      if (GetLastError() == ERROR_HANDLE_EOF) return false;  // shortened meanwhile
      setErrorFromSystem();
      return false;
    }
    if (count == 0) return false;
    got += count;
  }
  // A positioned read moves the handle's position: put it back where the
  // stream's reading stands.
  SetFilePointerEx(handle, at, nullptr, FILE_BEGIN);
  return true;
}

long readStreamAt(FILE* stream, uint64_t offset, char* buffer, size_t size) {
  // A read at a given place moves the position of the handle it goes
  // through: each read takes a handle of its own on the same file, so that
  // neither the stream nor another thread's read is moved.
  const HANDLE own = ReOpenFile(streamHandle(stream), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  if (own == INVALID_HANDLE_VALUE) return setErrorFromSystem();
  OVERLAPPED place = {};
  place.Offset = static_cast<DWORD>(offset);
  place.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD count = 0;
  const bool read = ReadFile(own, buffer, static_cast<DWORD>(std::min<size_t>(size, 1u << 30)), &count, &place);
  const DWORD error = GetLastError();
  CloseHandle(own);
  if (read || error == ERROR_HANDLE_EOF) return read ? static_cast<long>(count) : 0;
  setCurrentError(errorCodeFromSystem(error));
  return -1;
}

// ---------------------------------------------------------------- keyboard locks

namespace {

// The lock states of the keyboard of the session: read from the system's
// key states, changed by pressing the lock key for the program.
class SessionKeyboardLocks : public KeyboardLocks {
 public:
  bool read(uint16_t& shiftState, const char*& reason) override {
    (void)reason;
    shiftState = 0;
    for (const Lock& lock : kLocks) {
      if (GetKeyState(lock.key) & 1) shiftState |= lock.bit;
    }
    return true;
  }

  bool write(uint16_t shiftState, const char*& reason) override {
    for (const Lock& lock : kLocks) {
      const bool on = (GetKeyState(lock.key) & 1) != 0;
      if (on == ((shiftState & lock.bit) != 0)) continue;
      INPUT press[2] = {};
      press[0].type = INPUT_KEYBOARD;
      press[0].ki.wVk = lock.key;
      press[1] = press[0];
      press[1].ki.dwFlags = KEYEVENTF_KEYUP;
      if (SendInput(2, press, sizeof press[0]) != 2) {
        reason = "the system refused the key press";
        return false;
      }
    }
    return true;
  }

 private:
  struct Lock {
    WORD key;
    uint16_t bit;
  };
  static constexpr Lock kLocks[] = {{VK_SCROLL, kScrollLock}, {VK_NUMLOCK, kNumLock}, {VK_CAPITAL, kCapsLock}};
};

}  // namespace

KeyboardLocks* findKeyboardLocks(KeyboardSearch& search) {
  static SessionKeyboardLocks locks;
  search = KeyboardSearch();
  return &locks;
}
