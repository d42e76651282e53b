// Standard output and error on the console, on Windows: the text reaches the
// console whole. The C runtime hands an unbuffered stream's bytes to the
// system one call at a time (printf a byte a call), and the console decodes
// each write on its own, so a character whose UTF-8 bytes came in two writes
// shows as replacement characters. The programs link with the C library's
// writing calls wrapped (-Wl,--wrap, see brindle_host_start): when the
// stream is standard output or error and that is the console, the text goes
// out here as UTF-16 through WriteConsoleW, at once, whole characters at a
// time; any other stream goes to the C library as before.
// windows.h first: the other system headers build on it.
#include "platform/platform_internal_windows.h"

#include <io.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "utf8_text.h"

extern "C" {
int __real___mingw_vfprintf(FILE* stream, const char* format, va_list arguments);
int __real_fputs(const char* text, FILE* stream);
int __real_puts(const char* text);
int __real_fputc(int c, FILE* stream);
int __real_putc(int c, FILE* stream);
int __real_putchar(int c);
size_t __real_fwrite(const void* bytes, size_t size, size_t count, FILE* stream);
int __real_fflush(FILE* stream);
int __mingw_vsnprintf(char* buffer, size_t size, const char* format, va_list arguments);
}

namespace {

// Standard output or error, as far as its writing here goes.
struct ConsoleStream {
  HANDLE handle = nullptr;  // the handle behind the stream when last looked at
  bool console = false;     // whether that handle is the console's
  char held[4];             // the start of a character whose rest has not come yet
  size_t heldCount = 0;
};

ConsoleStream standardStreams[2];  // output, error
SRWLOCK streamsLock = SRWLOCK_INIT;

// Holds the lock on the streams' state while it lives.
class StreamsLocked {
 public:
  StreamsLocked() { AcquireSRWLockExclusive(&streamsLock); }
  ~StreamsLocked() { ReleaseSRWLockExclusive(&streamsLock); }
  StreamsLocked(const StreamsLocked&) = delete;
  StreamsLocked& operator=(const StreamsLocked&) = delete;
};

// The state of `stream` when it is standard output or error on the console
// (the lock held), else null. The handle is looked at on every write, so that
// a stream moved to another handle (a file, a pipe) is written as that.
ConsoleStream* consoleStreamOf(FILE* stream) {
  const int index = stream == stdout ? 0 : stream == stderr ? 1 : -1;
  if (index < 0) return nullptr;
  const int descriptor = _fileno(stream);
  const HANDLE handle = descriptor < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  ConsoleStream& known = standardStreams[index];
  if (handle != known.handle) {
    DWORD mode;
    known.handle = handle;
    known.console = handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
    known.heldCount = 0;
  }
  return known.console ? &known : nullptr;
}

// Writes UTF-8 that ends with a whole character to the console, a piece at
// a time, each piece whole characters.
bool writeUtf8(HANDLE console, const char* text, size_t size) {
  constexpr size_t kPiece = 1 << 16;
  for (size_t done = 0; done < size;) {
    size_t piece = size - done;
    if (piece > kPiece) piece = wholeUtf8Length(text + done, kPiece);
    const std::wstring wide = wideFromUtf8(text + done, piece);
    if (!writeConsoleWide(console, wide.data(), wide.size())) return false;
    done += piece;
  }
  return true;
}

// Writes UTF-8 to the console: whole characters at once, the start of a
// character that is not complete kept until its rest comes. Anything in the
// C library's buffer of the stream goes first.
bool writeWhole(ConsoleStream& out, FILE* stream, const char* bytes, size_t size) {
  __real_fflush(stream);
  std::string text(out.held, out.heldCount);
  text.append(bytes, size);
  const size_t whole = wholeUtf8Length(text.data(), text.size());
  out.heldCount = text.size() - whole;
  memcpy(out.held, text.data() + whole, out.heldCount);
  if (writeUtf8(out.handle, text.data(), whole)) return true;
  stream->_flag |= _IOERR;  // as a failed write through the C library marks it
  return false;
}

// Writes the bytes held for `out` as they are (the console shows what it
// makes of them): the program goes on elsewhere or ends.
void writeHeld(ConsoleStream& out) {
  if (out.heldCount == 0) return;
  writeUtf8(out.handle, out.held, out.heldCount);
  out.heldCount = 0;
}

void writeAllHeldLocked() {
  for (ConsoleStream& out : standardStreams) {
    if (out.console) writeHeld(out);
  }
}

void writeAllHeld() {
  StreamsLocked locked;
  writeAllHeldLocked();
}

// At exit a thread that the system has already ended may have left the lock
// taken: then nothing is written rather than the exit waiting for ever.
void writeAllHeldAtExit() {
  if (!TryAcquireSRWLockExclusive(&streamsLock)) return;
  writeAllHeldLocked();
  ReleaseSRWLockExclusive(&streamsLock);
}

enum class ConsoleWrite { kNotConsole, kWritten, kFailed };

// Writes UTF-8 text to `stream` when it is standard output or error and that
// is the console; kNotConsole for any other stream, which the caller writes
// through the C library.
ConsoleWrite writeIfConsole(FILE* stream, const char* bytes, size_t size) {
  if (stream != stdout && stream != stderr) return ConsoleWrite::kNotConsole;
  StreamsLocked locked;
  ConsoleStream* out = consoleStreamOf(stream);
  if (out == nullptr) return ConsoleWrite::kNotConsole;
  return writeWhole(*out, stream, bytes, size) ? ConsoleWrite::kWritten : ConsoleWrite::kFailed;
}

}  // namespace

void takeConsoleStreams() { atexit(writeAllHeldAtExit); }

// ---------------------------------------------------------------- the C library's calls

extern "C" {

int __wrap___mingw_vfprintf(FILE* stream, const char* format, va_list arguments) {
  if (stream != stdout && stream != stderr) return __real___mingw_vfprintf(stream, format, arguments);
  char small[512];
  va_list again;
  va_copy(again, arguments);
  const int length = __mingw_vsnprintf(small, sizeof small, format, arguments);
  std::string large;
  if (length >= static_cast<int>(sizeof small)) {
    large.resize(static_cast<size_t>(length) + 1);
    __mingw_vsnprintf(large.data(), large.size(), format, again);
  }
  va_end(again);
  if (length < 0) return length;
  const char* text = large.empty() ? small : large.data();
  switch (writeIfConsole(stream, text, static_cast<size_t>(length))) {
    case ConsoleWrite::kWritten: return length;
    case ConsoleWrite::kFailed: return -1;
    case ConsoleWrite::kNotConsole: break;
  }
  return __real_fwrite(text, 1, static_cast<size_t>(length), stream) == static_cast<size_t>(length) ? length : -1;
}

int __wrap_fputs(const char* text, FILE* stream) {
  switch (writeIfConsole(stream, text, strlen(text))) {
    case ConsoleWrite::kWritten: return 0;
    case ConsoleWrite::kFailed: return EOF;
    case ConsoleWrite::kNotConsole: break;
  }
  return __real_fputs(text, stream);
}

int __wrap_puts(const char* text) {
  std::string line = text;
  line += '\n';
  switch (writeIfConsole(stdout, line.data(), line.size())) {
    case ConsoleWrite::kWritten: return 0;
    case ConsoleWrite::kFailed: return EOF;
    case ConsoleWrite::kNotConsole: break;
  }
  return __real_puts(text);
}

int __wrap_fputc(int c, FILE* stream) {
  const char byte = static_cast<char>(c);
  switch (writeIfConsole(stream, &byte, 1)) {
    case ConsoleWrite::kWritten: return static_cast<unsigned char>(byte);
    case ConsoleWrite::kFailed: return EOF;
    case ConsoleWrite::kNotConsole: break;
  }
  return __real_fputc(c, stream);
}

int __wrap_putc(int c, FILE* stream) {
  if (stream == stdout || stream == stderr) return __wrap_fputc(c, stream);
  return __real_putc(c, stream);
}

int __wrap_putchar(int c) {
  const char byte = static_cast<char>(c);
  switch (writeIfConsole(stdout, &byte, 1)) {
    case ConsoleWrite::kWritten: return static_cast<unsigned char>(byte);
    case ConsoleWrite::kFailed: return EOF;
    case ConsoleWrite::kNotConsole: break;
  }
  return __real_putchar(c);
}

size_t __wrap_fwrite(const void* bytes, size_t size, size_t count, FILE* stream) {
  if ((stream == stdout || stream == stderr) && size != 0 && count <= SIZE_MAX / size) {
    switch (writeIfConsole(stream, static_cast<const char*>(bytes), size * count)) {
      case ConsoleWrite::kWritten: return count;
      case ConsoleWrite::kFailed: return 0;
      case ConsoleWrite::kNotConsole: break;
    }
  }
  return __real_fwrite(bytes, size, count, stream);
}

// A flush hands the console everything, the start of a character held for
// its rest included.
int __wrap_fflush(FILE* stream) {
  if (stream == nullptr) {
    writeAllHeld();
  } else if (stream == stdout || stream == stderr) {
    StreamsLocked locked;
    if (ConsoleStream* out = consoleStreamOf(stream)) writeHeld(*out);
  }
  return __real_fflush(stream);
}

}  // extern "C"
