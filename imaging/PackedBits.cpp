/*
 * Expands a row of one-bit pixels, highest bit first, into one byte a pixel of 0 or 255.
 * UnpackBits chooses between an AVX2 loop and a table lookup; both leave the pixels that do not
 * fill a whole step to UnpackRest and give the same result. The flip byte, 0 or 255, is XORed onto
 * each pixel to swap black and white.
 */
#include "imaging/PackedBits.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Ostrel {

namespace {

// Eight pixels of 0 or 255 for each byte of bits, set bits 255.
const std::array<std::array<unsigned char, 8>, 256>& ByteTable()
{
    static const auto table = [] {
        std::array<std::array<unsigned char, 8>, 256> pixels{};
        for (int byte = 0; byte < 256; ++byte)
            for (int bit = 0; bit < 8; ++bit)
                pixels[byte][bit] = (byte & (0x80 >> bit)) ? 255 : 0;
        return pixels;
    }();
    return table;
}

// The pixels from first to width one at a time.
void UnpackRest(const unsigned char* bits, unsigned char* pixels, std::size_t first,
                std::size_t width, unsigned char flip)
{
    // Pixel 10 is in byte 1 and is shifted down by 5, which tests bit 0x20.
    for (std::size_t x = first; x < width; ++x)
        pixels[x] = static_cast<unsigned char>(((bits[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0) ^ flip);
}

void UnpackByTable(const unsigned char* bits, unsigned char* pixels, std::size_t width,
                   unsigned char flip)
{
    const auto& table = ByteTable();
    const std::size_t whole = width / 8;
    for (std::size_t i = 0; i < whole; ++i) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, table[bits[i]].data(), 8);
        // The multiplication repeats flip in all eight bytes, so 255 inverts eight pixels at once
        // and 0 leaves them alone.
        eight ^= flip * std::uint64_t(0x0101010101010101);
        std::memcpy(pixels + 8 * i, &eight, 8);
    }
    UnpackRest(bits, pixels, whole * 8, width, flip);
}

#if defined(__x86_64__)

bool ProcessorHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

// 32 pixels a step, each of four bytes spread over eight lanes, each lane keeping its own bit.
__attribute__((target("avx2"))) void UnpackAvx2(const unsigned char* bits, unsigned char* pixels,
                                                std::size_t width, unsigned char flip)
{
    // The shuffle works within each 128-bit half, so all four source bytes must be present in
    // both; broadcasting them with set1_epi32 ensures that.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, //
                                            2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    // Lane k of each eight tests the bit 0x80 >> k.
    const __m256i bit = _mm256_set1_epi64x(0x0102040810204080);
    const __m256i flips = _mm256_set1_epi8(static_cast<char>(flip));
    std::size_t x = 0;
    // Only full steps run, so neither the 4-byte read nor the 32-byte write passes the row's end.
    // Width 70 takes two steps and leaves 6 pixels.
    for (; x + 32 <= width; x += 32) {
        std::int32_t four = 0;
        std::memcpy(&four, bits + x / 8, 4);
        const __m256i lanes = _mm256_shuffle_epi8(_mm256_set1_epi32(four), spread);
        const __m256i set = _mm256_cmpeq_epi8(_mm256_and_si256(lanes, bit), bit);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + x), _mm256_xor_si256(set, flips));
    }
    UnpackRest(bits, pixels, x, width, flip);
}

#endif

} // namespace

void UnpackBits(const unsigned char* bits, unsigned char* pixels, std::size_t width,
                bool setIsWhite)
{
    const unsigned char flip = setIsWhite ? 0 : 255;
#if defined(__x86_64__)
    // The processor is asked once, on the first call, and UnpackAvx2 may run only if it has AVX2.
    static const bool avx2 = ProcessorHasAvx2();
    if (avx2) {
        UnpackAvx2(bits, pixels, width, flip);
        return;
    }
#endif
    UnpackByTable(bits, pixels, width, flip);
}

} // namespace Ostrel
