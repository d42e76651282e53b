// The standard input, output and error of a program that was started with
// one of them closed (`prog >&-`, `prog <&-`, a careless parent).
#pragma once

// Called first in every program's main(), before anything is opened: each of
// descriptors 0, 1 and 2 that is closed is held open on /dev/null, so that no
// file the program opens later takes its number and receives what was meant
// for the terminal (a progress line written into restored data, a help
// screen on the console). The hold is opened for the other direction (output
// descriptors for reading, input for writing), so that a write to a closed
// output still fails as it did, and the run still ends with status 1.
void holdStandardDescriptors();
