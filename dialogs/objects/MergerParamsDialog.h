#pragma once
// CMergerParamsDialog: the three options asked before text lines, words or glyphs are merged
// under a new parent object. The boxes start as last confirmed (GUI parameters 4031 to 4033);
// OK stores them again. GUI thread only.
//
// Object names: "adjustOutlines" (1025), "deleteEmptyParents" (1026), "adjustTexts" (1027).

#include <QDialog>

class QCheckBox;

namespace Ostrel {

class CEditorHost;

class CMergerParamsDialog : public QDialog
{
    Q_OBJECT
public:
    // host: stores the choices (borrowed; may be null).
    explicit CMergerParamsDialog(CEditorHost* host, QWidget* parent = nullptr);

    // The options after a confirmed dialog; all false before.
    bool GetAdjustOutlines() const { return m_AdjustOutlines; }
    bool GetAdjustTexts() const { return m_AdjustTexts; }
    bool GetDeleteEmptyParents() const { return m_DeleteEmptyParents; }

    void accept() override;

private:
    CEditorHost* m_Host;
    bool m_AdjustOutlines = false;
    bool m_AdjustTexts = false;
    bool m_DeleteEmptyParents = false;
    QCheckBox* m_AdjustOutlinesBox;
    QCheckBox* m_AdjustTextsBox;
    QCheckBox* m_DeleteEmptyParentsBox;
};

} // namespace Ostrel
