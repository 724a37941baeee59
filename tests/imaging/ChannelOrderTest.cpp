// Swapping red and blue in place: every count of pixels against a byte-by-byte swap, with guard
// bytes after the pixels, so that the vector steps' ends and the pixels left after them show.

#include "imaging/ChannelOrder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

using namespace Ostrel;

TEST(ChannelOrder, EveryCountSwapsEachPixelAndNothingAfterIt)
{
    constexpr std::size_t GUARD = 32;
    for (std::size_t count = 0; count <= 40; ++count) {
        std::vector<unsigned char> bytes(3 * count + GUARD);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(i * 37 + 11);
        std::vector<unsigned char> expected = bytes;
        for (std::size_t p = 0; p < count; ++p)
            std::swap(expected[3 * p], expected[3 * p + 2]);
        SwapRedAndBlue(bytes.data(), count);
        EXPECT_EQ(bytes, expected) << count << " pixels";
    }
}
