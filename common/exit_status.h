// The suite's exit status, one rule for every program:
//   0  everything asked for was done (a question answered No, a help screen);
//   1  something asked for was not done: an operand matched nothing or could
//      not be opened, read, written, deleted or removed, an entry was skipped,
//      a directory could not be searched, an option was wrong, standard output
//      could not be written, or a question was answered for lack of a keyboard.
// A program notes each failure where it happens and goes on as designed; its
// main() returns finishRun() at the end.
#pragma once

// Notes that something asked for was not done: the run ends with status 1.
void noteFailure();

// Whether a failure has been noted in this run.
bool failureNoted();

// Flushes standard output (a failure to write it is reported and noted) and
// returns the run's exit status: 1 after any noted failure, else 0.
int finishRun();
