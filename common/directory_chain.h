// The chain of open directories a tree walk goes down and back up, on any
// host: the host only opens, identifies and closes directories.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/platform.h"

// The chain of directories from the start of a walk down to the directory
// being searched, each held open: entries are read and acted on relative to
// it, so a path of any length is reached and no symbolic link below the
// start is ever followed. At most `held` directories stay open at once
// (kHeldDirectories unless a test asks for fewer); a directory above them is
// opened again through the one below when the walk comes back, and must
// still be the same directory.
class DirectoryChain {
 public:
  static constexpr size_t kHeldDirectories = 128;

  explicit DirectoryChain(size_t held = kHeldDirectories) : held_(held < 1 ? 1 : held) {}
  ~DirectoryChain();
  DirectoryChain(const DirectoryChain&) = delete;
  DirectoryChain& operator=(const DirectoryChain&) = delete;

  // Starts the chain at `path` as the user wrote it (links in it followed;
  // an empty path is the current directory). 0, or -1 with code 3 when it
  // is missing or no directory, else the reason.
  int start(const char* path);

  // Enters the subdirectory `name` of the current directory, never through a
  // symbolic link. 0, or -1 with the reason (the chain stays where it was).
  int enter(const char* name);

  // Goes back to the directory above the current one. 0, or -1 when it
  // cannot be opened again or is no longer the directory that was left (the
  // chain is then empty: the rest of the way up is not the tree searched).
  int leave();

  // The handle of the current directory, for DirectoryListing and the
  // found-entry operations; a handle of nothing when the chain is empty.
  DirectoryHandle current() const;

  // How many directories the chain holds (the start counts as one).
  size_t depth() const { return levels_.size(); }

 private:
  struct Level {
    DirectoryHandle handle;
    bool open = true;              // false while closed to keep within the held number
    DirectoryIdentity identity;    // known once closed
  };
  int push(DirectoryHandle handle);
  void closeAll();

  size_t held_;
  std::vector<Level> levels_;
  size_t firstOpen_ = 0;  // levels below this index are closed
};
