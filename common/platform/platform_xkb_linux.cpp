// The keyboard lock states of an X display, through the X keyboard extension
// (XKB), as the desktop's own lock-key tools change them. libX11 is loaded at
// run time, so a machine without X (a server, a console-only system) needs no
// X library; the X headers give only the types.
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <future>
#include <memory>
#include <thread>

#include "platform/platform_console.h"
#include "platform/platform_internal_linux.h"

// After the suite's headers: Xlib defines macros such as Bool and Status.
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <string>

namespace {

// The libX11 entry points used here, typed by their own declarations.
struct XLibrary {
  decltype(&XkbOpenDisplay) openDisplay = nullptr;
  decltype(&XCloseDisplay) closeDisplay = nullptr;
  decltype(&XSync) sync = nullptr;
  decltype(&XSetErrorHandler) setErrorHandler = nullptr;
  decltype(&XGetErrorText) getErrorText = nullptr;
  decltype(&XInternAtom) internAtom = nullptr;
  decltype(&XkbGetState) getState = nullptr;
  decltype(&XkbLockModifiers) lockModifiers = nullptr;
  decltype(&XkbKeysymToModifiers) keysymToModifiers = nullptr;
  decltype(&XkbGetNamedIndicator) getNamedIndicator = nullptr;
  decltype(&XkbSetNamedIndicator) setNamedIndicator = nullptr;

  // Loads libX11 and binds every entry point; false with the loader's reason.
  bool load(const char*& reason) {
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      reason = dlerror();
      return false;
    }
    bool bound = bind(library, "XkbOpenDisplay", openDisplay) &&
                 bind(library, "XCloseDisplay", closeDisplay) && bind(library, "XSync", sync) &&
                 bind(library, "XSetErrorHandler", setErrorHandler) &&
                 bind(library, "XGetErrorText", getErrorText) &&
                 bind(library, "XInternAtom", internAtom) &&
                 bind(library, "XkbGetState", getState) &&
                 bind(library, "XkbLockModifiers", lockModifiers) &&
                 bind(library, "XkbKeysymToModifiers", keysymToModifiers) &&
                 bind(library, "XkbGetNamedIndicator", getNamedIndicator) &&
                 bind(library, "XkbSetNamedIndicator", setNamedIndicator);
    if (!bound) reason = dlerror();
    return bound;
  }

  template <typename Function>
  static bool bind(void* library, const char* name, Function*& function) {
    function = reinterpret_cast<Function*>(dlsym(library, name));
    return function != nullptr;
  }
};

// Each lock: its shift-state bit, the key that locks it and the indicator
// that shows it. A lock whose key sets a modifier in the display's keymap is
// that modifier's locked state (Num Lock and Caps Lock as a rule); a lock
// without one (Scroll Lock in the usual keymaps) is its named indicator's
// state, which is what the desktop's tools read and set for it.
struct XLock {
  uint16_t bit;
  KeySym key;
  const char* indicator;
};
constexpr XLock kXLocks[] = {
    {kScrollLock, XK_Scroll_Lock, "Scroll Lock"},
    {kNumLock, XK_Num_Lock, "Num Lock"},
    {kCapsLock, XK_Caps_Lock, "Caps Lock"},
};

// The first X protocol error seen while the handler is installed.
int xErrorCode = 0;
int noteXError(Display*, XErrorEvent* event) {
  if (xErrorCode == 0) xErrorCode = event->error_code;
  return 0;
}

class DisplayKeyboardLocks : public KeyboardLocks {
 public:
  ~DisplayKeyboardLocks() override {
    if (display_ != nullptr) x_.closeDisplay(display_);
  }

  // Connects to the display in DISPLAY; false with the problem noted.
  bool open(LinuxKeyboardSearch& search) {
    const char* name = getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
      search.display = DisplayProblem::kNotNamed;
      return false;
    }
    search.displayName = name;
    if (!x_.load(search.libraryError)) {
      search.display = DisplayProblem::kNoLibrary;
      return false;
    }
    Opened opened;
    if (!openWithin(name, kDisplayAnswerTime, opened)) {
      search.display = DisplayProblem::kNoAnswer;
      search.displayWaitSeconds = static_cast<int>(kDisplayAnswerTime.count());
      return false;
    }
    display_ = opened.display;
    if (display_ == nullptr) {
      search.display = opened.reason == XkbOD_ConnectionRefused
                           ? DisplayProblem::kCannotOpen
                           : DisplayProblem::kNoKeyboardExtension;
      return false;
    }
    x_.setErrorHandler(noteXError);
    for (size_t i = 0; i < kLockCount; ++i) {
      modifiers_[i] = x_.keysymToModifiers(display_, kXLocks[i].key);
      indicators_[i] = x_.internAtom(display_, kXLocks[i].indicator, False);
    }
    return true;
  }

  bool read(uint16_t& shiftState, const char*& reason) override {
    XkbStateRec state;
    xErrorCode = 0;
    Status status = x_.getState(display_, XkbUseCoreKbd, &state);
    if (status != Success) return failed(status, reason);
    shiftState = 0;
    for (size_t i = 0; i < kLockCount; ++i) {
      if (isOn(i, state.locked_mods)) shiftState |= kXLocks[i].bit;
    }
    if (xErrorCode != 0) return failed(xErrorCode, reason);
    return true;
  }

  // Changes only the locks whose state differs from the display's, so that
  // a lock the options leave alone is never touched.
  bool write(uint16_t shiftState, const char*& reason) override {
    uint16_t current = 0;
    if (!read(current, reason)) return false;
    unsigned affect = 0, values = 0;
    xErrorCode = 0;
    for (size_t i = 0; i < kLockCount; ++i) {
      bool wanted = (shiftState & kXLocks[i].bit) != 0;
      if (wanted == ((current & kXLocks[i].bit) != 0)) continue;
      if (modifiers_[i] != 0) {
        affect |= modifiers_[i];
        if (wanted) values |= modifiers_[i];
      } else {
        x_.setNamedIndicator(display_, indicators_[i], True, wanted ? True : False, False,
                             nullptr);
      }
    }
    if (affect != 0) x_.lockModifiers(display_, XkbUseCoreKbd, affect, values);
    x_.sync(display_, False);
    if (xErrorCode != 0) return failed(xErrorCode, reason);
    return true;
  }

 private:
  static constexpr size_t kLockCount = sizeof kXLocks / sizeof kXLocks[0];
  // How long a display may take to answer the connection: a stale forwarded
  // display, or a server that has stopped, accepts and then says nothing.
  static constexpr std::chrono::seconds kDisplayAnswerTime{5};

  struct Opened {
    Display* display = nullptr;
    int reason = 0;
  };

  // Connects in a thread of its own and waits for it at most `limit`: Xlib
  // waits for the server's answer without a time limit. A thread still
  // waiting is left behind, touching nothing of ours, and ends with the
  // program.
  bool openWithin(const char* name, std::chrono::seconds limit, Opened& opened) {
    auto promise = std::make_shared<std::promise<Opened>>();
    std::future<Opened> answer = promise->get_future();
    std::thread([promise, openDisplay = x_.openDisplay, name = std::string(name)] {
      Opened result;
      int eventBase = 0, errorBase = 0;
      int major = XkbMajorVersion, minor = XkbMinorVersion;
      result.display =
          openDisplay(name.c_str(), &eventBase, &errorBase, &major, &minor, &result.reason);
      promise->set_value(result);
    }).detach();
    if (answer.wait_for(limit) != std::future_status::ready) return false;
    opened = answer.get();
    return true;
  }

  bool isOn(size_t lock, unsigned lockedModifiers) {
    if (modifiers_[lock] != 0) return (lockedModifiers & modifiers_[lock]) != 0;
    int index = 0;
    Bool on = False;
    // A keymap without the indicator has no such lock: it reads as off.
    if (!x_.getNamedIndicator(display_, indicators_[lock], &index, &on, nullptr, nullptr)) {
      return false;
    }
    return on != False;
  }

  // The X server's own text for an error code.
  bool failed(int code, const char*& reason) {
    x_.getErrorText(display_, code, errorText_, sizeof errorText_);
    reason = errorText_;
    return false;
  }

  XLibrary x_;
  Display* display_ = nullptr;
  unsigned modifiers_[kLockCount] = {};
  Atom indicators_[kLockCount] = {};
  char errorText_[160] = "";
};

}  // namespace

KeyboardLocks* displayKeyboardLocks(LinuxKeyboardSearch& search) {
  static DisplayKeyboardLocks locks;
  return locks.open(search) ? &locks : nullptr;
}
