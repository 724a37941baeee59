/*
 * Paints an icon for a command from its label: up to two initials in white on a tile whose hue
 * comes from the label's hash.
 */
#include "platform/gui/LetterIcon.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QStringList>

namespace Ostrel {

namespace {

QString Initials(const QString& label)
{
    QString plain = label;
    // "&" marks the shortcut letter in a label and would otherwise count as a word's first
    // character.
    plain.remove(QLatin1Char('&'));
    const QStringList words = plain.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString initials;
    for (const QString& word : words) {
        // A word that starts with a sign is passed over, so "Zoom + 2" gives "Z2". Letters keep
        // their case.
        if (word.front().isLetterOrNumber())
            initials.append(word.front());
        if (initials.size() == 2)
            break;
    }
    return initials.isEmpty() ? QStringLiteral("?") : initials;
}

QPixmap Tile(const QString& initials, const QColor& colour, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(140));
    painter.setBrush(colour);
    // The half pixel puts the thin outline on pixel centres, so it is not cut off at the tile's
    // edge.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    QFont font = painter.font();
    font.setBold(true);
    // Two letters need a smaller font to fit side by side: 7 pixels on a tile of 16, against 9 for
    // one letter.
    font.setPixelSize(initials.size() > 1 ? size * 9 / 20 : size * 3 / 5);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, initials);
    return pixmap;
}

} // namespace

QIcon MakeLetterIcon(const QString& label)
{
    const QString initials = Initials(label);
    // The remainder keeps the hue within 0 to 359. Different labels can still share a hue.
    const QColor colour = QColor::fromHsv(static_cast<int>(qHash(label) % 360), 120, 170);
    QIcon icon;
    for (int size : {16, 32})
        icon.addPixmap(Tile(initials, colour, size));
    return icon;
}

} // namespace Ostrel
