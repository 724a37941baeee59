#include "view/ViewCursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace Ostrel {

namespace {

// What each kind shows: a base shape and a small sign beside it.
enum class Base { Arrow, Cross, Hand, Grab, Magnifier, Pen, Busy };

struct CursorLook
{
    Base base;
    // Drawn at the lower right: "+", "-", "x", a letter, or nothing.
    const char* sign;
};

// Kinds 1 to 22.
constexpr CursorLook LOOKS[] = {
    {Base::Cross, "o"},    // 1 over an outline point
    {Base::Cross, "+"},    // 2 insert a point, add initial objects
    {Base::Magnifier, ""}, // 3 zoom
    {Base::Cross, "|"},    // 4 split vertically
    {Base::Cross, "-"},    // 5 split horizontally
    {Base::Cross, "[]"},   // 6 rectangle
    {Base::Cross, "P"},    // 7 polygon
    {Base::Cross, "L"},    // 8 isothetic polygon
    {Base::Pen, ""},       // 9 line and stroke tools
    {Base::Arrow, "C"},    // 10 components, detection, OCR
    {Base::Arrow, "C+"},   // 11 add components
    {Base::Arrow, "C~"},   // 12 toggle components
    {Base::Hand, ""},      // 13 hand
    {Base::Grab, ""},      // 14 hand, dragging
    {Base::Hand, "+"},     // 15 hand over an object with a modifier
    {Base::Busy, ""},      // 16 an algorithm runs
    {Base::Arrow, ""},     // 17 select
    {Base::Arrow, "x"},    // 18 unused by the tools, kept for the mapping
    {Base::Arrow, "+"},    // 19 select with a modifier
    {Base::Arrow, "E"},    // 20 edit
    {Base::Arrow, "E+"},   // 21 edit with Ctrl
    {Base::Arrow, "E~"},   // 22 edit with Shift
};

void DrawOutlined(QPainter& painter, const QPainterPath& path)
{
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

QPoint DrawBase(QPainter& painter, Base base)
{
    QPainterPath path;
    switch (base) {
    case Base::Arrow: {
        path.moveTo(2, 2);
        path.lineTo(2, 20);
        path.lineTo(7, 15);
        path.lineTo(11, 23);
        path.lineTo(14, 22);
        path.lineTo(10, 14);
        path.lineTo(16, 14);
        path.closeSubpath();
        painter.setBrush(Qt::white);
        DrawOutlined(painter, path);
        return {2, 2};
    }
    case Base::Cross:
        path.moveTo(11, 1);
        path.lineTo(11, 21);
        path.moveTo(1, 11);
        path.lineTo(21, 11);
        DrawOutlined(painter, path);
        return {11, 11};
    case Base::Hand:
    case Base::Grab: {
        const int finger = base == Base::Hand ? 9 : 4;
        path.addRoundedRect(5, 11, 13, 10, 3, 3);
        for (int i = 0; i < 4; ++i)
            path.addRoundedRect(5 + i * 3.3, 11 - finger, 3, finger + 2, 1.5, 1.5);
        painter.setBrush(Qt::white);
        DrawOutlined(painter, path);
        return {11, 12};
    }
    case Base::Magnifier:
        path.addEllipse(2, 2, 13, 13);
        path.moveTo(13, 13);
        path.lineTo(21, 21);
        painter.setBrush(Qt::NoBrush);
        DrawOutlined(painter, path);
        return {8, 8};
    case Base::Pen:
        path.moveTo(2, 21);
        path.lineTo(4, 15);
        path.lineTo(17, 2);
        path.lineTo(21, 6);
        path.lineTo(8, 19);
        path.closeSubpath();
        painter.setBrush(Qt::white);
        DrawOutlined(painter, path);
        return {2, 21};
    case Base::Busy:
        path.addEllipse(3, 3, 18, 18);
        path.moveTo(12, 12);
        path.lineTo(12, 5);
        path.moveTo(12, 12);
        path.lineTo(17, 12);
        painter.setBrush(Qt::white);
        DrawOutlined(painter, path);
        return {12, 12};
    }
    return {0, 0};
}

} // namespace

QCursor CViewCursors::Make(int kind)
{
    const CursorLook& look = LOOKS[kind - 1];
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPoint hotSpot = DrawBase(painter, look.base);
    if (*look.sign) {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(10);
        font.setBold(true);
        painter.setFont(font);
        const QRect badge(17, 20, 15, 12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(badge, 2, 2);
        painter.setPen(Qt::black);
        painter.drawText(badge, Qt::AlignCenter, QString::fromLatin1(look.sign));
    }
    painter.end();
    return QCursor(pixmap, hotSpot.x(), hotSpot.y());
}

const QCursor& CViewCursors::Get(int kind) const
{
    if (kind <= 0 || kind >= KIND_COUNT)
        kind = 0;
    std::optional<QCursor>& cursor = m_Cursors[static_cast<std::size_t>(kind)];
    if (!cursor)
        cursor = kind == 0 ? QCursor(Qt::ArrowCursor) : Make(kind);
    return *cursor;
}

} // namespace Ostrel
