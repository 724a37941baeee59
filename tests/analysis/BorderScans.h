#pragma once
// Test support for the border detection: grey images made from rows of values, and synthetic
// scans of a bright page on a darker scanner background with known margins.

#include "analysis/IntrusionProfile.h"
#include "imaging/OpenCvImage.h"

#include <memory>
#include <vector>

namespace BorderScans {

// A grey image whose row y holds rows[y] (all rows of one length).
inline std::unique_ptr<Ostrel::COpenCvImage> GreyRows(const std::vector<std::vector<int>>& rows)
{
    std::unique_ptr<Ostrel::COpenCvImage> image(
        Ostrel::COpenCvImage::Create(int(rows[0].size()), int(rows.size()),
                                     Ostrel::COpenCvImage::KIND_GREY, Ostrel::RGBCOLOUR_WHITE));
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x)
            image->GetMat().at<unsigned char>(y, x) =
                static_cast<unsigned char>(rows[std::size_t(y)][std::size_t(x)]);
    return image;
}

// `count` copies of `value`, followed by the values of `rest`.
inline std::vector<int> Repeat(int count, int value, std::vector<int> rest = {})
{
    std::vector<int> row(std::size_t(count), value);
    row.insert(row.end(), rest.begin(), rest.end());
    return row;
}

struct Margins
{
    int left;
    int top;
    int right;
    int bottom;
};

// A width x height scan: a page of grey 225 with dark text blocks inside the margins, on a
// slightly noisy scanner background around 70; colour (three channels) or grey.
inline std::unique_ptr<Ostrel::COpenCvImage> PageScan(int width, int height, Margins margins,
                                                      bool colour)
{
    const int kind = colour ? Ostrel::COpenCvImage::KIND_COLOUR : Ostrel::COpenCvImage::KIND_GREY;
    std::unique_ptr<Ostrel::COpenCvImage> image(
        Ostrel::COpenCvImage::Create(width, height, kind, Ostrel::RGBCOLOUR_WHITE));
    const int pageRight = width - 1 - margins.right;
    const int pageBottom = height - 1 - margins.bottom;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool page =
                x >= margins.left && x <= pageRight && y >= margins.top && y <= pageBottom;
            int grey = 68 + (x * 7 + y * 13) % 5;
            if (page) {
                const int px = x - margins.left;
                const int py = y - margins.top;
                // Text lines: 8 rows of ink every 20 rows, words 30 wide with gaps of 10, kept
                // 20 pixels inside the page.
                const bool inText = px >= 20 && x <= pageRight - 20 && py >= 20
                                    && y <= pageBottom - 20 && py % 20 < 8 && px % 40 < 30;
                grey = inText ? 30 : 225;
            }
            const unsigned char value = static_cast<unsigned char>(grey);
            if (colour)
                image->SetRGBColor(x, y, Ostrel::RGBCOLOUR{value, value, value, 255});
            else
                image->GetMat().at<unsigned char>(y, x) = value;
        }
    }
    return image;
}

// A profile without sections (maximum intrusion 22) for sections made by hand.
struct HandProfile
{
    std::unique_ptr<Ostrel::COpenCvImage> image = GreyRows({Repeat(40, 0)});
    Ostrel::CIntrusionProfile profile{image.get(), 10, 15, 0.55,
                                      Ostrel::CIntrusionProfile::SIDE_LEFT};

    HandProfile() { profile.GetSections().clear(); }

    Ostrel::CIntrusionProfileSection&
    Add(int start, std::vector<int> values, int grey = 100,
        int sectionClass = Ostrel::CIntrusionProfileSection::CLASS_UNRATED)
    {
        Ostrel::SmartPtr<Ostrel::CIntrusionProfileSection> section(
            new Ostrel::CIntrusionProfileSection(&profile, start));
        section->SetValues(std::move(values));
        section->SetGreyLevel(grey);
        section->SetClass(sectionClass);
        profile.GetSections().push_back(section);
        return *section._UnsafeGetConventionalPointer();
    }
};

} // namespace BorderScans
