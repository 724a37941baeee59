#pragma once
// CUniString: the one string type of both programs. A UTF-16 string with copy-on-write
// sharing (QString) plus narrow (UTF-8) conversions, locale-free number formatting,
// search and split, and a per-string lock guarding the operations that hand out buffers.
//
// A "wide character" is one UTF-16 code unit. Narrow text is UTF-8 everywhere.

#include "platform/CriticalSection.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Ostrel {

class CUniString final : public QString
{
public:
    CUniString();
    CUniString(const CUniString& other);
    CUniString(const QString& text);
    CUniString(QString&& text);
    // Narrow text up to its first NUL.
    CUniString(std::string text);
    CUniString(const char* text);
    CUniString(const unsigned char* text);
    // utf8 true: the bytes are decoded as UTF-8, then XML entities are decoded.
    CUniString(const unsigned char* text, bool utf8);
    CUniString(const char16_t* text);
    explicit CUniString(const CUniString* other);
    ~CUniString();

    // Copies the source's characters up to its first NUL; keeps this string's own
    // narrow buffer and lock.
    CUniString& operator=(const CUniString& other);
    CUniString& operator=(const QString& other);

    // Writable characters of a private copy of the character block; the length is unchanged.
    char16_t* GetBuffer();

    // Narrow (UTF-8) copy, owned by the string and valid until the next ToC_Str or
    // ToUtf8C_Str on it or its destruction.
    const char* ToC_Str();
    // Normalises this string's line endings to CR LF first (the string keeps the change).
    const char* ToUtf8C_Str();
    // Reads the narrow form as UTF-8 and replaces the content by its XML-entity-decoded text.
    void DecodeUtf8();

    // Decimal value; leading blanks, an optional sign, digits; saturates at the int limits.
    int ToInt() const;
    // Floating-point value with '.' as the decimal point, whatever the locale; 0.0 when
    // the text does not start with a number.
    double ToDouble() const;

    void Append(const CUniString& text);
    void Append(const QString& text);
    void Append(const char16_t* text);
    void Append(const char* text);
    void Append(int value);
    void Append(std::int64_t value);
    void Append(double value, int precision);
    // The shortest fixed form (no exponent) that reads back as the same double.
    void AppendShortest(double value);

    void Clear();

    int Find(const char* text) const;
    int Find(const char16_t* text) const;
    int Find(const QString& text) const;
    // Index of the last (possibly overlapping) occurrence, or -1; an empty text is found at
    // the end.
    int FindLast(const QString& text);
    bool EndsWith(const CUniString& text);
    // Appends the pieces between separators to parts (not cleared first). An empty
    // separator appends the whole string.
    void Split(const CUniString& separator, std::vector<CUniString>& parts) const;

    // The text of UTF-8 bytes read from a document. A leading U+FEFF is kept: inside a document
    // it is part of the text, not a byte-order mark, and QString::fromUtf8 would drop it.
    static QString FromUtf8Text(QByteArrayView bytes);

private:
    static CUniString DecodeUtf8(const unsigned char* text);
    // The lock and the narrow copy, made when first needed: most strings never need them, and
    // a layout holds hundreds of thousands of strings.
    struct CNarrow;
    CNarrow& GetNarrow();
    CCriticalSection& GetCriticalSection();

    std::atomic<CNarrow*> m_Narrow{nullptr};
};

} // namespace Ostrel
