#include "document/undo/GenericOperation.h"

#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "layout/DocumentLayout.h"
#include "layout/Layer.h"
#include "layout/Region.h"
#include "layout/RegionIdentifier.h"
#include "layoutfiles/LayoutObjects.h"

#include <QByteArray>

#include <optional>

namespace Ostrel {

CGenericOperation::CGenericOperation(bool isCounterpart, COperationHistory* history,
                                     const CUniString& description)
    : COperation(history, isCounterpart), m_Description(description)
{
    CQuilloraDoc* document = GetDocument();
    if (!document)
        return;
    std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(document));
    if (CDocumentLayout* layout = document->GetDocumentLayout()) {
        // A big page in a full memory: the step is not recorded, and the history says so.
        Record([this, layout] {
            std::unique_ptr<CDocumentLayout> snapshot(layout->Clone());
            CopyOutlineMarks(layout, snapshot.get());
            m_Snapshot = std::move(snapshot);
        });
    }
}

CGenericOperation::~CGenericOperation() = default;

void CGenericOperation::EmptyLayout(CDocumentLayout* layout)
{
    layout->SetReadingOrder(nullptr);
    layout->SetBorder(nullptr);
    layout->SetPrintSpace(nullptr);
    while (layout->GetRegionCount() > 0)
        layout->DeleteRegion(0, false);
    while (layout->GetLayerCount() > 0) {
        std::unique_ptr<CLayer> layer(layout->GetLayer(0));
        layout->RemoveLayer(0);
    }
    // CopyFrom appends the snapshot's alternative images: the current ones must go first.
    std::vector<CStringParameter*>* images = layout->GetAlternativeImages();
    for (CStringParameter* image : *images)
        delete image;
    images->clear();
}

bool CGenericOperation::Undo()
{
    CDocumentLayout* layout = GetLayout();
    if (!layout || !m_Snapshot)
        return false;
    CQuilloraView* view = GetView();
    // The state of this moment, which a restore that runs out of memory goes back to.
    CDocumentLayout* current = m_Before;
    if (!IsCounterpart()) {
        CGenericOperation* counterpart = KeepCounterpart([this] {
            return std::make_unique<CGenericOperation>(true, GetHistory(), m_Description);
        });
        if (!counterpart)
            return false;
        current = counterpart->m_Snapshot.get();
        // A redo starts from the state this undo leaves: this step's snapshot.
        counterpart->m_Before = m_Snapshot.get();
    }
    if (!current)
        return false;
    std::vector<CUniString> selected;
    if (view) {
        if (auto regions = view->GetSelectedRegions())
            for (CRegion* region : *regions)
                selected.push_back(region->GetId());
        // The layers are replaced: the view must not keep one of them.
        view->SetCurrentLayer(nullptr);
    }
    // The meta data window writes these straight into the layout, outside the history: no step
    // takes them back. A page identifier that an object of the copy holds is left to it.
    const CUniString gtsId = layout->GetGTSID();
    std::vector<std::unique_ptr<CParameter>> written;
    CParameterMap* metadata = layout->GetMetadataParameters();
    for (const char* name : {"Creator", "Comments"})
        if (CParameter* parameter = metadata->Get(CUniString(name)))
            written.emplace_back(parameter->Clone());
    // Loading an image is no step either: the page keeps naming the images the document shows.
    const auto name = [](const char* file) {
        return file ? std::optional<QByteArray>(QByteArray(file)) : std::nullopt;
    };
    const std::optional<QByteArray> colour = name(layout->GetImageFileNameCol());
    const std::optional<QByteArray> biLevel = name(layout->GetImageFileNameBW());
    const bool restored = Restore(layout, current);
    for (const std::unique_ptr<CParameter>& parameter : written)
        parameter->CopyTo(metadata->Get(parameter->GetName()));
    layout->SetImageFileNameCol(colour ? colour->constData() : nullptr);
    layout->SetImageFileNameBW(biLevel ? biLevel->constData() : nullptr);
    if (layout->GetGTSID() != gtsId && !layout->GetIdRegister()->HasId(gtsId))
        layout->SetGtsId(gtsId);
    RefreshReadingOrderWindow();
    if (!restored)
        ReportOutOfMemory();
    if (view) {
        // Looked up together: one search of the level each would make an undo with thousands
        // of objects selected take minutes.
        const int level = view->GetDisplayMode().GetObjectType();
        std::vector<CRegionIdentifier> identifiers(selected.size());
        std::vector<const CRegionIdentifier*> lookups;
        for (std::size_t i = 0; i < selected.size(); ++i) {
            identifiers[i].m_Id = selected[i];
            identifiers[i].m_Type = level;
            lookups.push_back(&identifiers[i]);
        }
        // A level without objects (the border's) finds nothing.
        std::vector<CRegion*> objects;
        for (CRegion* object : layout->FindRegions(lookups))
            if (object)
                objects.push_back(object);
        view->SelectObjects(objects);
    }
    return restored;
}

bool CGenericOperation::Restore(CDocumentLayout* layout, CDocumentLayout* fallback)
{
    EmptyLayout(layout);
    try {
        layout->CopyFrom(m_Snapshot.get());
        CopyOutlineMarks(m_Snapshot.get(), layout);
        return true;
    } catch (const std::bad_alloc&) {
        // The half copy goes first: the state of before fits into what it frees.
        EmptyLayout(layout);
        layout->CopyFrom(fallback);
        CopyOutlineMarks(fallback, layout);
        return false;
    }
}

} // namespace Ostrel
