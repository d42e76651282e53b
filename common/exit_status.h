// The suite's exit status, one rule for every program:
//   0  everything asked for was done (a question answered No, a help screen,
//      the version lines);
//   1  something asked for was not done: an operand matched nothing or could
//      not be opened, read, written, deleted or removed, an entry was skipped,
//      a directory could not be searched, an option was wrong, standard output
//      could not be written, or a question was answered for lack of a keyboard.
// A program notes each failure where it happens and goes on as it always did; its
// main() returns finishRun() at the end, and a path that ends the program at
// once calls endRun(). A signal that ends a program ends it as the signal's
// default action would, so its parent sees the signal, not a status.
#pragma once

// Notes that something asked for was not done: the run ends with status 1.
void noteFailure();

// Whether a failure has been noted in this run.
bool failureNoted();

// Flushes standard output (a failure to write it is reported and noted) and
// returns the run's exit status: 1 after any noted failure or when `status`,
// the status a program's own rules give at this point, is not 0; else 0.
int finishRun(int status = 0);

// Ends the program now with finishRun(status): help screens, option errors
// and failures after which nothing more is done.
[[noreturn]] void endRun(int status);

// What endRun() does once the status is known; the default ends the process
// with exit(). Code that must live on after a run's end (the command-line
// fuzzer) installs its own, which must not return. Null restores the default.
using RunEnd = void (*)(int status);
void replaceRunEnd(RunEnd runEnd);
