#include "imaging/ChannelOrder.h"

#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Ostrel {

namespace {

void SwapOneByOne(unsigned char* pixels, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        std::swap(pixels[3 * i], pixels[3 * i + 2]);
}

#if defined(__x86_64__)

bool ProcessorHasShuffles()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}

// Five pixels a step: 16 bytes read, the first 15 swapped and all 16 written back, the sixteenth
// unchanged, so that the next step starts on it.
__attribute__((target("ssse3"))) void SwapByShuffles(unsigned char* pixels, std::size_t count)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    std::size_t i = 0;
    // The last step must not read past the last pixel's bytes.
    for (; 3 * i + 16 <= 3 * count; i += 5) {
        auto* at = reinterpret_cast<__m128i*>(pixels + 3 * i);
        _mm_storeu_si128(at, _mm_shuffle_epi8(_mm_loadu_si128(at), order));
    }
    SwapOneByOne(pixels + 3 * i, count - i);
}

#endif

} // namespace

void SwapRedAndBlue(unsigned char* pixels, std::size_t count)
{
#if defined(__x86_64__)
    static const bool shuffles = ProcessorHasShuffles();
    if (shuffles) {
        SwapByShuffles(pixels, count);
        return;
    }
#endif
    SwapOneByOne(pixels, count);
}

} // namespace Ostrel
