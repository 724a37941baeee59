/*
 * Converts a row of grey or colour bytes to opaque 32-bit pixels, or paints outline colours over
 * an existing row, 16 pixels a step. Both ways load the 16 colours into one register and use the
 * map bytes as indices into it. HasVectorRows joins a processor check made once with a switch that
 * can change at any time; the row functions do not ask it themselves, so the caller must. Off
 * x86-64 they do nothing.
 */
#include "view/FrameRows.h"

#include <array>
#include <atomic>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Ostrel {

namespace {

std::atomic<bool> g_Enabled{true};

#if defined(__x86_64__)

#define OSTREL_VECTOR_ROWS __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))

// The compiler's own intrinsics start from an undefined vector, which it then warns about.
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The row functions are compiled for all four instruction sets at once, so a processor lacking one
// of them counts as having none.
bool ProcessorHasVectorRows()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
           && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
}

// Byte shuffles from 16 source pixels to 16 pixels of four bytes, the fourth byte set to 255
// afterwards.
template <int Channels>
constexpr std::array<std::uint8_t, 64> Spread()
{
    // For colour, pixel 1 takes source bytes 3, 4, 5 and again 3; for grey it takes byte 1 four
    // times. The repeated fourth byte is only a filler.
    std::array<std::uint8_t, 64> order{};
    for (int pixel = 0; pixel < 16; ++pixel)
        for (int byte = 0; byte < 4; ++byte)
            order[pixel * 4 + byte] = static_cast<std::uint8_t>(
                Channels == 3 ? pixel * 3 + (byte < 3 ? byte : 0) : pixel);
    return order;
}
constexpr std::array<std::uint8_t, 64> FROM_GREY = Spread<1>();
constexpr std::array<std::uint8_t, 64> FROM_COLOUR = Spread<3>();

OSTREL_VECTOR_ROWS __mmask16 Lanes(int count)
{
    // A count of 5 gives 0x1F. Larger counts are cut to a full mask, so PaintMapRowVector can pass
    // all that is left of the row.
    return count >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << count) - 1);
}

// The pixels of 16 lanes whose map bytes name a colour, and those colours.
OSTREL_VECTOR_ROWS __mmask16 MapColours(const std::uint8_t* map, __mmask16 lanes, __m512i lookup,
                                        __m512i& colours)
{
    // Lanes outside the mask load as 0 without touching memory, and index 0 names no colour, so
    // they drop out of the result.
    const __m512i index = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(lanes, map));
    colours = _mm512_permutexvar_epi32(index, lookup);
    return _mm512_mask_test_epi32_mask(lanes, index, index);
}

// 16 pixels, each the colour its map byte names where it names one.
OSTREL_VECTOR_ROWS __m512i Outline(__m512i pixels, __m128i mapBytes, __m512i lookup)
{
    // The permutation uses the low four bits of an index, the test the whole byte: a map byte of
    // 17 would paint colour 1. Map bytes must stay below MAP_COLOURS.
    const __m512i index = _mm512_cvtepu8_epi32(mapBytes);
    return _mm512_mask_permutexvar_epi32(pixels, _mm512_test_epi32_mask(index, index), index,
                                         lookup);
}

template <int Channels>
OSTREL_VECTOR_ROWS void ConvertRowOf(const std::uint8_t* source, QRgb* target, int width,
                                     const std::uint8_t* map, const QRgb (&colours)[MAP_COLOURS])
{
    const __m512i order = _mm512_loadu_si512(Channels == 3 ? FROM_COLOUR.data() : FROM_GREY.data());
    const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    const __m512i lookup = _mm512_loadu_si512(colours);
    int x = 0;
    // Whole vectors, read plainly while the read stays within the row: 64 bytes for the 48 of
    // 16 colour pixels, 16 for grey ones.
    for (; x + (Channels == 3 ? 22 : 16) <= width; x += 16) {
        // 22 colour pixels are 66 bytes, enough for the 64 read here; 21 would be 63. A colour row
        // of 37 pixels thus takes one plain step and leaves 21 pixels to the masked loop.
        __m512i pixels = Channels == 3 ? _mm512_loadu_si512(source + x * 3)
                                       : _mm512_castsi128_si512(_mm_loadu_si128(
                                           reinterpret_cast<const __m128i*>(source + x)));
        pixels = _mm512_or_si512(_mm512_permutexvar_epi8(order, pixels), opaque);
        pixels =
            Outline(pixels, _mm_loadu_si128(reinterpret_cast<const __m128i*>(map + x)), lookup);
        _mm512_storeu_si512(target + x, pixels);
    }
    // The rest through masks: no byte beyond the row is read or written.
    for (; x < width; x += 16) {
        const int count = width - x < 16 ? width - x : 16;
        const __mmask16 lanes = Lanes(count);
        // At most 48 bits are set, so the shift stays within the mask's 64.
        const __mmask64 bytes = (__mmask64(1) << (count * Channels)) - 1;
        __m512i pixels = _mm512_maskz_loadu_epi8(bytes, source + x * Channels);
        pixels = _mm512_or_si512(_mm512_permutexvar_epi8(order, pixels), opaque);
        pixels = Outline(pixels, _mm_maskz_loadu_epi8(lanes, map + x), lookup);
        _mm512_mask_storeu_epi32(target + x, lanes, pixels);
    }
}

OSTREL_VECTOR_ROWS void PaintMapRowVector(QRgb* target, int width, const std::uint8_t* map,
                                          const QRgb (&colours)[MAP_COLOURS])
{
    const __m512i lookup = _mm512_loadu_si512(colours);
    for (int x = 0; x < width; x += 16) {
        __m512i outline;
        const __mmask16 outlined = MapColours(map + x, Lanes(width - x), lookup, outline);
        _mm512_mask_storeu_epi32(target + x, outlined, outline);
    }
}

#pragma GCC diagnostic pop

#endif

} // namespace

bool HasVectorRows()
{
#if defined(__x86_64__)
    static const bool processor = ProcessorHasVectorRows();
#else
    constexpr bool processor = false;
#endif
    // The switch guards no other data, so relaxed order is enough.
    return processor && g_Enabled.load(std::memory_order_relaxed);
}

void EnableVectorRows(bool enable)
{
    g_Enabled.store(enable, std::memory_order_relaxed);
}

void ConvertRow(const std::uint8_t* source, int channels, QRgb* target, int width,
                const std::uint8_t* map, const QRgb (&colours)[MAP_COLOURS])
{
#if defined(__x86_64__)
    // Any count other than 3 is read as one byte a pixel.
    if (channels == 3)
        ConvertRowOf<3>(source, target, width, map, colours);
    else
        ConvertRowOf<1>(source, target, width, map, colours);
#else
    (void)source, (void)channels, (void)target, (void)width, (void)map, (void)colours;
#endif
}

void PaintMapRow(QRgb* target, int width, const std::uint8_t* map,
                 const QRgb (&colours)[MAP_COLOURS])
{
#if defined(__x86_64__)
    PaintMapRowVector(target, width, map, colours);
#else
    (void)target, (void)width, (void)map, (void)colours;
#endif
}

} // namespace Ostrel
