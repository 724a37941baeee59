// CPageXmlHandler: the elements that were read but that a save cannot write back, so that the
// warning on opening counts them with the rest of what a save leaves out. A save writes the
// objects whose outlines it can write (PageSaveRules.h), and of the references only those that
// name a written object; a layer without such a reference goes as a whole, and so do a relation
// and user-defined content that name an object not written. Reading-order groups stay, empty or
// not: the written version allows empty groups.

#include "layoutfiles/PageXmlHandler.h"

#include "foundation/UniStringHash.h"
#include "layout/DocumentLayout.h"
#include "layout/ReadingOrder.h"
#include "layoutfiles/PageSaveRules.h"

#include <unordered_set>

namespace Ostrel {

namespace {

using GroupAndLayerIds = std::unordered_set<CUniString, CUniStringHash>;

void AddGroupIds(const CReadingOrderGroup* group, GroupAndLayerIds& ids)
{
    ids.insert(group->GetId());
    for (int i = 0; i < group->GetSize(); ++i) {
        const CReadingOrderElement* element = group->GetElement(i);
        if (element->GetType() == CReadingOrderElement::TYPE_GROUP)
            AddGroupIds(static_cast<const CReadingOrderGroup*>(element), ids);
    }
}

CUniString IdAttribute(xmlNodePtr element)
{
    xmlChar* value = xmlGetNoNsProp(element, BAD_CAST "id");
    const CUniString id(QString::fromUtf8(reinterpret_cast<const char*>(value)));
    xmlFree(value);
    return id;
}

} // namespace

void CPageXmlHandler::LeaveOut(xmlNodePtr element)
{
    element->_private = nullptr;
    for (xmlNodePtr around = element->parent; around && around->type == XML_ELEMENT_NODE;
         around = around->parent) {
        if (around->_private == &m_WholeMark)
            around->_private = this;
    }
}

void CPageXmlHandler::LeaveOutUnlessWritable(xmlNodePtr element, const CRegion* object,
                                             CPointList* outline, bool emptyTemporary)
{
    if (!emptyTemporary && HasWritableOutline(outline))
        return;
    LeaveOut(element);
    if (object)
        m_LeftOutObjects.insert(object);
}

void CPageXmlHandler::LeaveOutUnwrittenReferences(CDocumentLayout* layout)
{
    // Each object of the file is registered under its id; a save writes it unless it, or an
    // object it lies in, was left out while reading. Looked up one reference at a time, as a
    // page holds far more objects than references.
    CIdRegister<void*>* ids = layout->GetIdRegister();
    const auto written = [this, ids](const CUniString& id) {
        const auto* object = static_cast<const CRegion*>(ids->GetRegion(id));
        if (!object || object->GetTypeId() < CRegion::TYPE_LAYOUT_REGION
            || object->GetTypeId() > CRegion::TYPE_GLYPH)
            return false;
        for (; object && !m_LeftOutObjects.empty(); object = object->GetParent()) {
            if (m_LeftOutObjects.count(object) != 0)
                return false;
        }
        return true;
    };

    // The page's own root (one without an id from the file) is written only when something
    // stays in it; a root of the file's is written even when empty.
    const CReadingOrderGroup* root = layout->GetReadingOrder()->GetRoot();
    bool orderWritten = root->GetId() != CUniString(CReadingOrder::ROOT_GROUP_ID);
    for (int i = 0; i < root->GetSize() && !orderWritten; ++i) {
        const CReadingOrderElement* element = root->GetElement(i);
        orderWritten =
            element->GetType() == CReadingOrderElement::TYPE_GROUP || written(element->GetId());
    }
    GroupAndLayerIds groupsAndLayers;
    if (orderWritten) {
        AddGroupIds(root, groupsAndLayers);
        for (const Reference<xmlNodePtr>& reference : m_OrderReferences) {
            if (!written(reference.id))
                LeaveOut(reference.node);
        }
    } else if (m_ReadingOrder) {
        LeaveOut(m_ReadingOrder);
    }
    for (const Reference<xmlAttrPtr>& reference : m_GroupReferences) {
        if (!written(reference.id))
            reference.node->_private = nullptr;
    }

    for (const auto& [layer, references] : m_LayerReferences) {
        std::vector<xmlNodePtr> unwritten;
        for (const Reference<xmlNodePtr>& reference : references) {
            if (!written(reference.id))
                unwritten.push_back(reference.node);
        }
        if (unwritten.size() == references.size()) {
            LeaveOut(layer);
            continue;
        }
        groupsAndLayers.insert(IdAttribute(layer));
        for (xmlNodePtr reference : unwritten)
            LeaveOut(reference);
    }

    const auto named = [&](const CUniString& id) {
        return written(id) || groupsAndLayers.count(id) != 0;
    };
    for (const RelationEnds& relation : m_Relations) {
        if (!named(relation.first) || !named(relation.second))
            LeaveOut(relation.element);
    }
    for (xmlNodePtr userDefined : m_UserDefined) {
        if (!UnwrittenReference(userDefined->children, m_NameSpace, written).isEmpty())
            LeaveOut(userDefined);
    }
}

} // namespace Ostrel
