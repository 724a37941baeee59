#pragma once
// CMetaDataPropertiesDialog: the tool window that edits the meta data of the active document's
// page layout. Its edits go straight into the layout under the document lock and are not
// recorded for undo. The page identifier ("GtsId") must be a free, valid XML ID; "Generate ID"
// proposes one from the name of the document's image.
//
// The window forgets the document when its view goes. GUI thread only.

#include "dialogs/objects/PropertiesWindow.h"
#include "layout/DocumentChangeListener.h"

#include <QPointer>

namespace Ostrel {

class CMetaDataPropertiesDialog : public CPropertiesWindow, public CDocumentChangeListener
{
    Q_OBJECT
public:
    // The hosts outlive the window.
    CMetaDataPropertiesDialog(CEditorHost& editor, CObjectDialogHost& host, QWidget* parent);
    ~CMetaDataPropertiesDialog() override;

    // Shows the meta data of the document (borrowed, may be null).
    void Init(CQuilloraDoc* document) override;

    // "pc-" and the image name before its first ".", with every character an XML ID forbids
    // made "_"; empty without a ".".
    static QString ProposeId(const QString& imageFileName);
    // Whether the text is a valid XML ID (an NCName).
    static bool IsValidXmlId(const QString& id);

    void RefreshParameterRow(int) override {}

    void DocumentRegionRemoved(CRegion*) override {}
    void DocumentLayoutDeleted(CDocumentLayout* layout) override;

protected:
    bool ApplyEdits() override;
    void ClearRows(bool all) override;
    void CreateLabels() override;
    void CreateValueControls() override;
    void UpdateValues() override;
    void UpdateHeader() override { SetHeaderTitle(QStringLiteral("Document Meta Data")); }
    void UpdateTitle() override;
    bool ValidateValues() override;
    int GetFirstParameterRow() const override { return 0; }
    bool IsMultiSelection() const override { return false; }
    bool IsEmpty() const override { return m_Document == nullptr; }
    // While the document runs an algorithm its layout is the worker's.
    bool HasTarget() const override;
    void OnGenericButton1() override;
    QString GetGenericButton1Caption() const override { return QStringLiteral("Generate ID"); }
    QString GetGenericButton1Tooltip() const override;
    void OnListSelectionChanged(int row) override;
    CQuilloraDoc* GetLogDocument() const override { return m_Document; }

private:
    int FindIdRow() const;
    void Forget();
    void Leave();

    CQuilloraDoc* m_Document = nullptr;
    // The document's view as an object: gone means the document is gone too.
    QPointer<QObject> m_ViewObject;
};

} // namespace Ostrel
