#include "platform/barcode/barcode.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
// Integer BT.601 weights, the same the decoder uses for its own RGB conversion.
uint8_t Luma(const uint8_t* p) { return uint8_t((306 * p[0] + 601 * p[1] + 117 * p[2] + 512) >> 10); }
}  // namespace

void RgbaToGrey(const uint32_t* rgba, int width, int height, uint8_t* grey) {
  const size_t n = size_t(width) * size_t(height);
  const auto* bytes = reinterpret_cast<const uint8_t*>(rgba);
  size_t i = 0;
#ifdef __SSE2__
  // Eight pixels at a time, the same sums as Luma: a frame is converted on every decode.
  const __m128i weights = _mm_setr_epi16(306, 601, 117, 0, 306, 601, 117, 0);
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi32(512);
  // (r*306 + g*601, b*117) pairs of four pixels in x and y -> the four sums, rounded and scaled.
  auto sums = [&](__m128i x, __m128i y) {
    __m128 fx = _mm_castsi128_ps(x), fy = _mm_castsi128_ps(y);
    __m128i evens = _mm_castps_si128(_mm_shuffle_ps(fx, fy, _MM_SHUFFLE(2, 0, 2, 0)));
    __m128i odds = _mm_castps_si128(_mm_shuffle_ps(fx, fy, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(evens, odds), half), 10);
  };
  for (; i + 8 <= n; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 4 * i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 4 * i + 16));
    const __m128i low =
        sums(_mm_madd_epi16(_mm_unpacklo_epi8(a, zero), weights), _mm_madd_epi16(_mm_unpackhi_epi8(a, zero), weights));
    const __m128i high =
        sums(_mm_madd_epi16(_mm_unpacklo_epi8(b, zero), weights), _mm_madd_epi16(_mm_unpackhi_epi8(b, zero), weights));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(grey + i), _mm_packus_epi16(_mm_packs_epi32(low, high), zero));
  }
#endif
  for (; i < n; ++i) grey[i] = Luma(bytes + 4 * i);
}
