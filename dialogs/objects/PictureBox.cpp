// CPictureBox and CGenericSpecialCharButton: painting of the key buttons.

#include "dialogs/objects/PictureBox.h"

#include "dialogs/objects/KeyboardLayoutStore.h"
#include "foundation/Parameter.h"

#include <QPainter>

namespace Ostrel {

namespace {

// File-wide so that both button classes draw the same key border and the light blue of a selected
// key stays apart from the painting itself.
const QColor KEY_BORDER(85, 85, 85);
const QColor KEY_SELECTED(173, 222, 241);

// Fill first, character next, border last, so that a character larger than the button cannot paint
// over the border. A null font or an empty text leaves the filled box with its border.
void PaintKey(QWidget* button, const QFont* font, const QString& text, const QColor& fill)
{
    QPainter painter(button);
    const QRect box = button->rect();
    painter.fillRect(box, fill);
    if (font && !text.isEmpty()) {
        painter.setFont(*font);
        painter.setPen(button->isEnabled() ? Qt::black : Qt::gray);
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    painter.setPen(KEY_BORDER);
    painter.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen covers one pixel more than the given width and height. For a
    // 34 by 34 button the rectangle is 33 by 33, so its right and bottom lines fall on pixel 33,
    // the last one inside.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
}

} // namespace

CPictureBox::CPictureBox(const CParameter* key, const QFont* font, QWidget* parent)
    : QAbstractButton(parent), m_Font(font)
{
    setFocusPolicy(Qt::NoFocus);
    resize(SIZE, SIZE);
    SetKey(key);
}

void CPictureBox::SetKey(const CParameter* key)
{
    // A null key, or one that is no string parameter, gives null here and so an empty value.
    const auto* text = dynamic_cast<const CStringParameter*>(key);
    m_KeyId = key ? key->GetId() : 0;
    m_Value = text ? QString(text->GetValue()) : QString();
    m_Character = CKeyboardLayoutStore::GetKeyCharacter(key);
    m_Description = key ? QString(key->GetDescription()) : QString();
    update();
}

void CPictureBox::SetSelected(bool selected)
{
    if (m_Selected == selected)
        return;
    m_Selected = selected;
    update();
}

void CPictureBox::paintEvent(QPaintEvent*)
{
    PaintKey(this, m_Font, m_Character, m_Selected ? KEY_SELECTED : QColor(Qt::white));
}

CGenericSpecialCharButton::CGenericSpecialCharButton(const QString& caption, const QFont* font,
                                                     QWidget* parent)
    : QAbstractButton(parent), m_Font(font)
{
    setFocusPolicy(Qt::NoFocus);
    setText(caption);
    resize(CPictureBox::SIZE, CPictureBox::SIZE);
}

void CGenericSpecialCharButton::paintEvent(QPaintEvent*)
{
    PaintKey(this, m_Font, text(), Qt::white);
}

} // namespace Ostrel
