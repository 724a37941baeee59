#pragma once
// Test support: a progressive grey JPEG of 64 x 64 pixels whose AC scans are repeated. Each scan
// is a few bytes, but the decoder goes over the whole page for each: a file of thousands of them
// over a large page keeps it busy for minutes.

#include <QByteArray>

namespace TestSupport {

inline QByteArray ManyScanJpeg(int acScans)
{
    const auto segment = [](unsigned char marker, const QByteArray& body) {
        const int length = static_cast<int>(body.size()) + 2;
        return QByteArray("\xFF", 1) + char(marker) + char(length >> 8) + char(length & 0xFF)
               + body;
    };
    // One code of one bit in each table: DC differences of size 0, AC runs of 64 to 127 blocks
    // without coefficients.
    const QByteArray oneCode = QByteArray(1, '\x01') + QByteArray(15, '\0');
    QByteArray jpeg("\xFF\xD8", 2);
    jpeg += segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\x01'));
    jpeg += segment(0xC2, QByteArray("\x08\x00\x40\x00\x40\x01\x01\x11\x00", 9));
    jpeg += segment(0xC4, QByteArray(1, '\0') + oneCode + QByteArray(1, '\0'));
    jpeg += segment(0xC4, QByteArray(1, '\x10') + oneCode + QByteArray(1, '\x60'));
    // The DC scan: a 0 bit for each of the 64 blocks. An AC scan: one run over all 64 blocks
    // (the code and six bits of 0), padded with ones.
    jpeg += segment(0xDA, QByteArray("\x01\x01\x00\x00\x00\x00", 6)) + QByteArray(8, '\0');
    const QByteArray acScan =
        segment(0xDA, QByteArray("\x01\x01\x00\x01\x3F\x00", 6)) + QByteArray(1, '\x01');
    for (int scan = 0; scan < acScans; ++scan)
        jpeg += acScan;
    return jpeg + QByteArray("\xFF\xD9", 2);
}

} // namespace TestSupport
