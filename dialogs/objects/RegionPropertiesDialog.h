#pragma once
// CRegionPropertiesDialog: the tool window that shows and edits the attributes of the objects
// selected in the active view (layout regions, text lines, words or glyphs). It follows the
// selection and the document, records every apply as one undo step ("Modify properties") and a
// change of region type as one of its own, steps to the next or previous object, hides rows
// through the user settings and stores the current values as defaults for new objects.
//
// The window holds the shown objects only by pointer, listening to each, and forgets the
// document when its view goes. GUI thread only, except that a shown object may be deleted by an
// algorithm's worker: the window then lets go of its objects there and empties its form on the
// GUI thread. While the document runs an algorithm the window neither reads nor writes the
// layout. Form rows: 0 "ID", 1 "Region type" (only at the regions level), then one row per
// attribute.

#include "dialogs/objects/PropertiesWindow.h"
#include "document/undo/UndoRedoListener.h"
#include "layout/DocumentChangeListener.h"
#include "layout/RegionListener.h"
#include "view/SelectionChangeListener.h"

#include <QPointer>

#include <mutex>
#include <vector>

namespace Ostrel {

class CDocumentView;
class COperationHistory;
class CQuilloraView;
class CRegion;

class CRegionPropertiesDialog : public CPropertiesWindow,
                                public CRegionListener,
                                public CSelectionChangeListener,
                                public CUndoRedoListener,
                                public CDocumentChangeListener
{
    Q_OBJECT
public:
    // The hosts outlive the window.
    CRegionPropertiesDialog(CEditorHost& editor, CObjectDialogHost& host, QWidget* parent);
    ~CRegionPropertiesDialog() override;

    // The entries of the type list: caption and type code.
    struct RegionType
    {
        const char* caption;
        int code;
    };
    static const std::vector<RegionType>& GetRegionTypes();

    // Takes the selection of the document's view (borrowed, may be null).
    void Init(CQuilloraDoc* document) override;

    void RefreshParameterRow(int attributeId) override;

    // Listeners.
    void RegionDeleted(CRegion* region) override;
    void SelectionChanged(CSelectionHandler* handler) override;
    void UndoRedoPerformed(COperation* operation) override;
    void DocumentRegionRemoved(CRegion*) override {}
    void DocumentLayoutDeleted(CDocumentLayout* layout) override;

    bool CloseForm() override;

protected:
    bool ApplyEdits() override;
    void ClearRows(bool all) override;
    void CreateLabels() override;
    void CreateValueControls() override;
    void UpdateValues() override;
    void UpdateHeader() override;
    void UpdateHiddenNote() override;
    void UpdateTitle() override;
    bool ValidateValues() override { return true; }
    int GetFirstParameterRow() const override { return m_TypeRow ? 2 : 1; }
    void GoToNext() override { GoTo(false); }
    void GoToPrevious() override { GoTo(true); }
    bool IsMultiSelection() const override { return m_Objects.size() > 1; }
    bool IsEmpty() const override { return m_Objects.empty(); }
    bool HasTarget() const override { return m_View && !IsRunning(); }
    void OnGenericButton1() override { GoToNext(); }
    void OnGenericButton2() override { GoToPrevious(); }
    QString GetGenericButton1Caption() const override { return QStringLiteral("Next"); }
    QString GetGenericButton2Caption() const override { return QStringLiteral("Previous"); }
    QString GetGenericButton1Tooltip() const override;
    QString GetGenericButton2Tooltip() const override;
    std::vector<MenuItem> GetMenuItems(bool rowMenu, int parameterRow) override;
    void OnMenuCommand(bool rowMenu, int item, int parameterRow) override;
    void OnListSelectionChanged(int row) override;
    CQuilloraDoc* GetLogDocument() const override { return m_Document; }
    void OnCancel() override;
    // The command that shows the window is checked while it shows.
    void hideEvent(QHideEvent* event) override;

private:
    bool IsRunning() const;
    // Values typed for objects a run removed would go with the rows: they are put on the
    // clipboard and the user is told.
    void KeepValuesOfDeletedObjects();
    void GoTo(bool previous);
    void ChangeRegionType();
    void ShowCommonType();
    void Detach();
    void Forget();
    void Listen(CQuilloraDoc* document);

    CQuilloraDoc* m_Document = nullptr;
    CQuilloraView* m_View = nullptr;
    // The view as an object: gone means the document is gone too.
    QPointer<QObject> m_ViewObject;
    QPointer<CDocumentView> m_SelectionView;
    COperationHistory* m_History = nullptr;
    // Guards m_Objects against a worker that deletes a shown object.
    std::mutex m_ObjectsLock;
    std::vector<CRegion*> m_Objects;
    bool m_TypeRow = false;
    int m_FocusRow = 1;
    bool m_RestoreHidden = false;
    bool m_SomeHidden = false;
};

} // namespace Ostrel
