// Prints the code of each key read from the terminal, one per line, until q.
// "wait" as the first argument first waits for keyWaiting() to say yes.
#include <cstdio>
#include <cstring>

#include "platform/terminal.h"

int main(int argc, char** argv) {
  bool pollFirst = argc > 1 && strcmp(argv[1], "wait") == 0;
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
  }
}
