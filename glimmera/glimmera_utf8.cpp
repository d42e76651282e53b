#include "glimmera_utf8.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define GLIMMERA_UTF8_AVX2 1
#endif

namespace {

// A byte at a time: the lead byte says how many continuation bytes follow,
// and the second byte's range rules out overlong forms, surrogates and code
// points above U+10FFFF.
bool validScalar(const unsigned char* bytes, size_t length) {
  size_t i = 0;
  while (i < length) {
    unsigned char lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    size_t more;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (length - i <= more) return false;
    if (bytes[i + 1] < low || bytes[i + 1] > high) return false;
    for (size_t k = 2; k <= more; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    }
    i += more + 1;
  }
  return true;
}

#ifdef GLIMMERA_UTF8_AVX2

// The check of Keiser and Lemire ("Validating UTF-8 in less than one
// instruction per byte"): each byte and the one before it are classified by
// three table look-ups of 16 entries (the high nibble of the byte before,
// its low nibble, the high nibble of the byte), whose AND holds one bit for
// each error that pair can show; where the two or three bytes before begin
// a character of three or four, a continuation byte is required instead.
constexpr uint8_t kTooShort = 1 << 0;    // a lead or ASCII byte where a continuation must be
constexpr uint8_t kTooLong = 1 << 1;     // a continuation behind ASCII
constexpr uint8_t kOverlong3 = 1 << 2;   // E0 80-9F
constexpr uint8_t kTooLarge = 1 << 3;    // F4 90-BF, F5-FF
constexpr uint8_t kSurrogate = 1 << 4;   // ED A0-BF
constexpr uint8_t kOverlong2 = 1 << 5;   // C0, C1
constexpr uint8_t kTooLarge1000 = 1 << 6;  // F5-FF 80-8F
constexpr uint8_t kOverlong4 = 1 << 6;   // F0 80-8F
constexpr uint8_t kTwoContinuations = 1 << 7;
constexpr uint8_t kCarry = kTooShort | kTooLong | kTwoContinuations;

#define GLIMMERA_TABLE(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p)                       \
  _mm256_setr_epi8(char(a), char(b), char(c), char(d), char(e), char(f), char(g), char(h),  \
                   char(i), char(j), char(k), char(l), char(m), char(n), char(o), char(p),  \
                   char(a), char(b), char(c), char(d), char(e), char(f), char(g), char(h),  \
                   char(i), char(j), char(k), char(l), char(m), char(n), char(o), char(p))

// The bytes of `input` moved up by N, the last N of `previous` in front.
template <int N>
__attribute__((target("avx2"))) inline __m256i before(__m256i input, __m256i previous) {
  __m256i joined = _mm256_permute2x128_si256(previous, input, 0x21);
  return _mm256_alignr_epi8(input, joined, 16 - N);
}

__attribute__((target("avx2"))) inline __m256i highNibbles(__m256i bytes) {
  return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0F));
}

class VectorCheck {
 public:
  __attribute__((target("avx2"))) VectorCheck()
      : error_(_mm256_setzero_si256()),
        previous_(_mm256_setzero_si256()),
        previousIncomplete_(_mm256_setzero_si256()) {}

  __attribute__((target("avx2"))) void take(__m256i input) {
    if (_mm256_movemask_epi8(input) == 0) {
      // ASCII: only a character left unfinished before it can be wrong.
      error_ = _mm256_or_si256(error_, previousIncomplete_);
      return;
    }
    __m256i previous1 = before<1>(input, previous_);
    const __m256i byte1High = _mm256_shuffle_epi8(
        GLIMMERA_TABLE(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
                       kTooLong, kTwoContinuations, kTwoContinuations, kTwoContinuations,
                       kTwoContinuations, kTooShort | kOverlong2, kTooShort,
                       kTooShort | kOverlong3 | kSurrogate,
                       kTooShort | kTooLarge | kTooLarge1000 | kOverlong4),
        highNibbles(previous1));
    const __m256i byte1Low = _mm256_shuffle_epi8(
        GLIMMERA_TABLE(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry,
                       kCarry, kCarry | kTooLarge, kCarry | kTooLarge | kTooLarge1000,
                       kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
                       kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
                       kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
                       kCarry | kTooLarge | kTooLarge1000,
                       kCarry | kTooLarge | kTooLarge1000 | kSurrogate,
                       kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000),
        _mm256_and_si256(previous1, _mm256_set1_epi8(0x0F)));
    const __m256i byte2High = _mm256_shuffle_epi8(
        GLIMMERA_TABLE(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                       kTooShort,
                       kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge1000 |
                           kOverlong4,
                       kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge,
                       kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,
                       kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,
                       kTooShort, kTooShort, kTooShort, kTooShort),
        highNibbles(input));
    __m256i special = _mm256_and_si256(_mm256_and_si256(byte1High, byte1Low), byte2High);
    // Two or three bytes behind a lead of three or four bytes: a
    // continuation must stand here (bit 7 of the pair's classes).
    __m256i third = _mm256_subs_epu8(before<2>(input, previous_), _mm256_set1_epi8(char(0xE0 - 0x80)));
    __m256i fourth = _mm256_subs_epu8(before<3>(input, previous_), _mm256_set1_epi8(char(0xF0 - 0x80)));
    __m256i required = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
    error_ = _mm256_or_si256(error_, _mm256_xor_si256(required, special));
    // A lead byte among the last three that its character cannot end in.
    const __m256i lastLeads = _mm256_setr_epi8(
        char(255), char(255), char(255), char(255), char(255), char(255), char(255), char(255),
        char(255), char(255), char(255), char(255), char(255), char(255), char(255), char(255),
        char(255), char(255), char(255), char(255), char(255), char(255), char(255), char(255),
        char(255), char(255), char(255), char(255), char(255), char(0xF0 - 1), char(0xE0 - 1),
        char(0xC0 - 1));
    previousIncomplete_ = _mm256_subs_epu8(input, lastLeads);
    previous_ = input;
  }

  __attribute__((target("avx2"))) bool valid() const {
    __m256i error = _mm256_or_si256(error_, previousIncomplete_);
    return _mm256_testz_si256(error, error) != 0;
  }

 private:
  __m256i error_;
  __m256i previous_;
  __m256i previousIncomplete_;
};

__attribute__((target("avx2"))) bool validAvx2(const char* bytes, size_t length) {
  VectorCheck check;
  size_t i = 0;
  for (; i + 32 <= length; i += 32) {
    check.take(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i)));
  }
  if (i < length) {
    // The rest, behind ASCII NULs, which end no character.
    alignas(32) char last[32] = {};
    memcpy(last, bytes + i, length - i);
    check.take(_mm256_load_si256(reinterpret_cast<const __m256i*>(last)));
  }
  return check.valid();
}

bool hasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#endif

}  // namespace

bool validUtf8(const char* bytes, size_t length) {
#ifdef GLIMMERA_UTF8_AVX2
  if (hasAvx2()) return validAvx2(bytes, length);
#endif
  return validScalar(reinterpret_cast<const unsigned char*>(bytes), length);
}

bool validUtf8Bytewise(const char* bytes, size_t length) {
  return validScalar(reinterpret_cast<const unsigned char*>(bytes), length);
}
