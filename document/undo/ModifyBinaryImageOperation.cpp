#include "document/undo/ModifyBinaryImageOperation.h"

#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"

#include <new>

namespace Ostrel {

namespace {

constexpr int PARAM_MIN_COMPONENT_AREA = 106;

// A copy that is still the image of its file: the frame's title names that file, and a run reads
// it while the image has no unsaved changes. Null when it does not fit into memory: the image
// library tells that with an exception of its own, not std::bad_alloc.
std::unique_ptr<COpenCvImage> CopyWithFile(COpenCvImage* image)
{
    try {
        std::unique_ptr<COpenCvImage> copy(image->Clone());
        copy->SetFilePath(image->GetFilePath());
        copy->SetFileName(image->GetFileName());
        return copy;
    } catch (const std::bad_alloc&) {
    } catch (const cv::Exception& error) {
        if (error.code != cv::Error::StsNoMem)
            throw;
    }
    return nullptr;
}

} // namespace

CModifyBinaryImageOperation::CModifyBinaryImageOperation(COperationHistory* history,
                                                         bool isCounterpart)
    : COperation(history, isCounterpart)
{
    CQuilloraDoc* document = GetDocument();
    if (document && document->GetBiLevelImage()) {
        m_Image = CopyWithFile(document->GetBiLevelImage());
        m_OutOfMemory = !m_Image;
    }
}

CModifyBinaryImageOperation::~CModifyBinaryImageOperation() = default;

bool CModifyBinaryImageOperation::Undo()
{
    CQuilloraDoc* document = GetDocument();
    if (!document || m_OutOfMemory)
        return false;
    if (!IsCounterpart()) {
        std::unique_ptr<CModifyBinaryImageOperation> counterpart = MakeCounterpart(
            [this] { return std::make_unique<CModifyBinaryImageOperation>(GetHistory(), true); });
        if (!counterpart)
            return false;
        SetCounterpart(counterpart.release());
    }
    // The step made the document's first black-and-white image: before it there was none, and
    // no components of one.
    if (!m_Image) {
        document->SetBiLevelImage(nullptr);
        document->SetConnectedComponents(nullptr);
        return true;
    }
    // The image stays as it is until its copy and the copy's components are made.
    std::unique_ptr<COpenCvImage> image = CopyWithFile(m_Image.get());
    auto components = std::make_unique<CConnectedComponents>();
    try {
        CEditorHost* host = document->GetHost();
        const int minArea = host ? host->GetIntGuiParam(PARAM_MIN_COMPONENT_AREA).value_or(0) : 0;
        if (image
            && !components->CreateFromImage(image.get(), true, true, minArea, nullptr, nullptr))
            components = std::make_unique<CConnectedComponents>();
    } catch (const std::bad_alloc&) {
        image.reset();
    }
    if (!image) {
        ReportOutOfMemory();
        return false;
    }
    document->SetBiLevelImage(image.release());
    document->SetConnectedComponents(components.release());
    return true;
}

} // namespace Ostrel
