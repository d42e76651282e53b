// Asks with promptChoice and prints the index of each answer as "[n]".
// Arguments: the accepted keys (default "ny") and how many times to ask
// (default 1).
#include <cstdio>
#include <cstdlib>

#include "prompts.h"

int main(int argc, char** argv) {
  const char* keys = argc > 1 ? argv[1] : "ny";
  int count = argc > 2 ? std::atoi(argv[2]) : 1;
  for (int i = 0; i < count; ++i) {
    std::printf("Choose (%s) ? ", keys);
    std::fflush(stdout);
    int choice = promptChoice(keys, "Choose");
    std::printf("[%d]\n", choice);
    std::fflush(stdout);
  }
  return 0;
}
