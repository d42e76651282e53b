// Prints the code of each key read from the terminal, one per line, until q.
// "wait" as the first argument first waits for keyWaiting() to say yes.
// "fault" makes the probe fault at the second key (a write where nothing is
// mapped), "overflow" overflow its stack there.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/terminal.h"

namespace {

// An address that nothing maps, which no sanitizer checks before the fault.
volatile uintptr_t nowhere = 16;

#pragma GCC diagnostic ignored "-Winfinite-recursion"
int deeper(int depth) {
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  return deeper(depth + 1) + frame[0];
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  bool pollFirst = strcmp(mode, "wait") == 0;
  int keys = 0;
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    if (pollFirst) {
      while (!keyWaiting()) {
      }
    }
    int key = readKey();
    printf("key %d\n", key);
    fflush(stdout);
    if (key == 'q' || key == kNoKeyboard) return 0;
    if (++keys == 2 && strcmp(mode, "fault") == 0) *reinterpret_cast<volatile int*>(nowhere) = 1;
    if (keys == 2 && strcmp(mode, "overflow") == 0) return deeper(0);
  }
}
