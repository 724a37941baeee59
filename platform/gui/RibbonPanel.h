#pragma once
// CRibbonPanel: one named group of a ribbon category: large buttons, columns of up to three small
// buttons or check boxes, separators, drop-down buttons and an optional launch button in the
// corner with its own drop-down list. Every element triggers a command (a QAction, borrowed)
// under the element's own label. When its category runs short of room the panel first shows its
// large buttons as small ones, then all its buttons as icons only, then collapses into one button
// that opens the panel below it, showing the panel's name and, narrower still, only an icon.

#include <QFrame>
#include <QIcon>
#include <QString>

#include <vector>

class QAction;
class QToolButton;
class QHBoxLayout;
class QMenu;
class QVBoxLayout;

namespace Ostrel {

class CRibbonPanel : public QFrame
{
    Q_OBJECT
public:
    enum class Size { Full, Compact, IconsOnly, Collapsed, CollapsedToIcon };

    CRibbonPanel(const QString& name, QWidget* parent);

    QString GetName() const { return m_Name; }
    Size GetSize() const { return m_Size; }
    bool IsCollapsed() const { return m_Size >= Size::Collapsed; }
    void SetSize(Size size);
    // The button of the collapsed panel (hidden otherwise) and the popup that then holds the
    // panel's elements.
    QToolButton* GetCollapsedButton() const { return m_CollapsedButton; }
    QWidget* GetPopup() const { return m_Popup; }

    void AddLargeButton(QAction* command, const QString& label);
    void AddSmallButton(QAction* command, const QString& label);
    void AddCheckBox(QAction* command, const QString& label);
    void AddSeparator();
    // A button without a command of its own that opens a menu; returns the menu to fill.
    QMenu* AddDropDown(const QString& label, const QIcon& icon, bool large);
    // The corner button of the panel with its command; returns its drop-down list to fill.
    QMenu* SetLaunchButton(QAction* command);

    // Adds a menu item for the command under the label.
    static QAction* AddMenuItem(QMenu* menu, QAction* command, const QString& label);
    // Adds a check box item for the command under the label.
    static QAction* AddMenuCheckBox(QMenu* menu, QAction* command, const QString& label);

private:
    enum class Kind { Large, Small, Separator };
    struct Element
    {
        QWidget* widget;
        Kind kind;
    };

    void Add(QWidget* widget, Kind kind);
    // Lays the elements out for the size: large ones in columns of their own (Full) or, like the
    // small ones, up to three to a column.
    void Arrange();
    void ShowPopup();

    QString m_Name;
    Size m_Size = Size::Full;
    std::vector<Element> m_Elements;
    // The elements' parent: in the panel, or in the popup while collapsed.
    QWidget* m_Body;
    QHBoxLayout* m_Content;
    QHBoxLayout* m_Caption;
    QToolButton* m_CollapsedButton;
    QFrame* m_Popup;
};

} // namespace Ostrel
