// GLIMMERA at the terminal: standard output with code page 437 shown as its
// glyphs, the screen model that follows every byte the terminal receives,
// and the prompt on the bottom row that saves and restores what it covers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "glimmera_pager.h"
#include "glimmera_sauce.h"
#include "glimmera_texts.h"
#include "screen_model.h"
#include "platform/terminal.h"

// Checks that bytes are UTF-8, across any split of them into pieces.
class Utf8Scanner {
 public:
  // Takes the next bytes; false from the first byte that cannot be UTF-8 on.
  bool take(const char* bytes, size_t length);
  bool take(unsigned char byte);
  // True when no multibyte character is left unfinished.
  bool complete() const { return state_ == 0; }
  void reset() { state_ = 0; }

 private:
  // The state of a finite automaton, kept as the bit offset of its next
  // state in each byte's row of transitions; 0 between characters.
  uint32_t state_ = 0;
};

// The erase-display sequence: GLIMMERA sends it to clear the screen, and
// finds it in the files it shows.
inline constexpr char kEraseDisplay[] = "\x1b[2J";

// Finds the erase-display sequence ESC [ 2 J in bytes that arrive in pieces:
// a sequence cut between two pieces is found in the second.
class ClearScreenFinder {
 public:
  // True when a sequence ends within `bytes`, with `end` the offset just
  // behind the first one; the bytes up to there are taken. False when none
  // does: all bytes are taken.
  bool find(const char* bytes, size_t length, size_t& end);
  // What comes next does not continue the bytes taken so far.
  void reset() { matched_ = 0; }

 private:
  size_t matched_ = 0;  // bytes of the sequence at the end of those taken
};

// What a sequence in the shown bytes changes of the window: its title, its
// icon name, or both (OSC 0, 2 and 1: ESC ] n ; text).
enum WindowNames : uint8_t { kIconName = 1, kWindowTitle = 2 };

enum class TitleScan : uint8_t {
  kNone,    // no sequence in the bytes changes a name
  kChange,  // one does: `at` is its ESC, `changes` what it changes
  kCut,     // none does up to `at`, where one may begin that the bytes cut
};

// Looks for the first sequence in `bytes` that changes the window title or
// icon name, so that the names the window has can be pushed on the
// terminal's stacks before it arrives. Each ESC begins a sequence afresh, as
// on the terminal, so bytes that begin at one need nothing from before.
// A number of more than kMaxTitleDigits digits that may still be 0, 1 or 2
// is taken as a change, so that no more than that is ever held back.
TitleScan findTitleChange(const char* bytes, size_t length, size_t& at, uint8_t& changes);
inline constexpr size_t kMaxTitleDigits = 8;

// How the bytes of one input are shown on a UTF-8 terminal.
enum class InputCoding {
  kAsIs,       // valid UTF-8 (or no translation wanted): passed unchanged
  kCp437,      // code page 437: turned into the UTF-8 of its glyphs
  kUntilBad,   // not known in advance: as it is while it is UTF-8, code page
               // 437 from the first byte that is not
};

// A stream shown by GLIMMERA, read as its bytes arrive. The first block is
// read by prime(), so that an input that cannot be read at all (a directory)
// is reported like one that cannot be opened. Only the content is read: the
// record and comments behind it (glimmera_sauce.h) never come out. A regular
// file's end is read first; a pipe's last SauceRecord::kMaxTrailer bytes are
// held back until its end tells whether they hold a record.
class StreamInput : public PagerInput {
 public:
  explicit StreamInput(FILE* stream) : stream_(stream) {}
  // Reads the first block; false (current error number set) when reading fails.
  bool prime();
  long read(char* buffer, size_t size) override;
  // True when a read failed after prime(); the input ended there.
  bool failed() const { return failed_; }
  // How the input should be shown on a UTF-8 terminal: a stream that can be
  // read twice is checked whole and then read again from where it stood.
  InputCoding coding();
  // Copies the rest of the content to `output`, the part not yet read the
  // fastest way the descriptors allow (copyRest). For bytes that pass
  // unchanged.
  void copyTo(PagerOutput& output, FILE* outputStream);
  // What the end of the input holds; known after prime() for a regular file,
  // at the end for a pipe.
  const SauceTrailer& trailer() const { return trailer_; }

 private:
  void findTrailer();
  // Reads up to `size` more bytes behind those held; -1 when reading failed.
  long fill(size_t size);
  size_t releasable() const;

  FILE* stream_;
  std::string held_;        // read, not yet given out
  size_t heldOffset_ = 0;
  size_t holdBack_ = 0;     // held until the end: where a record may stand
  uint64_t unread_ = UINT64_MAX;  // content still in the stream, when known
  bool ended_ = false;
  bool failed_ = false;
  SauceTrailer trailer_;
};

// Art laid out on a screen of its own width, as the DOS console showed it,
// and drawn from there onto the terminal at its left: whatever the
// terminal's width, the picture wraps at the art's last column, and nothing
// is drawn past it or past the terminal's last column. Rows that the art's
// screen scrolls off go into the terminal's scrollback as they leave; the
// rest is drawn where it changed whenever the terminal must show it. With
// iCE colours, blinking cells are drawn on the bright background instead.
class ArtCanvas : public ScreenWatcher {
 public:
  // The widest art laid out; wider art wraps there.
  static constexpr int kMaxWidth = 1024;

  // A screen of the terminal's rows and `width` columns, of which the first
  // `visibleColumns` are shown.
  ArtCanvas(int rows, int width, int visibleColumns, bool utf8, bool lineFeedReturns,
            bool iceColours);
  ~ArtCanvas() override;
  ArtCanvas(const ArtCanvas&) = delete;
  ArtCanvas& operator=(const ArtCanvas&) = delete;

  // The art starts where the terminal's cursor stands, with its colours.
  void start(ScreenPosition cursor, const ScreenPen& pen);
  // Lays out the next bytes, as the terminal would take them.
  void feed(const char* bytes, size_t length);
  // Appends to `out` what the terminal needs to show the art as laid out so
  // far, its cursor and colours included, and forgets it.
  void draw(std::string& out);
  int column() const { return model_.cursor().column; }
  // False when the memory for the art's screen could not be had.
  bool usable() const { return model_.usable(); }
  int width() const { return model_.columns(); }

  // ScreenWatcher
  void changed(int row, int first, int end) override;
  void scrolledOff(const std::vector<std::vector<ScreenCell>>& rows) override;

 private:
  struct Span {
    int first = 0;
    int end = 0;  // empty when first >= end
  };
  void drawCells(std::string& out, SavedCells& saved) const;
  ScreenPen shown(ScreenPen pen) const;

  ScreenModel model_;
  int visible_;
  bool iceColours_;
  std::vector<Span> changed_;  // per row: the cells not yet drawn
  std::string scrolled_;       // what draws the rows that left, and scrolls
};

class GlimmeraScreen : public PagerOutput, public PagerPrompt {
 public:
  // The prompt's text, its colours (yellow on light grey) and the cells it saves.
  static constexpr const char* kPromptText = glimmera_text::kPromptText;
  static constexpr int kSavedCells = 73;

  // Reads the size of standard output's terminal once, and whether output
  // and keyboard are there.
  GlimmeraScreen();

  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // Makes standard output fully buffered: on the terminal a screenful
  // (rows x columns x 2 bytes) at a time, so that the screen fills in large
  // writes; to a file or pipe in page-aligned blocks of kFileBufferSize,
  // which the system takes much faster.
  void bufferStandardOutput();
  static constexpr size_t kFileBufferSize = 256 * 1024;

  // True when an input's bytes are worth checking for UTF-8: in a UTF-8
  // locale they may need translating; on the terminal, code page 437 input
  // is art, laid out on a screen of its own width.
  bool translates() const { return translates_ || toTerminal_; }
  // How the next input's bytes are shown, and what its end holds. While an
  // input with a record is shown on the terminal, the window's title names
  // the picture.
  void beginInput(InputCoding coding, const SauceTrailer& trailer);
  // The input has been shown: the window's title is given back.
  void endInput();
  // True when the input's bytes go out exactly as they are: standard output
  // is no terminal (no model to feed) and the input's coding changes nothing.
  bool passesUnchanged() const { return !toTerminal_ && coding_ == InputCoding::kAsIs; }
  // True when standard output is no terminal: GLIMMERA is then a filter, as
  // less and more are. Nothing is asked, no key is read, no screen is kept or
  // cleared, and inputs are copied, not paged.
  bool copiesOnly() const { return !toTerminal_; }

  // Text of the program's own, shown as it is.
  void writeText(const std::string& text);

  // True when what goes to standard error appears on the screen: it and
  // standard output are the same terminal (standard error on another
  // window's terminal does not change this one's rows).
  bool showsStandardError() const { return showsStandardError_; }
  // Writes a failure line (or lines) on standard error, behind everything
  // standard output holds; when the screen shows it, the model takes it too,
  // so that the rows and the cursor it follows stay those of the terminal.
  void sayOnStandardError(const std::string& text);

  // PagerOutput
  void write(const char* bytes, size_t length) override;
  void settle() override;
  RowLayoutSpec layout() const override;


  // PagerPrompt
  bool interactive() const override { return interactive_; }
  bool ask() override;
  void awaitWrap(bool pending) override { wrapPending_ = pending; }

 private:
  explicit GlimmeraScreen(ScreenSize size);
  void send(const char* bytes, size_t length);      // to standard output
  // To the terminal through standard output, where the model follows them.
  void sendToTerminal(const char* bytes, size_t length);
  void passTitleChanges(const char* bytes, size_t length);
  void pushWindowNames(uint8_t changes);
  void releaseTitleStart();
  void sendDirect(const std::string& bytes);        // to the terminal itself
  void sendRaw(const std::string& bytes);           // the same, not modelled
  void sendCp437(const char* bytes, size_t length);
  // Bytes of the input, in its coding: to the terminal, or laid out as art.
  void show(const char* bytes, size_t length);
  void drawArt();
  bool askWithoutModel(const std::string& text);
  void redrawScreen();
  void startArt(const SauceTrailer& trailer);
  void writeCoded(const char* bytes, size_t length);  // in the input's coding

  // The terminal's screen as the bytes sent to it leave it; only when
  // standard output is the terminal.
  std::unique_ptr<ScreenModel> model_;
  int rows_;
  int columns_;        // the terminal's own, which the model may exceed
  bool toTerminal_;    // standard output is the terminal: the model follows it
  bool showsStandardError_;
  bool translates_;    // standard output is a UTF-8 terminal
  // There is a keyboard to ask at the terminal the files are shown on. A
  // terminal that is not the keyboard's shows them whole: the one who reads
  // it cannot answer, and the one at the keyboard would not see the prompt.
  bool interactive_;
  InputCoding coding_ = InputCoding::kAsIs;
  Utf8Scanner scanner_;
  std::string held_;   // the start of a UTF-8 character not yet complete
  ClearScreenFinder clearScreens_;  // in the shown bytes on the terminal
  std::string scratch_;
  bool titled_ = false;  // the terminal's title is one of ours
  // The start of a sequence that may change the window's names, cut by the
  // end of the bytes written so far: it goes out with the rest of it.
  std::string titleStart_;
  bool lineFeedReturns_;
  bool wrapPending_ = false;  // at the prompt: the next character wraps
  bool saidNoModel_ = false;
  std::unique_ptr<ArtCanvas> art_;  // while art is shown on the terminal
  std::string artOutput_;
};
