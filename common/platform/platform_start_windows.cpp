// The start of every program on Windows, before its main(): the programs
// link with --wrap=main, so that the system's entry comes here first.
// windows.h first: the other system headers build on it.
#include "platform/platform_internal_windows.h"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cwchar>
#include <string>
#include <vector>

// Every program starts here (the build links with --wrap=main): the
// arguments as the user typed them, in UTF-8, where the C runtime gives them
// in the ANSI code page ('?' for what it cannot show), and standard input,
// output and error without the runtime's CR LF translation, so that the
// bytes written are the bytes the programs mean; and a Ctrl-C ends it with
// a failure status once everything that must be put right is.
extern "C" int __real_main(int argc, char** argv, char** envp);
extern "C" int __wrap_main(int argc, char** argv, char** envp) {
  takeConsoleEvents();
  _fmode = _O_BINARY;
  for (int fd = 0; fd <= 2; ++fd) _setmode(fd, _O_BINARY);
  prepareConsoleOutput();
  takeConsoleStreams();
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  static std::vector<std::string> texts;
  static std::vector<char*> pointers;
  if (wide != nullptr && count >= 1) {
    for (int i = 0; i < count; ++i) texts.push_back(utf8FromWide(wide[i], wcslen(wide[i])));
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    LocalFree(wide);
    return __real_main(count, pointers.data(), envp);
  }
  return __real_main(argc, argv, envp);
}

