#pragma once
// The page images of the editor: a bi-level, grey or colour image over an OpenCV matrix
// (8 or 16 bits unsigned, one or three channels; three-channel pixels in blue, green, red
// order as the image library reads them).
//
// Pixel operations take (x, y) inside the image and do no bounds checks: the labeller and the
// profile builders call them for every pixel. An image has no lock; one thread uses it at a
// time. Two lazy caches are not refreshed by pixel operations: the padded bitmap copy (whoever
// changes pixels calls ReleaseBitmapBits) and the black and white counts of a bi-level image.

#include "foundation/UniString.h"
#include "geometry/RgbColour.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>

namespace Ostrel {

class CTiffPageTags;

// What was learned from the file an image was read from; 0 means unknown.
struct ImageFileInfo
{
    int bitsPerPixel = 0;
    float xResolution = 0.0f; // dots per inch
    float yResolution = 0.0f; // dots per inch
    // The unit the file stated its resolution in, coded as in TIFF (1 none, 2 inch,
    // 3 centimetre): a page written from the image states its resolution in the same unit.
    int resolutionUnit = 0;
    // A TIFF file's compression and descriptive tags, or what a JPEG or PNG file's EXIF block
    // states, kept for a page written from the image; null for other files.
    std::shared_ptr<const CTiffPageTags> tiffTags;
    // What of its file the image lacks, said for the user after the file's name ("ends before
    // its image data does: ..."); empty when the image holds the whole file.
    std::string incomplete;
};

class COpenCvImage
{
public:
    // Kinds of the factories.
    static constexpr int KIND_DETECT = 1;
    static constexpr int KIND_COLOUR = 2;
    static constexpr int KIND_GREY = 3;
    static constexpr int KIND_BILEVEL = 4;

    COpenCvImage();
    COpenCvImage(const COpenCvImage&) = delete;
    COpenCvImage& operator=(const COpenCvImage&) = delete;
    virtual ~COpenCvImage();

    // New image of the same class with a deep copy of the pixels; caller owns. Out of memory,
    // std::bad_alloc or the image library's cv::Exception (code cv::Error::StsNoMem) is thrown.
    virtual COpenCvImage* Clone() = 0;
    // New image of the same class holding a copy of the rectangle; caller owns. The start must
    // lie inside the image and the size be positive (else null); a rectangle reaching past the
    // right or bottom edge is clipped there.
    virtual COpenCvImage* CreateSubImage(int x, int y, int width, int height) = 0;

    // New image filled with the colour: kind 4 bi-level and kind 3 grey with one 8-bit channel
    // (taking the colour's red byte), any other kind colour with three 8-bit channels. Null for
    // a size outside the accepted limits. Caller owns.
    static COpenCvImage* Create(int width, int height, int kind, RGBCOLOUR colour);
    // New image of the kind sharing the matrix (no pixel copy): kind 1 detects the class from
    // the pixels, 2 colour, 3 grey, 4 bi-level (binarised in place first when binarise is
    // true). Null for another kind, or a matrix that is not 8/16-bit unsigned with one or three
    // channels. Caller owns.
    static COpenCvImage* CreateFromMat(int kind, cv::Mat matrix, bool binarise);

    // The target's pixels become a deep copy of the source's; the white value and the file
    // info (SetImageInfo) are taken over, path and name are not.
    static void CopyTo(COpenCvImage* source, COpenCvImage* target);

    // The image now shares the matrix; the bitmap copy is released.
    void SetMat(const cv::Mat& matrix);
    // A header sharing the image's pixels.
    cv::Mat GetMat() const { return m_Mat; }
    int GetWidth() const { return m_Mat.cols; }
    int GetHeight() const { return m_Mat.rows; }
    int GetWhiteValue() const { return m_WhiteValue; }

    // Nothing for null; otherwise copies both resolutions, their unit, the TIFF tags and what the
    // image lacks of its file, and the bits per pixel when the image's own value is still 0.
    void SetImageInfo(const ImageFileInfo* info);
    // The file info, owned by the image; null when there is none.
    const ImageFileInfo* GetImageInfo() const { return m_FileInfo.get(); }

    void SetFileName(const CUniString& name) { m_FileName = name; }
    void SetFilePath(const CUniString& path) { m_FilePath = path; }
    CUniString GetFileName() const { return m_FileName; }
    CUniString GetFilePath() const { return m_FilePath; }

    // Raw value of channel 0.
    int GetValue(int x, int y) const
    {
        const int offset = x * m_Mat.channels();
        if (m_Mat.depth() == CV_8U)
            return m_Mat.ptr<unsigned char>(y)[offset];
        return m_Mat.ptr<unsigned short>(y)[offset];
    }
    bool IsBlack(int x, int y) const { return GetValue(x, y) == 0; }
    bool IsWhite(int x, int y) const { return GetValue(x, y) == m_WhiteValue; }
    // Every channel becomes 0 or the white value.
    void SetBlack(int x, int y) { SetAllChannels(x, y, 0); }
    void SetWhite(int x, int y) { SetAllChannels(x, y, m_WhiteValue); }

    // One channel: the value in red, green and blue; three channels: channel 2 red, 1 green,
    // 0 blue. 16-bit values are shifted right by 8. Alpha is 0.
    RGBCOLOUR GetRGBColor(int x, int y) const;
    // One channel: the red byte; three channels: blue, green, red into channels 0, 1, 2.
    // 16-bit values are the bytes x 256.
    void SetRGBColor(int x, int y, RGBCOLOUR colour);

    // A line of thickness 1, value 0 when black else the white value in every channel.
    void DrawLine(int x1, int y1, int x2, int y2, bool black, bool eightConnected);
    // Every byte becomes this OR other; nothing when other is null or differs in size or type.
    void BitwiseOr(const COpenCvImage* other);
    // Pixel (x, y) becomes white where (x - dx, y - dy) lies outside the mask or is white there.
    void ApplyMask(const COpenCvImage* mask, int dx, int dy);
    // The 4-connected region of pixels equal to pixel (0, 0) becomes white.
    void FloodFillFromCorner();
    // The matrix becomes its width x height sub-rectangle at (1, 1), shared; nothing when that
    // rectangle does not fit. Releases the bitmap copy.
    void TrimMargin(int width, int height);

    // Rows of the pixels, each padded to a multiple of four bytes (GetBitmapBytesPerLine),
    // cached until ReleaseBitmapBits. Owned by the image.
    const unsigned char* GetBitmapBits();
    int GetBitmapBytesPerLine() const;
    void ReleaseBitmapBits();

protected:
    // Shared forms of Clone and CreateSubImage for the subclasses, which pass their own kind.
    static COpenCvImage* CreateSubImage(const COpenCvImage* source, int kind, int x, int y,
                                        int width, int height);
    static COpenCvImage* CloneAs(COpenCvImage* source, int kind);

private:
    static COpenCvImage* NewOfKind(int kind, const cv::Mat& matrix);
    static int DetectKind(const cv::Mat& matrix);
    static void Binarise(cv::Mat& matrix);
    static int WhiteValueFor(const cv::Mat& matrix);

    void SetAllChannels(int x, int y, int value)
    {
        const int channels = m_Mat.channels();
        if (m_Mat.depth() == CV_8U) {
            unsigned char* p = m_Mat.ptr<unsigned char>(y) + x * channels;
            for (int c = 0; c < channels; ++c)
                p[c] = static_cast<unsigned char>(value);
        } else {
            unsigned short* p = m_Mat.ptr<unsigned short>(y) + x * channels;
            for (int c = 0; c < channels; ++c)
                p[c] = static_cast<unsigned short>(value);
        }
    }

    CUniString m_FilePath;
    CUniString m_FileName;
    std::unique_ptr<ImageFileInfo> m_FileInfo;
    cv::Mat m_Mat;
    unsigned char* m_BitmapBits = nullptr;
    bool m_BitmapBitsAreMatData = false;
    int m_WhiteValue = 255;
};

class COpenCvBiLevelImage : public COpenCvImage
{
public:
    // Bi-level image filled with the colour; caller owns; null for an absurd size.
    static COpenCvBiLevelImage* Create(int width, int height, RGBCOLOUR colour);

    COpenCvBiLevelImage* Clone() override;
    COpenCvBiLevelImage* CreateSubImage(int x, int y, int width, int height) override;

    // Black pixels, counted once and cached together with the white count; the cache is not
    // refreshed when pixels change.
    int CountBlackPixels();

private:
    int m_BlackCount = -1;
    int m_WhiteCount = -1;
};

class COpenCvGreyScaleImage : public COpenCvImage
{
public:
    COpenCvGreyScaleImage* Clone() override;
    COpenCvGreyScaleImage* CreateSubImage(int x, int y, int width, int height) override;
};

class COpenCvColourImage : public COpenCvImage
{
public:
    COpenCvColourImage* Clone() override;
    COpenCvColourImage* CreateSubImage(int x, int y, int width, int height) override;
};

} // namespace Ostrel
