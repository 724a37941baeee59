#pragma once
// CPictureBox: the button of one keyboard key: its character centred on white (light blue while
// selected) inside a grey border. It keeps a copy of what it shows of the key (id, value,
// character, description), so that it stays valid when the layout changes under it; whoever
// changes the key calls SetKey again.

#include <QAbstractButton>

namespace Ostrel {

class CParameter;

class CPictureBox : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int SIZE = 34;

    // key, font: borrowed, read now; a null font draws no character.
    CPictureBox(const CParameter* key, const QFont* font, QWidget* parent);

    void SetKey(const CParameter* key);
    int GetKeyId() const { return m_KeyId; }
    QString GetValue() const { return m_Value; }
    // Empty when the key's code is no character (see CharacterOfCode).
    QString GetCharacter() const { return m_Character; }
    QString GetDescription() const { return m_Description; }
    // The font the character is drawn with; null for none.
    const QFont* GetFont() const { return m_Font; }

    bool IsSelected() const { return m_Selected; }
    void SetSelected(bool selected);

    QSize sizeHint() const override { return {SIZE, SIZE}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QFont* m_Font;
    int m_KeyId = 0;
    QString m_Value;
    QString m_Character;
    QString m_Description;
    bool m_Selected = false;
};

// CGenericSpecialCharButton: the button of a character entered by its code: the caption (the
// character) centred on white inside the same grey border.
class CGenericSpecialCharButton : public QAbstractButton
{
    Q_OBJECT
public:
    // font: borrowed.
    CGenericSpecialCharButton(const QString& caption, const QFont* font, QWidget* parent);

    QSize sizeHint() const override { return {CPictureBox::SIZE, CPictureBox::SIZE}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QFont* m_Font;
};

} // namespace Ostrel
