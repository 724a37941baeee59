#pragma once
// CModifyBinaryImageOperation: a copy of the black-and-white image before a change. Its undo
// installs the copy and computes the image's components again; a step taken when there was no
// such image (a first binarisation) undoes to none. A copy that does not fit into memory leaves
// the step unrecorded, and an undo or redo that does not is refused with a message.

#include "document/undo/Operation.h"

#include <memory>

namespace Ostrel {

class COpenCvImage;

class CModifyBinaryImageOperation : public COperation
{
public:
    CModifyBinaryImageOperation(COperationHistory* history, bool isCounterpart);
    ~CModifyBinaryImageOperation() override;

    bool Undo() override;
    bool ChangesBiLevelImage() const override { return true; }
    CUniString GetDescription() const override
    {
        return CUniString("Modified black-and-white image");
    }

private:
    // Null when the document had no black-and-white image, or when memory ran out.
    std::unique_ptr<COpenCvImage> m_Image;
};

} // namespace Ostrel
