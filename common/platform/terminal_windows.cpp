// The host layer's console on Windows: keys from the console's input buffer
// (CONIN$, never standard input) as the PC keyboard's codes, text to the
// console's screen buffer (CONOUT$) as UTF-16, so that code page 437 glyphs
// and UTF-8 names show whatever the console's own code page; the console's
// modes and code page come back on every way out, Ctrl-C and Ctrl-Break
// included.
// windows.h first: the other system headers build on it.
#include "platform/platform_internal_windows.h"

#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "code_page_437.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "terminal_modes.h"

namespace {

// ---------------------------------------------------------------- the console

HANDLE consoleIn = nullptr;   // null: not tried yet
HANDLE consoleOut = nullptr;
DWORD savedInputMode = 0;
DWORD savedOutputMode = 0;
UINT savedOutputCodePage = 0;
volatile LONG keyModeActive = 0;
volatile LONG modesDescriptor = -1;  // where the bytes whose modes are followed went
volatile LONG outputChanged = 0;
bool keyboardGone = false;

HANDLE openConsole(const wchar_t* name) {
  const HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD mode;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

BOOL WINAPI restoreOnConsoleEnd(DWORD) {
  restoreTerminal();
  return FALSE;  // the next handler ends the program
}

// The program's last console control handler (taken at its start, so called
// after every handler added later: the modes restored, a half-written file
// marked for deletion). Ctrl-C, Ctrl-Break, a closed console, a logoff or a
// shutdown ends the program with the status Windows gives a program that its
// console ended, a failure to any caller; left to the host, wine ends it on
// Ctrl-C with status 0, which a script would take for success.
BOOL WINAPI endOnConsoleEvent(DWORD) {
  ExitProcess(STATUS_CONTROL_C_EXIT);
  return TRUE;
}

void takeConsoleEnd() {
  static bool taken = false;
  if (taken) return;
  taken = true;
  atexit(restoreTerminal);
  SetConsoleCtrlHandler(restoreOnConsoleEnd, TRUE);
}

HANDLE outputHandle() {
  if (consoleOut == nullptr) {
    consoleOut = openConsole(L"CONOUT$");
    if (consoleOut != INVALID_HANDLE_VALUE) {
      // Escape sequences are the screen's own where the console takes them.
      GetConsoleMode(consoleOut, &savedOutputMode);
      savedOutputCodePage = GetConsoleOutputCP();
      if (SetConsoleMode(consoleOut, savedOutputMode | ENABLE_PROCESSED_OUTPUT |
                                         ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
        InterlockedExchange(&outputChanged, 1);
      }
      takeConsoleEnd();
    }
  }
  return consoleOut;
}

HANDLE inputHandle() {
  if (consoleIn == nullptr) {
    consoleIn = openConsole(L"CONIN$");
    if (consoleIn != INVALID_HANDLE_VALUE && !GetConsoleMode(consoleIn, &savedInputMode)) {
      CloseHandle(consoleIn);
      consoleIn = INVALID_HANDLE_VALUE;
    }
  }
  return consoleIn;
}

// Keys one at a time, no echo; Ctrl-C and Ctrl-Break still end the program
// (through the control handler, which restores the modes first).
bool enterKeyMode() {
  if (keyModeActive) return true;
  if (inputHandle() == INVALID_HANDLE_VALUE || keyboardGone) return false;
  takeConsoleEnd();
  const DWORD mode = (savedInputMode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT |
                                         ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT)) |
                     ENABLE_PROCESSED_INPUT;
  InterlockedExchange(&keyModeActive, 1);
  SetConsoleMode(consoleIn, mode);
  return true;
}

void writeWide(const std::wstring& text) {
  const HANDLE out = outputHandle();
  if (out != INVALID_HANDLE_VALUE) writeConsoleWide(out, text.data(), text.size());
}

// ---------------------------------------------------------------- keys

std::deque<int> pending;  // codes not yet returned

void pushTwoCode(int first, int second) {
  pending.push_back(first);
  pending.push_back(second);
}

// The PC keyboard's scan code of a cursor or editing key (given after 0xE0).
int editingScanCode(WORD key) {
  switch (key) {
    case VK_UP: return 0x48;
    case VK_DOWN: return 0x50;
    case VK_LEFT: return 0x4B;
    case VK_RIGHT: return 0x4D;
    case VK_HOME: return 0x47;
    case VK_END: return 0x4F;
    case VK_PRIOR: return 0x49;
    case VK_NEXT: return 0x51;
    case VK_INSERT: return 0x52;
    case VK_DELETE: return 0x53;
    default: return 0;
  }
}

// The scan code of a function key (given after 0).
int functionScanCode(WORD key) {
  if (key >= VK_F1 && key <= VK_F10) return 0x3B + (key - VK_F1);
  if (key == VK_F11) return 0x85;
  if (key == VK_F12) return 0x86;
  return 0;
}

// Turns one key press into codes; keys the programs have no code for (a
// shift key alone, say) give none.
void decodeKey(const KEY_EVENT_RECORD& key) {
  const wchar_t character = key.uChar.UnicodeChar;
  for (WORD repeat = 0; repeat < std::max<WORD>(key.wRepeatCount, 1); ++repeat) {
    if (int scan = editingScanCode(key.wVirtualKeyCode)) {
      pushTwoCode(kKeyExtended, scan);
    } else if (int scan = functionScanCode(key.wVirtualKeyCode)) {
      pushTwoCode(kKeyFunction, scan);
    } else if (character == L'\r' || character == L'\n') {
      pending.push_back(kKeyEnter);
    } else if (character == 0x7F) {
      pending.push_back(kKeyBackspace);
    } else if (character == 0 && key.wVirtualKeyCode == VK_SPACE &&
               (key.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED))) {
      pushTwoCode(kKeyFunction, 3);  // Ctrl-Space, as the PC keyboard gives it
    } else if (character != 0) {
      // A character beyond ASCII comes as its UTF-8 bytes, as from a
      // terminal in a UTF-8 locale.
      const std::string text = utf8FromWide(&character, 1);
      for (unsigned char byte : text) pending.push_back(byte);
    }
  }
}

// Reads console events until a key is decoded; waits at most timeoutMs
// (INFINITE for ever). False when nothing came in time or the console is gone.
bool readMore(DWORD timeoutMs) {
  for (;;) {
    if (WaitForSingleObject(consoleIn, timeoutMs) != WAIT_OBJECT_0) return false;
    INPUT_RECORD records[16];
    DWORD count = 0;
    if (!ReadConsoleInputW(consoleIn, records, 16, &count)) {
      keyboardGone = true;
      return false;
    }
    for (DWORD i = 0; i < count; ++i) {
      if (records[i].EventType == KEY_EVENT && records[i].Event.KeyEvent.bKeyDown) {
        decodeKey(records[i].Event.KeyEvent);
      }
    }
    if (!pending.empty()) return true;
  }
}

}  // namespace

// ---------------------------------------------------------------- keyboard

bool writeConsoleWide(HANDLE console, const wchar_t* text, size_t length) {
  size_t done = 0;
  while (done < length) {
    size_t piece = std::min<size_t>(length - done, 16384);
    // The two halves of a surrogate pair go in the same write, as every
    // character's code units do.
    if (piece < length - done && IS_HIGH_SURROGATE(text[done + piece - 1])) --piece;
    DWORD written = 0;
    if (!WriteConsoleW(console, text + done, static_cast<DWORD>(piece), &written, nullptr) || written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

void takeConsoleEvents() { SetConsoleCtrlHandler(endOnConsoleEvent, TRUE); }

int readKey() {
  if (!enterKeyMode()) return kNoKeyboard;
  if (pending.empty() && !readMore(INFINITE)) return kNoKeyboard;
  const int code = pending.front();
  pending.pop_front();
  return code;
}

// No program is stopped and continued by its console.
int readKeyOrContinued() { return readKey(); }

uint32_t continuesAfterStop() { return 0; }

int readKeyUnlessContinued(uint32_t) { return readKey(); }

bool keyWaiting() {
  if (!pending.empty()) return true;
  if (!enterKeyMode()) return false;
  return readMore(0);
}

bool hasKeyboard() { return inputHandle() != INVALID_HANDLE_VALUE && !keyboardGone; }

bool takeKeyboard() { return enterKeyMode(); }

void restoreTerminalModesAt(int descriptor) {
  takeConsoleEnd();
  InterlockedExchange(&modesDescriptor, descriptor);
}

void restoreTerminal() {
  // The modes first, while the console still takes control sequences.
  if (modesDescriptor >= 0) {
    char bytes[kTerminalModesResetSize];
    size_t length = takeTerminalModesReset(bytes);
    if (length > 0) _write(modesDescriptor, bytes, static_cast<unsigned>(length));
  }
  if (InterlockedExchange(&keyModeActive, 0) != 0) SetConsoleMode(consoleIn, savedInputMode);
  if (InterlockedExchange(&outputChanged, 0) != 0) {
    SetConsoleMode(consoleOut, savedOutputMode);
    SetConsoleOutputCP(savedOutputCodePage);
  }
}

int consoleDescriptor() {
  const HANDLE out = outputHandle();
  return out == INVALID_HANDLE_VALUE ? -1 : descriptorFromHandle(out);
}

// ---------------------------------------------------------------- console

void consoleWrite(const char* bytes, size_t length) {
  if (outputHandle() == INVALID_HANDLE_VALUE || length == 0) return;
  std::string text;
  writeCp437AsUtf8(bytes, length, [&text](const char* piece, size_t size) {
    text.append(piece, size);
    return true;
  });
  writeWide(wideFromUtf8(text.data(), text.size()));
}

void consoleWrite(const char* text) { consoleWrite(text, strlen(text)); }

void consolePutChar(char c) { consoleWrite(&c, 1); }

void consoleWriteRaw(const char* bytes, size_t length) {
  if (outputHandle() != INVALID_HANDLE_VALUE) writeWide(wideFromUtf8(bytes, length));
}

// The console takes UTF-16 from the programs, which hand it UTF-8.
bool consoleUsesUtf8() { return true; }

void beep(unsigned hertz, unsigned milliseconds) {
  if (outputHandle() == INVALID_HANDLE_VALUE) return;
  if (!Beep(hertz, milliseconds)) {
    writeWide(L"\a");
    Sleep(milliseconds);
  }
}

ScreenSize screenSize() {
  ScreenSize size;
  CONSOLE_SCREEN_BUFFER_INFO information;
  if (outputHandle() != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(consoleOut, &information)) {
    const int rows = information.srWindow.Bottom - information.srWindow.Top + 1;
    const int columns = information.srWindow.Right - information.srWindow.Left + 1;
    if (rows > 0 && columns > 0) {
      size.rows = rows;
      size.columns = columns;
    }
  }
  return size;
}

void prepareConsoleOutput() {
  if (!streamIsTerminal(stdout) && !streamIsTerminal(stderr)) return;
  if (outputHandle() != INVALID_HANDLE_VALUE && GetConsoleOutputCP() != CP_UTF8) {
    InterlockedExchange(&outputChanged, 1);
    SetConsoleOutputCP(CP_UTF8);
  }
}

// ---------------------------------------------------------------- code page 437

// Text for the console goes out as UTF-8 of the glyphs, which the console
// is set to take while the program runs (prepareConsoleOutput); a file or a
// pipe gets the bytes as they are, as the programs wrote them.
bool cp437NeedsTranslation(FILE* stream) { return streamIsTerminal(stream); }

namespace {

// Blanks the console's rows from `rowsUp` above the cursor's down to the
// cursor's own (or, `toWindowEnd`, to the window's last) and puts the cursor
// at the start of the first: through the console's own calls, which every
// console takes (one without virtual-terminal processing, as older Windows
// and wine, shows an escape sequence as text). False when `stream` is not
// the console.
bool blankConsoleRows(FILE* stream, int rowsUp, bool toWindowEnd) {
  fflush(stream);
  const HANDLE out = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  CONSOLE_SCREEN_BUFFER_INFO information;
  if (out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(out, &information)) return false;
  const int row = information.dwCursorPosition.Y;
  const COORD start = {0, static_cast<SHORT>(std::max(0, row - rowsUp))};
  const int last = toWindowEnd ? std::max<int>(row, information.srWindow.Bottom) : row;
  const DWORD cells = static_cast<DWORD>(information.dwSize.X) * static_cast<DWORD>(last - start.Y + 1);
  DWORD written = 0;
  FillConsoleOutputCharacterW(out, L' ', cells, start, &written);
  FillConsoleOutputAttribute(out, information.wAttributes, cells, start, &written);
  SetConsoleCursorPosition(out, start);
  return true;
}

}  // namespace

void eraseTerminalLine(FILE* stream) {
  if (!blankConsoleRows(stream, 0, false)) fputs("\r\033[K", stream);
}

void eraseTerminalRowsFrom(FILE* stream, int rowsUp) {
  if (!blankConsoleRows(stream, rowsUp, true)) fprintf(stream, "\033[%dA\r\033[J", rowsUp);
}

// The console decodes each write on its own: a character whose UTF-8 bytes
// reach it in two writes shows as two replacement characters. Console
// streams are unbuffered, and the runtime hands an unbuffered stream's bytes
// to the system one at a time, so the text goes out in one write of its own.
bool writeTranslatedCp437(FILE* stream, const char* text, size_t size) {
  if (fflush(stream) != 0) return false;
  const int descriptor = _fileno(stream);
  size_t done = 0;
  while (done < size) {
    const int written = _write(descriptor, text + done, static_cast<unsigned>(std::min<size_t>(size - done, 1 << 20)));
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}
