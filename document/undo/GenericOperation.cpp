#include "document/undo/GenericOperation.h"

#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "geometry/PointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/Region.h"
#include "layout/RegionIdentifier.h"
#include "layout/TextLine.h"
#include "layout/Word.h"
#include "layoutfiles/LayoutObjects.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace Ostrel {

namespace {

// The layout's outlines (null where an object has none) in an order that a copy made by Clone
// repeats.
std::vector<CPointList*> OutlinesOf(CDocumentLayout* layout)
{
    std::vector<CPointList*> outlines = {layout->GetBorder(), layout->GetPrintSpace()};
    const LayoutObjects objects = CollectLayoutObjects(layout);
    for (CLayoutRegion* region : objects.regions)
        outlines.push_back(region->GetCoords());
    for (CTextLine* line : objects.lines) {
        outlines.push_back(line->GetCoords());
        outlines.push_back(line->GetBaseline());
    }
    for (CWord* word : objects.words)
        outlines.push_back(word->GetCoords());
    for (CGlyph* glyph : objects.glyphs)
        outlines.push_back(glyph->GetCoords());
    return outlines;
}

// A copy marks every outline as changed, and a save simplifies changed outlines: each outline of
// to that from holds unchanged (as read or saved) loses the mark again.
void CopyOutlineMarks(CDocumentLayout* from, CDocumentLayout* to)
{
    const std::vector<CPointList*> source = OutlinesOf(from);
    const std::vector<CPointList*> target = OutlinesOf(to);
    if (source.size() != target.size())
        return;
    for (std::size_t i = 0; i < source.size(); ++i)
        if (source[i] && target[i] && !source[i]->IsModified()
            && source[i]->GetNoPoints() == target[i]->GetNoPoints())
            target[i]->ResetModified();
}

} // namespace

CGenericOperation::CGenericOperation(bool isCounterpart, COperationHistory* history,
                                     const CUniString& description)
    : COperation(history, isCounterpart), m_Description(description)
{
    CQuilloraDoc* document = GetDocument();
    if (!document)
        return;
    std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(document));
    if (CDocumentLayout* layout = document->GetDocumentLayout()) {
        m_Snapshot.reset(layout->Clone());
        CopyOutlineMarks(layout, m_Snapshot.get());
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
    if (!IsCounterpart())
        SetCounterpart(new CGenericOperation(true, GetHistory(), m_Description));
    CQuilloraView* view = GetView();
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
    EmptyLayout(layout);
    layout->CopyFrom(m_Snapshot.get());
    CopyOutlineMarks(m_Snapshot.get(), layout);
    for (const std::unique_ptr<CParameter>& parameter : written)
        parameter->CopyTo(metadata->Get(parameter->GetName()));
    layout->SetImageFileNameCol(colour ? colour->constData() : nullptr);
    layout->SetImageFileNameBW(biLevel ? biLevel->constData() : nullptr);
    if (layout->GetGTSID() != gtsId && !layout->GetIdRegister()->HasId(gtsId))
        layout->SetGtsId(gtsId);
    RefreshReadingOrderWindow();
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
    return true;
}

} // namespace Ostrel
