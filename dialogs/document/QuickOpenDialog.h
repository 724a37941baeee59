#pragma once
// CQuickOpenDialog: the modal "Quick Open": proposes the previous, the next and the after-next
// layout file of the active document's folder and opens the chosen one, optionally closing the
// active document. The active document's file is the one it saves to, or for a page saved under
// a new name (an import, a newer PAGE version) the one it was read from; the proposals are files
// of that file's suffix. File names split into a prefix, the first run of digits and the rest; the
// lookup method "Smart" prefers names whose parts resemble the active one's, "Number" compares
// the numbers only, "Alphabetical" takes the neighbours in name order. Numbers are compared as
// digit strings, so any length of digits works. GUI thread only.

#include "foundation/UniString.h"

#include <QDialog>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ostrel {

class CEditorHost;
class CQuilloraDoc;

// What the dialog asks of the program around the documents.
class CQuickOpenHost
{
public:
    virtual ~CQuickOpenHost() = default;
    // Opens the layout file as a document (or activates it when it is open already); true when
    // its loading began.
    virtual bool OpenLayoutDocument(const CUniString& path) = 0;
    // Whether a document other than except (borrowed, may be null) has the layout file open.
    virtual bool IsDocumentOpen(const CUniString& path, const CQuilloraDoc* except) const = 0;
    // Where a document's images are looked for when their stored paths do not exist.
    virtual void SetImageFolder(const CUniString& folder) = 0;
    // Closes the document's window (asking as a close does).
    virtual void CloseDocument(CQuilloraDoc* document) = 0;
};

class CQuickOpenDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int METHOD_SMART = 0;
    static constexpr int METHOD_NUMBER = 1;
    static constexpr int METHOD_ALPHABETICAL = 2;
    static constexpr int PARAM_METHOD = 11020;
    static constexpr int PARAM_CLOSE_CURRENT = 11021;

    struct CNameParts
    {
        QString prefix;
        QString digits;
        QString rest;
    };

    // document: the active one (borrowed, may be null); host and quickOpenHost borrowed, may be
    // null.
    CQuickOpenDialog(CQuilloraDoc* document, CEditorHost* host, CQuickOpenHost* quickOpenHost,
                     QWidget* parent);

    // name without ".xml"/".XML", split at its first run of digits; no digit: three empty parts.
    static CNameParts SplitFileName(const QString& name);
    // The previous, next and after-next of current among names (in scan order; "Alphabetical"
    // sorts them); -1 for none.
    static std::array<int, 3> ComputeProposals(std::vector<QString>& names, const QString& current,
                                               int method);

    // Opens proposal 0 (previous), 1 (next) or 2 (after next) and closes the dialog.
    void OpenProposal(int index);

private:
    void ComputeAndShow();

    CQuilloraDoc* m_Document;
    CEditorHost* m_Host;
    CQuickOpenHost* m_QuickOpenHost;
    int m_Method = METHOD_SMART;
    QString m_Folder;
    std::vector<QString> m_Names;
    std::array<int, 3> m_Proposals{-1, -1, -1};
    QPushButton* m_Buttons[3];
    QLabel* m_NameLabels[3];
    QLabel* m_CurrentLabel;
    QCheckBox* m_CloseCurrent;
    QComboBox* m_MethodList;
    QLineEdit* m_FolderBox;
};

} // namespace Ostrel
