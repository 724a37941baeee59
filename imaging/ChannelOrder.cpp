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
// unchanged, so that the next step starts on it. Each step's bytes are read before the step
// before is written: a read that overlaps a write just made waits for the write to reach the
// cache, which took three quarters of the time.
__attribute__((target("ssse3"))) void SwapByShuffles(unsigned char* pixels, std::size_t count)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    // The steps whose 16 bytes lie within the pixels.
    const std::size_t steps = count >= 6 ? (count - 6) / 5 + 1 : 0;
    if (steps > 0) {
        __m128i current = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
        for (std::size_t step = 0; step < steps; ++step) {
            unsigned char* at = pixels + 15 * step;
            const __m128i next = step + 1 < steps
                                     ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 15))
                                     : current;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_shuffle_epi8(current, order));
            current = next;
        }
    }
    SwapOneByOne(pixels + 15 * steps, count - 5 * steps);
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
