// The walk's chain of open directories: which levels stay open, and the
// check on the way back up that a level opened again is the one left.
#include "directory_chain.h"

DirectoryChain::~DirectoryChain() { closeAll(); }

void DirectoryChain::closeAll() {
  for (const Level& level : levels_) {
    if (level.open) closeDirectory(level.handle);
  }
  levels_.clear();
  firstOpen_ = 0;
}

DirectoryHandle DirectoryChain::current() const {
  return levels_.empty() ? DirectoryHandle{} : levels_.back().handle;
}

int DirectoryChain::push(DirectoryHandle handle) {
  Level level;
  level.handle = handle;
  levels_.push_back(level);
  if (levels_.size() - firstOpen_ > held_) {
    // The oldest open directory is closed; what it is stays known, so that
    // coming back up can tell that it is still the same one.
    Level& oldest = levels_[firstOpen_++];
    identifyDirectory(oldest.handle, oldest.identity);
    closeDirectory(oldest.handle);
    oldest.handle = DirectoryHandle{};
    oldest.open = false;
  }
  return 0;
}

int DirectoryChain::start(const char* path) {
  closeAll();
  DirectoryHandle handle;
  if (!openDirectory(path, handle)) return -1;
  return push(handle);
}

int DirectoryChain::enter(const char* name) {
  if (levels_.empty()) {
    setCurrentError(kErrorPathNotFound);
    return -1;
  }
  DirectoryHandle handle;
  if (!openSubdirectory(current(), name, handle)) return -1;
  return push(handle);
}

int DirectoryChain::leave() {
  if (levels_.empty()) {
    setCurrentError(kErrorPathNotFound);
    return -1;
  }
  const DirectoryHandle child = levels_.back().handle;
  levels_.pop_back();
  int result = 0;
  if (!levels_.empty() && !levels_.back().open) {
    Level& parent = levels_.back();
    DirectoryHandle handle;
    DirectoryIdentity identity;
    if (!openParentDirectory(child, handle)) {
      result = -1;
    } else if (!identifyDirectory(handle, identity) || identity != parent.identity) {
      // Moved away while the walk was below it: the rest of the way up is
      // not the tree that was searched.
      closeDirectory(handle);
      setCurrentError(kErrorPathNotFound);
      result = -1;
    } else {
      parent.handle = handle;
      parent.open = true;
      firstOpen_ = levels_.size() - 1;
    }
  }
  closeDirectory(child);
  if (result != 0) closeAll();
  return result;
}
