#pragma once
// CAboutDlg: the program's name and version, a "Credits" button and a link to the maker's site.

#include <QDialog>

namespace Ostrel {

class CPromptService;

class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    // prompts: borrowed; shows the credits.
    CAboutDlg(CPromptService& prompts, QWidget* parent = nullptr);
};

} // namespace Ostrel
