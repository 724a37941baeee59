#pragma once
// CModifyLayersOperation: copies of the region layers before a change.

#include "document/undo/Operation.h"

#include <memory>
#include <vector>

namespace Ostrel {

class CLayer;
template <class T>
class CIdRegister;

class CModifyLayersOperation : public COperation
{
public:
    CModifyLayersOperation(bool isCounterpart, COperationHistory* history,
                           const CUniString& caption);
    ~CModifyLayersOperation() override;

    bool Undo() override;
    CUniString GetDescription() const override { return m_Description; }

private:
    CUniString m_Description;
    CUniString m_Caption;
    // Declared before the copies registered in it, so it goes last.
    std::unique_ptr<CIdRegister<void*>> m_IdRegister;
    std::vector<std::unique_ptr<CLayer>> m_Layers;
    // A counterpart's: the copies of the step it belongs to, the layers its undo starts from.
    // Borrowed; the step owns them and this counterpart.
    const std::vector<std::unique_ptr<CLayer>>* m_Before = nullptr;
};

} // namespace Ostrel
