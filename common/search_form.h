// The names a directory search gives and the search forms it takes: the
// system's simple wildcards, the same on every host.
#pragma once

// True for "." and "..", which every directory search returns.
bool isDotOrDotDot(const char* name);

// Whether `name` matches the search form `form`, the system's own wildcards:
// '*' any run, '?' any one character, '.' a dot or the end of a name when the
// rest of the form can match nothing; ASCII letters without regard to case.
bool matchesSystemWildcard(const char* form, const char* name);
