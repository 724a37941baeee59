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
// it while the image has no unsaved changes. The image library tells that memory ran out with an
// exception of its own: it comes out as std::bad_alloc.
std::unique_ptr<COpenCvImage> CopyWithFile(COpenCvImage* image)
{
    try {
        std::unique_ptr<COpenCvImage> copy(image->Clone());
        copy->SetFilePath(image->GetFilePath());
        copy->SetFileName(image->GetFileName());
        return copy;
    } catch (const cv::Exception& error) {
        if (error.code != cv::Error::StsNoMem)
            throw;
    }
    throw std::bad_alloc();
}

} // namespace

CModifyBinaryImageOperation::CModifyBinaryImageOperation(COperationHistory* history,
                                                         bool isCounterpart)
    : COperation(history, isCounterpart)
{
    CQuilloraDoc* document = GetDocument();
    if (document && document->GetBiLevelImage())
        Record([this, document] { m_Image = CopyWithFile(document->GetBiLevelImage()); });
}

CModifyBinaryImageOperation::~CModifyBinaryImageOperation() = default;

bool CModifyBinaryImageOperation::Undo()
{
    CQuilloraDoc* document = GetDocument();
    if (!document || !IsRecorded())
        return false;
    if (!IsCounterpart() && !KeepCounterpart([this] {
            return std::make_unique<CModifyBinaryImageOperation>(GetHistory(), true);
        }))
        return false;
    // The step made the document's first black-and-white image: before it there was none, and
    // no components of one.
    if (!m_Image) {
        document->SetBiLevelImage(nullptr);
        document->SetConnectedComponents(nullptr);
        return true;
    }
    // The image stays as it is until its copy and the copy's components are made.
    std::unique_ptr<COpenCvImage> image;
    std::unique_ptr<CConnectedComponents> components;
    if (!Prepare([&] {
            image = CopyWithFile(m_Image.get());
            components = std::make_unique<CConnectedComponents>();
            CEditorHost* host = document->GetHost();
            const int minArea =
                host ? host->GetIntGuiParam(PARAM_MIN_COMPONENT_AREA).value_or(0) : 0;
            if (!components->CreateFromImage(image.get(), true, true, minArea, nullptr, nullptr))
                components = std::make_unique<CConnectedComponents>();
        }))
        return false;
    document->SetBiLevelImage(image.release());
    document->SetConnectedComponents(components.release());
    return true;
}

} // namespace Ostrel
