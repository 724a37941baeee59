#include "layout/RightToLeftRuns.h"

#include <QChar>

#include <algorithm>
#include <cstddef>

namespace Ostrel {

namespace {

// The bidirectional class of a glyph's text: that of its first character that is not a
// combining mark; a mark alone takes the class of the glyph before it (NSM is kept for that).
QChar::Direction DirectionOf(QStringView part)
{
    for (qsizetype i = 0; i < part.size(); ++i) {
        char32_t code = part.at(i).unicode();
        if (part.at(i).isHighSurrogate() && i + 1 < part.size()
            && part.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(part.at(i), part.at(i + 1));
            ++i;
        }
        const QChar::Direction direction = QChar::direction(code);
        if (direction != QChar::DirNSM)
            return direction;
    }
    return QChar::DirNSM;
}

bool IsStrong(QChar::Direction type)
{
    return type == QChar::DirL || type == QChar::DirR || type == QChar::DirAL;
}

bool IsNumber(QChar::Direction type)
{
    return type == QChar::DirEN || type == QChar::DirAN;
}

// The weak types resolved inside a right-to-left paragraph: marks follow the glyph before them,
// European digits after an Arabic letter are Arabic numbers, one separator between two numbers
// of its kind and terminators touching a European number belong to the number. What is neither
// a letter nor a number afterwards is neutral (ON).
std::vector<QChar::Direction> ResolvedTypes(const std::vector<QStringView>& parts)
{
    std::vector<QChar::Direction> types;
    QChar::Direction lastStrong = QChar::DirR;
    for (QStringView part : parts) {
        QChar::Direction type = DirectionOf(part);
        if (type == QChar::DirNSM)
            type = types.empty() ? QChar::DirR : types.back();
        if (IsStrong(type))
            lastStrong = type;
        else if (type == QChar::DirEN && lastStrong == QChar::DirAL)
            type = QChar::DirAN;
        types.push_back(type == QChar::DirAL ? QChar::DirR : type);
    }
    const std::size_t count = types.size();
    for (std::size_t i = 1; i + 1 < count; ++i) {
        const bool betweenEuropean = types[i - 1] == QChar::DirEN && types[i + 1] == QChar::DirEN;
        const bool betweenArabic = types[i - 1] == QChar::DirAN && types[i + 1] == QChar::DirAN;
        if ((types[i] == QChar::DirES && betweenEuropean)
            || (types[i] == QChar::DirCS && (betweenEuropean || betweenArabic)))
            types[i] = types[i - 1];
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (types[i] != QChar::DirET)
            continue;
        std::size_t end = i;
        while (end < count && types[end] == QChar::DirET)
            ++end;
        const bool touchesNumber =
            (i > 0 && types[i - 1] == QChar::DirEN) || (end < count && types[end] == QChar::DirEN);
        std::fill(types.begin() + std::ptrdiff_t(i), types.begin() + std::ptrdiff_t(end),
                  touchesNumber ? QChar::DirEN : QChar::DirET);
        i = end - 1;
    }
    for (QChar::Direction& type : types)
        if (!IsStrong(type) && !IsNumber(type))
            type = QChar::DirON;
    return types;
}

// Whether each part reads left to right. Letters and numbers do; neutrals do between two that
// do when one of them is a letter (a number counts as right to left for its neighbours, so "1&2"
// is two numbers). Both sides are looked at alike, so that a run turned round is the same run.
std::vector<bool> LeftToRight(const std::vector<QChar::Direction>& types)
{
    const std::size_t count = types.size();
    std::vector<bool> leftToRight(count);
    for (std::size_t i = 0; i < count; ++i)
        leftToRight[i] = types[i] == QChar::DirL || IsNumber(types[i]);
    for (std::size_t i = 0; i < count; ++i) {
        if (types[i] != QChar::DirON)
            continue;
        std::size_t end = i;
        while (end < count && types[end] == QChar::DirON)
            ++end;
        if (i > 0 && end < count && leftToRight[i - 1] && leftToRight[end]
            && (types[i - 1] == QChar::DirL || types[end] == QChar::DirL))
            std::fill(leftToRight.begin() + std::ptrdiff_t(i),
                      leftToRight.begin() + std::ptrdiff_t(end), true);
        i = end - 1;
    }
    return leftToRight;
}

} // namespace

void TurnLeftToRightRuns(std::vector<QStringView>* parts)
{
    const std::vector<bool> leftToRight = LeftToRight(ResolvedTypes(*parts));
    for (std::size_t i = 0; i < parts->size();) {
        if (!leftToRight[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < parts->size() && leftToRight[end])
            ++end;
        std::reverse(parts->begin() + std::ptrdiff_t(i), parts->begin() + std::ptrdiff_t(end));
        i = end;
    }
}

} // namespace Ostrel
