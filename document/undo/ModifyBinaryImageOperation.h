#pragma once
// CModifyBinaryImageOperation: a copy of the black-and-white image before a change. Its undo
// installs the copy and computes the image's components again; a step taken when there was no
// such image (a first binarisation) undoes to none.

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
    // Null when the document had no black-and-white image.
    std::unique_ptr<COpenCvImage> m_Image;
};

} // namespace Ostrel
