#include "document/undo/CreateRegionOperation.h"

#include "document/undo/DeleteRegionOperation.h"
#include "foundation/IdRegister.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"

namespace Ostrel {

CCreateRegionOperation::CCreateRegionOperation(bool isCounterpart, COperationHistory* history,
                                               CRegion* object, bool keepChildren)
    : COperation(history, isCounterpart),
      m_Id(object->GetId()),
      m_Level(object->GetTypeId()),
      m_KeepChildren(keepChildren)
{
    m_Description = CUniString(QStringLiteral("Creation of ") + LevelWord(m_Level));
}

bool CCreateRegionOperation::Undo()
{
    CDocumentLayout* layout = GetLayout();
    CRegion* object = layout ? layout->FindRegion(m_Level, m_Id) : nullptr;
    if (!object)
        return false;
    if (!IsCounterpart())
        SetCounterpart(new CDeleteRegionOperation(GetHistory(), true, object, !m_KeepChildren));
    // A holder deleted with its children kept leaves a new holder of the same id behind.
    const bool holder = object->IsTemporary();
    layout->DeleteRegion(object, m_KeepChildren);
    // The register tells it without a search, which could run out of memory after the deletion.
    return holder || !layout->GetIdRegister()->HasId(m_Id);
}

CUniString CCreateRegionOperation::GetLogMessage() const
{
    return CUniString(COperation::GetLogMessage() + QLatin1Char(' ') + m_Id);
}

} // namespace Ostrel
