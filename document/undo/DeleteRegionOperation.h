#pragma once
// CDeleteRegionOperation: the deletion of a layout region, text line, word or glyph, with its
// children or without them. It keeps a copy of the object in a private layout, the identifiers
// of the children that survive the deletion, the parent and the object's place among its
// siblings, (for a layout region) the layers and places in them of it and of the regions nested
// in it and, when the reading order names any of them, the reading order of that moment, and the
// relations of that moment, which the deletion of the object and of the objects below it thins out.
// Its undo re-inserts the copy at its old place and pulls the surviving children back; its redo
// deletes the object again the same way.

#include "document/undo/Operation.h"

#include <memory>
#include <vector>

namespace Ostrel {

class CLayerCollection;
class CReadingOrder;
class CRelations;

class CDeleteRegionOperation : public COperation
{
public:
    // object: borrowed, read at construction only. withChildren: the children are deleted with
    // the object (otherwise they survive in the layout's temporary objects).
    CDeleteRegionOperation(COperationHistory* history, bool isCounterpart, CRegion* object,
                           bool withChildren);
    ~CDeleteRegionOperation() override;

    bool Undo() override;
    CUniString GetDescription() const override { return m_Description; }
    CUniString GetLogMessage() const override;

private:
    // Keeps the copies and places the undo restores.
    void KeepObject(CRegion* object, int level);
    // The object's index among its siblings; -1 when it has no list.
    static int IndexAmongSiblings(CDocumentLayout* layout, CRegion* object);
    bool RestoreRegion(CDocumentLayout* layout);
    void RestoreLine(CDocumentLayout* layout, CRegion* parent);
    void RestoreWord(CDocumentLayout* layout, CRegion* parent);
    void RestoreGlyph(CDocumentLayout* layout, CRegion* parent);
    // Keeps the layer and the place in it of each of the ids that a layer references.
    void KeepLayerPlaces(CLayerCollection* layers, const std::vector<CUniString>& ids);
    void RestoreLayerPlaces(CDocumentLayout* layout) const;
    void RestoreRelations(CDocumentLayout* layout) const;

    CUniString m_Description;
    bool m_WithChildren;
    std::vector<CUniString> m_ChildIds;
    CUniString m_ParentId;
    int m_ParentLevel = 0;
    int m_Index = -1;
    struct LayerPlace
    {
        CUniString m_Id;
        // By id: layers may share a z-index, and an undone layer step brings a layer back
        // under its id.
        CUniString m_LayerId;
        int m_Position;
    };
    // By position, so that putting them back in this order puts each where it stood.
    std::vector<LayerPlace> m_LayerPlaces;
    // Declared before the copies that are registered in its register, so it goes last.
    std::unique_ptr<CDocumentLayout> m_PrivateLayout;
    std::unique_ptr<CRegion> m_Copy;
    std::unique_ptr<CReadingOrder> m_ReadingOrder;
    std::unique_ptr<CRelations> m_Relations;
};

} // namespace Ostrel
