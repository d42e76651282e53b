/*
 * Keeps one failure flag for the whole run. finishRun turns that flag, or a failed flush of
 * standard output, into status 1. endRun passes the final status to any replacement before it
 * calls exit.
 */
#include "exit_status.h"

#include <cstdlib>

#include "prompts.h"

namespace {
bool failed = false;
RunEnd replacedRunEnd = nullptr;
}  // namespace

void noteFailure() { failed = true; }

bool failureNoted() { return failed; }

int finishRun(int status) {
  if (!finishStandardOutput()) failed = true;
  return (failed || status != 0) ? 1 : 0;
}

void endRun(int status) {
  const int finalStatus = finishRun(status);
  if (replacedRunEnd != nullptr) replacedRunEnd(finalStatus);
  std::exit(finalStatus);
}

void replaceRunEnd(RunEnd runEnd) { replacedRunEnd = runEnd; }
