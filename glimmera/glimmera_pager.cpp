#include "glimmera_pager.h"

#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr char kEscape = 27;
constexpr char kLineFeed = 10;

}  // namespace

const char* findEscapeOrLineFeed(const char* from, const char* end) {
#ifdef __SSE2__
  // Only these two bytes matter, and most text has neither for many bytes on
  // end: look at sixteen at a time.
  const __m128i escape = _mm_set1_epi8(kEscape);
  const __m128i lineFeed = _mm_set1_epi8(kLineFeed);
  while (end - from >= 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    int hits = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, escape), _mm_cmpeq_epi8(bytes, lineFeed)));
    if (hits != 0) return from + __builtin_ctz(static_cast<unsigned>(hits));
    from += 16;
  }
#endif
  while (from < end && *from != kEscape && *from != kLineFeed) ++from;
  return from;
}

GlimmeraPager::GlimmeraPager(PagerOutput& output, PagerPrompt& prompt, int screenHeight)
    : output_(output),
      prompt_(prompt),
      fullBudget_(static_cast<int16_t>(screenHeight - 3)),
      budget_(fullBudget_),
      block_(kBlockSize) {}

bool GlimmeraPager::prompt() {
  output_.settle();
  bool goOn = !prompt_.interactive() || prompt_.ask();
  budget_ = fullBudget_;
  shown_ = false;
  return goOn;
}

// The bytes of a block go out in runs: a run ends only where the output must
// reach the screen (an interactive prompt), where the input holds a byte that
// is not written (Esc at a prompt), and at the end of the block. The bytes
// written are exactly those of the byte-by-byte rules.
bool GlimmeraPager::show(PagerInput& input) {
  char* const block = block_.data();
  size_t position = 0;   // next byte to examine
  size_t end = 0;        // bytes in the block
  size_t runStart = 0;   // first byte not yet written
  bool ended = false;    // the input gave its end (a terminal is not asked again)
  auto writeRun = [&](size_t upTo) {
    if (upTo > runStart) output_.write(block + runStart, upTo - runStart);
    runStart = upTo;
  };
  auto refill = [&]() {
    writeRun(end);
    long count = ended ? 0 : input.read(block, kBlockSize);
    position = runStart = 0;
    end = count > 0 ? static_cast<size_t>(count) : 0;
    ended = end == 0;
    return !ended;
  };

  for (;;) {
    if (position == end && !refill()) break;
    shown_ = true;
    const char* hit = findEscapeOrLineFeed(block + position, block + end);
    size_t at = static_cast<size_t>(hit - block);
    if (at == end) {
      position = end;
      continue;
    }
    if (*hit == kLineFeed) {
      position = at + 1;
      if (--budget_ < 1) {
        if (prompt_.interactive()) writeRun(at);
        if (!prompt()) return false;
      }
      continue;
    }

    // ESC: the three bytes behind it are taken with it and not examined
    // further.
    char sequence[3];
    size_t got = 0;
    bool inBlock = end - at > 3;
    if (inBlock) {
      memcpy(sequence, block + at + 1, 3);
      got = 3;
      position = at + 4;
    } else {
      writeRun(at);
      runStart = end;  // the ESC and its bytes are held in `sequence`
      got = end - at - 1;
      memcpy(sequence, block + at + 1, got);
      while (got < 3 && refill()) {
        size_t take = end < 3 - got ? end : 3 - got;
        memcpy(sequence + got, block, take);
        got += take;
        position = runStart = take;
      }
    }

    if (got == 3 && memcmp(sequence, "[2J", 3) == 0) {
      // The prompt comes first, with the previous picture still on the screen.
      writeRun(inBlock ? at : runStart);
      if (!prompt()) return false;
    } else if (got == 3 && (memcmp(sequence, "[A\r", 3) == 0 || memcmp(sequence, "[s\r", 3) == 0)) {
      if (budget_ < std::numeric_limits<int16_t>::max()) ++budget_;
    }
    if (!inBlock) {
      output_.write(&kEscape, 1);
      output_.write(sequence, got);
    }
  }

  output_.settle();
  return shown_ ? prompt() : true;
}
