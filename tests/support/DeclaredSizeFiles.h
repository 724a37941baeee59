#pragma once
// Test support: small files of the formats read here whose header gives 96 x 64 pixels in the
// field the header check reads, and a huge size in another that a decoder could take instead.
// Both loaders (the editor's and Ocrivane's) must decode no such file at the huge size.

#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

struct DeclaredSizeFile
{
    const char* what;
    const char* name;
    QByteArray bytes;
    // Whether the editor's image library, which reads the size where the check does, decodes it.
    bool editorReads;
    // What Ocrivane's refusal says after the path; empty when the engine's library reads the
    // size where the check does and decodes it.
    std::string ocrivaneReason;
};

inline void AppendBigEndian(QByteArray& bytes, std::uint64_t value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

inline QByteArray Jpeg2000Box(const char* type, const QByteArray& content)
{
    QByteArray box;
    AppendBigEndian(box, std::uint64_t(8 + content.size()), 4);
    return box + QByteArray(type, 4) + content;
}

// A codestream of one 8-bit grey component in one tile, whose one packet is empty.
inline QByteArray Jpeg2000Codestream(std::uint32_t width, std::uint32_t height)
{
    QByteArray bytes("\xff\x4f\xff\x51\0\x29\0\0", 8);
    for (std::uint32_t value : {width, height, 0u, 0u, width, height, 0u, 0u})
        AppendBigEndian(bytes, value, 4);
    bytes += QByteArray("\0\x01\x07\x01\x01", 5);
    bytes += QByteArray("\xff\x52\0\x0c\0\0\0\x01\0\0\x04\x04\0\x01", 14);
    bytes += QByteArray("\xff\x5c\0\x04\x40\x40", 6);
    return bytes + QByteArray("\xff\x90\0\x0a\0\0\0\0\0\x0f\0\x01\xff\x93\0\xff\xd9", 17);
}

inline QByteArray Jpeg2000ImageHeader(std::uint32_t width, std::uint32_t height)
{
    QByteArray content;
    AppendBigEndian(content, height, 4);
    AppendBigEndian(content, width, 4);
    return Jpeg2000Box("ihdr", content + QByteArray("\0\x01\x07\x07\0\0", 6));
}

// A JP2 file of the image headers and codestream given.
inline QByteArray Jp2File(const QByteArray& imageHeaders, const QByteArray& codestream)
{
    const QByteArray grey("\x01\0\0\0\0\0\x11", 7);
    return Jpeg2000Box("jP  ", "\r\n\x87\n")
           + Jpeg2000Box("ftyp", QByteArray("jp2 \0\0\0\0jp2 ", 12))
           + Jpeg2000Box("jp2h", imageHeaders + Jpeg2000Box("colr", grey))
           + Jpeg2000Box("jp2c", codestream);
}

// A WebP file whose extended header gives a canvas of 96 x 64 and whose lossless frame gives
// 16384 x 16384.
inline QByteArray WebPCanvasAndLargerFrame()
{
    QByteArray frame("\x2f", 1);
    const std::uint32_t bits = 16383u | (16383u << 14);
    for (int i = 0; i < 4; ++i)
        frame.append(char((bits >> (8 * i)) & 0xFF));
    frame.append(QByteArray(20, '\0'));
    const QByteArray body = QByteArray("WEBPVP8X\x0a\0\0\0\0\0\0\0\x5f\0\0\x3f\0\0", 22)
                            + QByteArray("VP8L\x19\0\0\0", 8) + frame;
    QByteArray riff("RIFF");
    for (int i = 0; i < 4; ++i)
        riff.append(char((body.size() >> (8 * i)) & 0xFF));
    return riff + body;
}

// A JPEG file of two frame headers: 96 x 64, then 30000 x 30000.
inline QByteArray JpegOfTwoFrames()
{
    return QByteArray("\xff\xd8"
                      "\xff\xc0\0\x0b\x08\0\x40\0\x60\x01\x01\x11\0"
                      "\xff\xc0\0\x0b\x08\x75\x30\x75\x30\x01\x01\x11\0"
                      "\xff\xd9",
                      30);
}

inline QByteArray PnmFile(const char* header, int channels)
{
    return QByteArray(header) + QByteArray(96 * 64 * channels, char(0x80));
}

inline std::string EnginePnmReason(const char* read)
{
    return std::string("the engine's image library would read ") + read
           + " from the PNM header, not the 96 x 64 read: it ends a comment only at a line feed";
}

// What Ocrivane says of a file that passes the checks and that the engine's library refuses.
inline const char* DOES_NOT_DECODE = "the file does not decode";

inline std::vector<DeclaredSizeFile> DeclaredSizeFiles()
{
    const QByteArray small = Jpeg2000ImageHeader(96, 64);
    return {
        {"a JP2 file whose codestream gives 30000 x 30000", "page.jp2",
         Jp2File(small, Jpeg2000Codestream(30000, 30000)), false, DOES_NOT_DECODE},
        {"a JP2 file whose codestream gives 30000 x 64", "page.jp2",
         Jp2File(small, Jpeg2000Codestream(30000, 64)), false, DOES_NOT_DECODE},
        {"a JP2 file with a second image header of 30000 x 30000", "page.jp2",
         Jp2File(small + Jpeg2000ImageHeader(30000, 30000), Jpeg2000Codestream(30000, 30000)),
         false, DOES_NOT_DECODE},
        {"a WebP canvas of a larger frame", "page.webp", WebPCanvasAndLargerFrame(), false,
         DOES_NOT_DECODE},
        {"a JPEG file of two frame headers", "page.jpg", JpegOfTwoFrames(), false, DOES_NOT_DECODE},
        {"a PNM comment ended by a lone carriage return (grey)", "page.pgm",
         PnmFile("P5\n#\r96 64 255\n20000 20000\n255\n", 1), true,
         EnginePnmReason("the size 20000 x 20000")},
        {"a PNM comment ended by a lone carriage return (colour)", "page.ppm",
         PnmFile("P6\n# scan\r96 64 255\n20000 20000\n255\n", 3), true,
         EnginePnmReason("the size 20000 x 20000")},
        {"a PNM file of carriage returns only", "page.pgm", PnmFile("P5\r#c\r96 64\r255\r", 1),
         true, EnginePnmReason("no size")},
        {"a PNM comment ended by a line feed", "page.pgm", PnmFile("P5\n# scan\n96 64\n255\n", 1),
         true, ""},
        {"a PNM comment ended by a carriage return and a line feed", "page.ppm",
         PnmFile("P6\r\n# scan\r\n96 64\r\n255\r\n", 3), true, ""},
        {"a JP2 file whose sizes agree", "page.jp2", Jp2File(small, Jpeg2000Codestream(96, 64)),
         true, ""},
    };
}

} // namespace TestSupport
