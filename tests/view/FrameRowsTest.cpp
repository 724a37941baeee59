// The vector rows against the plain meaning of each pixel: the image's value made opaque, or the
// colour its map byte names; rows of every length up to three vectors, so that each way a row
// ends in a part of a vector is met.

#include "view/FrameRows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

QRgb Plain(const std::uint8_t* source, int channels, int x)
{
    const std::uint8_t* pixel = source + x * channels;
    return channels == 1 ? qRgb(pixel[0], pixel[0], pixel[0]) : qRgb(pixel[2], pixel[1], pixel[0]);
}

} // namespace

TEST(FrameRowsTest, RowsOfEveryLengthTakeTheImageOrTheMappedColourPixelByPixel)
{
    if (!Ostrel::HasVectorRows())
        GTEST_SKIP() << "the processor has no vector rows";
    std::mt19937 random(7);
    QRgb colours[Ostrel::MAP_COLOURS] = {};
    for (int i = 1; i < Ostrel::MAP_COLOURS; ++i)
        colours[i] = qRgb(i * 16, 255 - i, i);
    const QRgb untouched = qRgb(1, 2, 3);
    for (int channels : {1, 3})
        for (int width = 0; width <= 48; ++width) {
            // Exactly the row's bytes, so that a read or write past its end is caught by the
            // address sanitiser.
            std::vector<std::uint8_t> source(static_cast<std::size_t>(width * channels));
            std::vector<std::uint8_t> map(static_cast<std::size_t>(width));
            for (std::uint8_t& byte : source)
                byte = static_cast<std::uint8_t>(random());
            for (std::uint8_t& index : map)
                index = random() % 3 == 0 ? static_cast<std::uint8_t>(random() % 16) : 0;
            // Each target followed by a vector's pixels that must stay untouched.
            std::vector<QRgb> mapped(width + 16, untouched);
            std::vector<QRgb> painted(width + 16, untouched);
            Ostrel::ConvertRow(source.data(), channels, mapped.data(), width, map.data(), colours);
            Ostrel::PaintMapRow(painted.data(), width, map.data(), colours);
            for (int x = 0; x < width; ++x) {
                const QRgb image = Plain(source.data(), channels, x);
                const QRgb outline = map[x] ? colours[map[x]] : 0;
                ASSERT_EQ(mapped[x], map[x] ? outline : image)
                    << channels << ' ' << width << ' ' << x;
                ASSERT_EQ(painted[x], map[x] ? outline : untouched)
                    << channels << ' ' << width << ' ' << x;
            }
            for (const std::vector<QRgb>* row : {&mapped, &painted})
                for (int x = width; x < width + 16; ++x)
                    ASSERT_EQ((*row)[x], untouched) << channels << ' ' << width << ' ' << x;
        }
}
