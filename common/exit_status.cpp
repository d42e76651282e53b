#include "exit_status.h"

#include "prompts.h"

namespace {
bool failed = false;
}  // namespace

void noteFailure() { failed = true; }

bool failureNoted() { return failed; }

int finishRun() {
  if (!finishStandardOutput()) failed = true;
  return failed ? 1 : 0;
}
