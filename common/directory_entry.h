// Filling the entries that a reading of a directory gives, the same way on
// every host: which entries a search's include set takes, their names and
// their packed dates.
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

#include "platform/platform.h"

// Whether a search with the include set `include` returns an entry with
// `attributes`: its hidden, system, volume and directory bits are all in the
// set, and under kFindDirectoriesOnly it is a directory.
bool searchIncludes(uint16_t include, uint16_t attributes);

// Sets the entry's name, cut to what the entry holds, and its length.
void setEntryName(FindEntry& entry, std::string_view name);

// Packs the entry's three dates from host times. The entries of a directory
// often share their seconds and turning a time into local time is the
// dearest part of an entry, so `memo` remembers the last time packed of each
// kind (last write, creation, last access); a creation or access time equal
// to the last write costs nothing more.
void packEntryDates(FindEntry& entry, time_t written, time_t created, time_t accessed,
                    DirectoryListing::PackedDate (&memo)[3]);
