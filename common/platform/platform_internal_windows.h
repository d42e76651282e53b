// Pieces that the Windows host's own files share; nothing outside the
// Windows host files includes this.
#pragma once

#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <cstdio>
#include <string>

// UTF-8, the suite's own encoding of names, and the system's UTF-16. A name
// ends at its first NUL; text given with its length (at most 2 GiB) is
// converted whole, NULs included. Bytes that are not UTF-8 become U+FFFD.
std::wstring wideFromUtf8(const char* text);
std::wstring wideFromUtf8(const std::string& text);
std::wstring wideFromUtf8(const char* text, size_t length);
std::string utf8FromWide(const wchar_t* text, size_t length);
std::string utf8FromWide(const std::wstring& text);

// The system's path for a path as the user wrote it (hostPath): absolute and
// with the long-path prefix when it is too long for the plain form. False
// with code 15 for a drive that does not exist.
bool systemPath(const char* path, std::wstring& wide);

// The system's code for a user's disk quota that is used up
// (ERROR_DISK_QUOTA_EXCEEDED), which the cross compiler's headers lack.
constexpr DWORD kSystemDiskQuotaExceeded = 1295;

// Maps a system error (GetLastError) onto the suite's code: the system's
// codes below 90 are the DOS codes themselves; a few later ones have a DOS
// meaning of their own.
uint16_t errorCodeFromSystem(DWORD error);

// Sets the current error number from GetLastError() and returns -1.
int setErrorFromSystem();

// The DOS attribute bits of a system attribute set: the four file bits as
// they are, the directory bit for a real directory only (a reparse point is
// never taken for the directory it leads to).
uint16_t attributesFromSystem(DWORD attributes);

// The system attribute set with the DOS bits `attributes` (read-only,
// hidden, system, archive) in place of the present ones.
DWORD systemAttributesWith(DWORD present, uint16_t attributes);

// A console handle as the int of consoleDescriptor(): the system keeps handle
// values within 32 bits, so they pass through an int unchanged.
inline int descriptorFromHandle(HANDLE handle) {
  return static_cast<int>(reinterpret_cast<intptr_t>(handle));
}

// Opens `name` inside the directory `directory` (relative to its handle, so
// that no path is rebuilt and no link on the way is taken). `asItself`: a
// reparse point at the name itself is opened as itself, never followed.
// `options` are NtCreateFile's create options (FILE_DIRECTORY_FILE ...),
// `disposition` its FILE_OPEN, FILE_OPEN_IF or FILE_CREATE.
// INVALID_HANDLE_VALUE with the current error number set on failure.
HANDLE openRelative(HANDLE directory, const wchar_t* name, ACCESS_MASK access, ULONG share,
                    ULONG options, bool asItself = true, ULONG disposition = FILE_OPEN);

// The system time of a FILETIME, as time_t (seconds since 1970, UTC).
time_t timeFromFileTime(const FILETIME& time);
time_t timeFromFileTime(LARGE_INTEGER time);

// The handle under a C stream.
HANDLE streamHandle(FILE* stream);

// Writes UTF-16 text to the console's screen buffer `console`, all of it;
// false when the console takes no more.
bool writeConsoleWide(HANDLE console, const wchar_t* text, size_t length);

// Makes standard output and error that are the console hand it, at exit,
// the start of a character still held for its rest. Called at the program's
// start; only a program linked with the C library's writing calls wrapped
// (brindle_host_start) has it, and it is what brings in their wrappers.
void takeConsoleStreams();

// Makes Ctrl-C, Ctrl-Break and the console's other control events end the
// program with a failure status, after every console control handler added
// later has run. Called first thing at the program's start.
void takeConsoleEvents();

// Sets the console to take UTF-8 while the program runs, when standard
// output or error goes to it (its own code page comes back on the way out).
void prepareConsoleOutput();
