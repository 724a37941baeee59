#pragma once
// CViewDialogs: the dialogs a document view opens (the glyph question, the outline styles, the
// merge of regions and its parameters), as the view sees them. The program's implementation
// lives with the dialogs; the program hands it to each view it makes. GUI thread only.

#include "document/GlyphProperties.h"
#include "document/ValidationDialog.h"

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace Ostrel {

class CEditorHost;
class CQuilloraDoc;
class CQuilloraView;
class CRegion;

// The choices of the dialog that creates a parent object from selected children.
struct CMergerParams
{
    bool adjustOutlines = false;
    bool adjustTexts = false;
    bool deleteEmptyParents = false;
};

class CViewDialogs
{
public:
    virtual ~CViewDialogs() = default;
    // The modal glyph dialog over parent. True with the confirmed answers in properties; false,
    // properties untouched, when it was closed.
    virtual bool AskGlyphProperties(CGlyphProperties& properties, QWidget* parent) = 0;
    // The modal outline styles dialog over parent; OK writes the choices into table.
    virtual void EditOutlineStyles(int (&table)[9][9], QWidget* parent) = 0;
    // The modal parameters of a parent's creation, starting as last confirmed (stored through
    // host, which may be null); none when cancelled.
    virtual std::optional<CMergerParams> AskMergerParams(CEditorHost* host, QWidget* parent) = 0;
    // The modal merge of the selected layout regions (in their order of selection) of the
    // document shown in view; both borrowed.
    virtual void MergeRegions(CQuilloraView* view, CQuilloraDoc* document,
                              std::unique_ptr<std::vector<CRegion*>> regions, QWidget* parent) = 0;
    // The hidden validation window of view (which owns it) and its document, placed where the
    // user left the last one; null from a service without one.
    virtual std::unique_ptr<CValidationDialog>
    CreateValidationDialog(CQuilloraView& /*view*/, CQuilloraDoc& /*document*/, QWidget* /*parent*/)
    {
        return nullptr;
    }
    // The modal text export of the document's layout (which must exist) over parent; nothing
    // from a service without it.
    virtual void ExportText(CQuilloraView& /*view*/, CQuilloraDoc& /*document*/,
                            QWidget* /*parent*/)
    {
    }
    // The modal page analysis dialog for the whole page (target null) or one object of the
    // document shown in view; all borrowed. Nothing without the dialogs.
    virtual void AnalysePage(CQuilloraView& /*view*/, CQuilloraDoc& /*document*/,
                             CRegion* /*target*/, bool /*textOnly*/, QWidget* /*parent*/)
    {
    }
};

} // namespace Ostrel
