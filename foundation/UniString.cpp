/*
 * Adds narrow conversions, number parsing and formatting, search and splitting to QString, which
 * holds the characters. The lock and the last UTF-8 copy live in a separate block behind an atomic
 * pointer, made by the first call that needs either. GetBuffer, ToC_Str, ToUtf8C_Str and FindLast
 * take that lock; assigning, appending, clearing and splitting do not, so threads that change the
 * same string need a lock of their own. Numbers go through from_chars and to_chars, which ignore
 * the locale.
 */
#include "foundation/UniString.h"

#include "foundation/ExtraString.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

namespace Ostrel {

namespace {

QString UpToFirstNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

} // namespace

CUniString::CUniString() = default;

// Copies the characters only: the new string starts without a narrow block and makes its own when
// needed. Characters after a NUL are kept here, whereas assignment cuts them off.
CUniString::CUniString(const CUniString& other) : QString(static_cast<const QString&>(other)) {}

CUniString::CUniString(const QString& text) : QString(text) {}

CUniString::CUniString(QString&& text) : QString(std::move(text)) {}

CUniString::CUniString(std::string text) : QString(QString::fromUtf8(text.c_str())) {}

CUniString::CUniString(const char* text) : QString(text ? QString::fromUtf8(text) : QString()) {}

CUniString::CUniString(const unsigned char* text) : CUniString(reinterpret_cast<const char*>(text))
{
}

CUniString::CUniString(const unsigned char* text, bool utf8)
    : QString(utf8 ? DecodeUtf8(text) : CUniString(text))
{
}

CUniString::CUniString(const char16_t* text) : QString(text ? QString::fromUtf16(text) : QString())
{
}

// Builds the string from the raw characters, so the new one has its own block instead of sharing
// the other's.
CUniString::CUniString(const CUniString* other)
    : QString(other ? QString(other->constData(), other->size()) : QString())
{
}

struct CUniString::CNarrow
{
    CCriticalSection lock;
    QByteArray bytes;
};

CUniString::~CUniString()
{
    delete m_Narrow.load();
}

// The narrow block is left alone, so a pointer from an earlier ToC_Str stays valid but still shows
// the old text.
CUniString& CUniString::operator=(const CUniString& other)
{
    if (this != &other)
        QString::operator=(UpToFirstNul(other));
    return *this;
}

CUniString& CUniString::operator=(const QString& other)
{
    QString::operator=(UpToFirstNul(other));
    return *this;
}

// Makes the block without a lock, as the lock itself lives inside it. Once set, the pointer stays
// the same until the destructor, so the returned reference holds for the string's lifetime.
CUniString::CNarrow& CUniString::GetNarrow()
{
    CNarrow* narrow = m_Narrow.load(std::memory_order_acquire);
    if (narrow)
        return *narrow;
    auto* fresh = new CNarrow;
    // When the exchange fails it stores the other thread's pointer in narrow, which is what gets
    // returned below.
    if (m_Narrow.compare_exchange_strong(narrow, fresh, std::memory_order_acq_rel))
        return *fresh;
    delete fresh; // another thread made it first
    return *narrow;
}

CCriticalSection& CUniString::GetCriticalSection()
{
    return GetNarrow().lock;
}

// The non-const data() detaches from strings sharing the block, so writing does not reach them.
// The lock is released on return and does not cover writes through the pointer.
char16_t* CUniString::GetBuffer()
{
    CSingleLock guard(GetCriticalSection());
    return reinterpret_cast<char16_t*>(data());
}

const char* CUniString::ToC_Str()
{
    CNarrow& narrow = GetNarrow();
    CSingleLock guard(narrow.lock);
    // The bytes are kept in the block because the returned pointer refers to them; the next
    // conversion replaces them.
    narrow.bytes = toUtf8();
    return narrow.bytes.constData();
}

const char* CUniString::ToUtf8C_Str()
{
    CNarrow& narrow = GetNarrow();
    CSingleLock guard(narrow.lock);
    CExtraString::ConvertLineEndings(*this);
    narrow.bytes = toUtf8();
    return narrow.bytes.constData();
}

void CUniString::DecodeUtf8()
{
    // A copy of the bytes up to the first NUL; text after an embedded NUL is lost.
    const QByteArray bytes(ToC_Str());
    QString::operator=(DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.constData())));
}

QString CUniString::FromUtf8Text(QByteArrayView bytes)
{
    static constexpr char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";
    // The length is given so that the literal's closing NUL is not compared.
    if (!bytes.startsWith(QByteArrayView(BYTE_ORDER_MARK, 3)))
        return QString::fromUtf8(bytes);
    return QChar(0xFEFF) + QString::fromUtf8(bytes.sliced(3));
}

CUniString CUniString::DecodeUtf8(const unsigned char* text)
{
    CUniString decoded(text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString());
    CExtraString::XMLDecode(decoded);
    return decoded;
}

// Text without digits after the blanks and sign gives 0, and whatever follows the digits is
// ignored.
int CUniString::ToInt() const
{
    qsizetype i = 0;
    const qsizetype n = size();
    while (i < n
           && (at(i) == u' ' || at(i) == u'\t' || at(i) == u'\n' || at(i) == u'\r' || at(i) == u'\v'
               || at(i) == u'\f'))
        ++i;
    bool negative = false;
    if (i < n && (at(i) == u'+' || at(i) == u'-')) {
        negative = at(i) == u'-';
        ++i;
    }
    // The negative limit is one larger, 2147483648, so that INT_MIN can be reached. Clamping at
    // each digit keeps value * 10 within long long however many digits follow: "-2147483649" is
    // held at 2147483648 and gives INT_MIN.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long value = 0;
    for (; i < n && at(i) >= u'0' && at(i) <= u'9'; ++i)
        value = std::min(limit, value * 10 + (at(i).unicode() - u'0'));
    return static_cast<int>(negative ? -value : value);
}

double CUniString::ToDouble() const
{
    const QByteArray text = toUtf8();
    const char* begin = text.constData();
    const char* end = begin + text.size();
    // from_chars accepts neither leading blanks nor a '+', so both are skipped by hand.
    while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r'))
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    double value = 0.0;
    const auto result = std::from_chars(begin, end, value);
    // Trailing text is ignored, so "12.5mm" gives 12.5; a number out of the range of double gives
    // 0.0.
    return result.ec == std::errc() ? value : 0.0;
}

void CUniString::Append(const CUniString& text)
{
    append(text);
}

void CUniString::Append(const QString& text)
{
    append(text);
}

void CUniString::Append(const char16_t* text)
{
    if (text)
        append(QString::fromUtf16(text));
}

void CUniString::Append(const char* text)
{
    if (text)
        append(QString::fromUtf8(text));
}

void CUniString::Append(int value)
{
    Append(static_cast<std::int64_t>(value));
}

void CUniString::Append(std::int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    append(QLatin1StringView(digits, result.ptr - digits));
}

void CUniString::Append(double value, int precision)
{
    char digits[400];
    const auto result = std::to_chars(digits, digits + sizeof digits, value,
                                      std::chars_format::fixed, precision < 0 ? 0 : precision);
    // The buffer can be too small when a large value meets a high precision; QString::number then
    // does the work. A negative precision counts as 0 on both paths.
    if (result.ec == std::errc())
        append(QLatin1StringView(digits, result.ptr - digits));
    else
        append(QString::number(value, 'f', precision < 0 ? 0 : precision));
}

void CUniString::AppendShortest(double value)
{
    // Room for the longest fixed form: 309 integer digits, or 324 decimals and 17 digits.
    char digits[400];
    // The fixed format is asked for because to_chars would otherwise choose an exponent where that
    // is shorter: 1e21 comes out as a 1 and 21 zeros.
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    if (result.ec == std::errc())
        append(QLatin1StringView(digits, result.ptr - digits));
    else
        append(QString::number(value, 'f', QLocale::FloatingPointShortest));
}

void CUniString::Clear()
{
    clear();
}

int CUniString::Find(const char* text) const
{
    if (!text)
        return -1;
    // The index counts UTF-16 code units, not bytes of the narrow text.
    return static_cast<int>(indexOf(QString::fromUtf8(text)));
}

int CUniString::Find(const char16_t* text) const
{
    if (!text)
        return -1;
    return static_cast<int>(indexOf(QString::fromUtf16(text)));
}

int CUniString::Find(const QString& text) const
{
    return static_cast<int>(indexOf(text));
}

// Not const, because taking the lock may first have to create the narrow block.
int CUniString::FindLast(const QString& text)
{
    CSingleLock guard(GetCriticalSection());
    return static_cast<int>(lastIndexOf(text));
}

bool CUniString::EndsWith(const CUniString& text)
{
    // Without this test a text one character longer would match: "b" against "ab" gives 1 - 2 =
    // -1, the same as FindLast's "not found".
    if (text.size() > size())
        return false;
    return FindLast(text) == size() - text.size();
}

// n separators give n + 1 pieces, empty ones included: "a,,b" gives "a", "" and "b", and an empty
// string gives one empty piece. Neither this string nor the separator may be an element of parts,
// since growing the vector can move its elements.
void CUniString::Split(const CUniString& separator, std::vector<CUniString>& parts) const
{
    if (separator.isEmpty()) {
        parts.emplace_back(*this);
        return;
    }
    qsizetype start = 0;
    for (qsizetype hit = indexOf(separator); hit >= 0; hit = indexOf(separator, start)) {
        parts.emplace_back(mid(start, hit - start));
        start = hit + separator.size();
    }
    parts.emplace_back(mid(start));
}

} // namespace Ostrel
