/*
 * Builds a fixed-size dialog from a question, placing the message, choices and picture by
 * coordinates instead of a layout. The picture is painted on the spot from sheets, print and a
 * badge or question mark, so no image files are needed. A click stores the button's index and
 * accepts the dialog; closing it otherwise leaves the index at -1. Each button sends its key
 * presses through the dialog's event filter, which uses the order of the button list to move the
 * focus.
 */
#include "platform/gui/ImageChoiceDialog.h"

#include <QCommandLinkButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace Ostrel {

namespace {

constexpr int MARGIN = 12;
// The buttons and the picture both start here; a tall message pushes the buttons down, but not the
// picture.
constexpr int BUTTONS_TOP = 55;
constexpr int BUTTON_WIDTH = 440;
constexpr int PICTURE_WIDTH = 112;
constexpr int PICTURE_HEIGHT = 100;

// A sheet of paper with a folded corner; a wanted sheet that is not there yet is dashed.
void DrawSheet(QPainter& painter, const QRect& sheet, bool dashed)
{
    // A sheet 48 wide gets a fold of 12, one 56 wide a fold of 14.
    const int fold = sheet.width() / 4;
    QPainterPath outline;
    outline.moveTo(sheet.topLeft());
    outline.lineTo(sheet.right() - fold, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + fold);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();
    QPen pen(QColor(90, 90, 90), 1.5);
    if (dashed)
        pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(dashed ? QColor(245, 245, 245) : Qt::white);
    painter.drawPath(outline);
    // The outline only cuts the corner off; these two lines draw the flap that is folded over.
    painter.drawLine(sheet.right() - fold, sheet.top(), sheet.right() - fold, sheet.top() + fold);
    painter.drawLine(sheet.right() - fold, sheet.top() + fold, sheet.right(), sheet.top() + fold);
}

// What is printed on a sheet: a picture block and lines of text, in colour or in black.
void DrawPrint(QPainter& painter, const QRect& sheet, bool colour)
{
    painter.setPen(Qt::NoPen);
    // Six pixels stay free on either side. On a sheet 48 wide, 36 are left: a block of 18, a gap
    // of 3 and a block of 15.
    const int left = sheet.left() + 6;
    const int width = sheet.width() - 12;
    painter.setBrush(colour ? QColor(200, 60, 50) : Qt::black);
    painter.drawRect(left, sheet.top() + 16, width / 2, 16);
    painter.setBrush(colour ? QColor(40, 110, 200) : Qt::black);
    painter.drawRect(left + width / 2 + 3, sheet.top() + 16, width / 2 - 3, 16);
    painter.setBrush(colour ? QColor(60, 60, 90) : Qt::black);
    // The step of 7 changes y % 3 each time, so the lines end unevenly like real text. On the
    // sheet with its top at 8 they lie at 46, 53 and 60 and are 31, 26 and 36 wide.
    for (int y = sheet.top() + 38; y + 3 < sheet.bottom() - 4; y += 7)
        painter.drawRect(left, y, width - (y % 3) * 5, 3);
}

void DrawQuestionMark(QPainter& painter, const QRect& sheet)
{
    QFont font = painter.font();
    font.setPixelSize(sheet.height() / 2);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(40, 110, 200));
    painter.drawText(sheet, Qt::AlignCenter, QStringLiteral("?"));
}

} // namespace

QPixmap CImageChoiceDialog::Picture(int picture)
{
    QPixmap pixmap(PICTURE_WIDTH, PICTURE_HEIGHT);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The second sheet lies 56 to the right and 16 lower, so it ends at x 107 and y 87, inside the
    // pixmap of 112 by 100.
    const QRect first(4, 8, 48, 64);
    const QRect second(60, 24, 48, 64);
    if (picture == CImageQuestion::PICTURE_IMAGE_FAILED) {
        const QRect sheet(28, 6, 56, 76);
        DrawSheet(painter, sheet, false);
        DrawPrint(painter, sheet, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 30, 30));
        // The badge covers the lower right corner of the sheet, so it is painted after it. Its
        // white cross is inset by 11 on each side and runs between (71, 69) and (84, 82).
        const QRect badge(60, 58, 36, 36);
        painter.drawEllipse(badge);
        painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(badge.topLeft() + QPoint(11, 11), badge.bottomRight() - QPoint(11, 11));
        painter.drawLine(badge.topRight() + QPoint(-11, 11), badge.bottomLeft() + QPoint(11, -11));
        return pixmap;
    }
    // The image that is there, and its partner that is asked for.
    const bool colourThere = picture == CImageQuestion::PICTURE_BILEVEL_WANTED;
    DrawSheet(painter, first, false);
    DrawPrint(painter, first, colourThere);
    DrawSheet(painter, second, true);
    DrawQuestionMark(painter, second);
    return pixmap;
}

CImageChoiceDialog::CImageChoiceDialog(const CImageQuestion& question, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ImageChoiceDialog"));
    setWindowTitle(question.caption);
    auto* message = new QLabel(question.message, this);
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    QFont larger = font();
    // A font set in pixels reports a point size of -1, so its pixel size is scaled instead. 9
    // points become 12; 13 pixels become 17, rounded down.
    if (larger.pointSizeF() > 0)
        larger.setPointSizeF(larger.pointSizeF() * 4 / 3);
    else
        larger.setPixelSize(larger.pixelSize() * 4 / 3);
    message->setFont(larger);
    // The height depends on the word wrap and the larger font, so both must be set before it is
    // asked for.
    message->setGeometry(MARGIN, MARGIN, BUTTON_WIDTH, message->heightForWidth(BUTTON_WIDTH));

    // bottom() is the last row inside the label, hence the + 1. A message 30 high would put the
    // buttons at 54, so they stay at 55; one 50 high moves them to 74.
    int y = std::max(BUTTONS_TOP, message->geometry().bottom() + 1 + MARGIN);
    for (int i = 0; i < question.choices.size(); ++i) {
        auto* button = new QCommandLinkButton(question.choices[i], this);
        button->setObjectName(QStringLiteral("choice_%1").arg(i));
        button->setAutoDefault(true);
        // The filter sees the arrow keys before the button does, which would otherwise move the
        // focus by its own rules.
        button->installEventFilter(this);
        const int height = button->sizeHint().height();
        button->setGeometry(MARGIN, y, BUTTON_WIDTH, height);
        y += height + 4;
        // The index is captured by value, since i changes with the loop, and is stored before
        // accept() so that it is there once the dialog has ended.
        connect(button, &QCommandLinkButton::clicked, this, [this, i] {
            m_Choice = i;
            accept();
        });
        m_Buttons.push_back(button);
    }
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setPixmap(Picture(question.picture));
    picture->setGeometry(MARGIN + BUTTON_WIDTH + 16, BUTTONS_TOP, PICTURE_WIDTH, PICTURE_HEIGHT);
    // The width comes to 592. y - 4 takes back the gap after the last button; the lower of the
    // buttons and the picture sets the height, so two buttons 41 high end at 141 and the picture's
    // 155 gives 195.
    setFixedSize(MARGIN + BUTTON_WIDTH + 16 + PICTURE_WIDTH + MARGIN,
                 std::max(y - 4, BUTTONS_TOP + PICTURE_HEIGHT) + 40);
    // A question without choices has no front button to ask for.
    if (!m_Buttons.empty())
        m_Buttons.front()->setFocus();
}

bool CImageChoiceDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Down && key != Qt::Key_Up)
        return QDialog::eventFilter(watched, event);
    const auto found = std::find(m_Buttons.begin(), m_Buttons.end(), watched);
    if (found == m_Buttons.end())
        return QDialog::eventFilter(watched, event);
    if (key == Qt::Key_Down && found + 1 != m_Buttons.end())
        (*(found + 1))->setFocus();
    else if (key == Qt::Key_Up && found != m_Buttons.begin())
        (*(found - 1))->setFocus();
    // The key is swallowed at either end of the list too, so the button cannot pass the focus on
    // somewhere else.
    return true;
}

} // namespace Ostrel
