#pragma once
// CImageChoiceDialog: the document-image dialog. A message at the top, the question's command
// buttons stacked below it and the picture of what is asked for (an image that failed, a
// black-and-white or a colour partner) beside them. The first button has the keyboard focus;
// Down and Up move it to the next and the previous button and no further; Escape closes the
// dialog without a choice.

#include "platform/gui/PromptService.h"

#include <QDialog>
#include <QPixmap>

#include <vector>

class QCommandLinkButton;

namespace Ostrel {

class CImageChoiceDialog : public QDialog
{
    Q_OBJECT
public:
    CImageChoiceDialog(const CImageQuestion& question, QWidget* parent = nullptr);

    // The index of the pressed button; -1 before a press and after Escape.
    int GetChoice() const { return m_Choice; }

    // The picture of a question's kind (CImageQuestion::PICTURE_...).
    static QPixmap Picture(int picture);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QCommandLinkButton*> m_Buttons;
    int m_Choice = -1;
};

} // namespace Ostrel
