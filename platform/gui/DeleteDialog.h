#pragma once
// CDeleteDialog: asks how to delete, with one or two deleting choices and Cancel. The buttons
// stand left to right as the second choice (when shown), the first choice, Cancel; Left and Right
// move the focus to the neighbouring button and no further, and the arrow keys never reach the
// buttons themselves.

#include <QDialog>
#include <QString>

class QPushButton;

namespace Ostrel {

class CDeleteDialog : public QDialog
{
    Q_OBJECT
public:
    // One choice, "Delete".
    CDeleteDialog(QWidget* parent, const QString& caption, const QString& question);
    // Two choices; an empty second choice hides its button.
    CDeleteDialog(const QString& caption, const QString& question, const QString& firstChoice,
                  const QString& secondChoice, QWidget* parent = nullptr);

    // 0 cancelled (or no choice yet), 1 the first choice, 2 the second.
    int GetResult() const { return m_Result; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Choose(int result);

    QPushButton* m_First;
    QPushButton* m_Second;
    QPushButton* m_Cancel;
    int m_Result = 0;
};

} // namespace Ostrel
