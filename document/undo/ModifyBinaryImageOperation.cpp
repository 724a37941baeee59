#include "document/undo/ModifyBinaryImageOperation.h"

#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"

namespace Ostrel {

namespace {

constexpr int PARAM_MIN_COMPONENT_AREA = 106;

// A copy that is still the image of its file: the frame's title names that file, and a run reads
// it while the image has no unsaved changes. Caller owns.
COpenCvImage* CopyWithFile(COpenCvImage* image)
{
    COpenCvImage* copy = image->Clone();
    copy->SetFilePath(image->GetFilePath());
    copy->SetFileName(image->GetFileName());
    return copy;
}

} // namespace

CModifyBinaryImageOperation::CModifyBinaryImageOperation(COperationHistory* history,
                                                         bool isCounterpart)
    : COperation(history, isCounterpart)
{
    CQuilloraDoc* document = GetDocument();
    if (document && document->GetBiLevelImage())
        m_Image.reset(CopyWithFile(document->GetBiLevelImage()));
}

CModifyBinaryImageOperation::~CModifyBinaryImageOperation() = default;

bool CModifyBinaryImageOperation::Undo()
{
    CQuilloraDoc* document = GetDocument();
    if (!document)
        return false;
    if (!IsCounterpart())
        SetCounterpart(new CModifyBinaryImageOperation(GetHistory(), true));
    // The step made the document's first black-and-white image: before it there was none, and
    // no components of one.
    if (!m_Image) {
        document->SetBiLevelImage(nullptr);
        document->SetConnectedComponents(nullptr);
        return true;
    }
    document->SetBiLevelImage(CopyWithFile(m_Image.get()));
    CEditorHost* host = document->GetHost();
    const int minArea = host ? host->GetIntGuiParam(PARAM_MIN_COMPONENT_AREA).value_or(0) : 0;
    auto components = std::make_unique<CConnectedComponents>();
    if (!components->CreateFromImage(document->GetBiLevelImage(), true, true, minArea, nullptr,
                                     nullptr))
        components = std::make_unique<CConnectedComponents>();
    document->SetConnectedComponents(components.release());
    return true;
}

} // namespace Ostrel
