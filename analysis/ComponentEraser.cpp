/*
 * Whitens the runs of the chosen components, then deletes those components from the document's
 * collection. Each run's pixels are saved first, so a stop can restore the image. The collection
 * is touched only after the last stop check, which keeps it in step with the pixels.
 */
#include "analysis/ComponentEraser.h"

#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <utility>

namespace Ostrel {

namespace {

// The pixels of a whitened run as they were before.
struct CSavedRun
{
    cv::Rect place;
    cv::Mat pixels;
};

} // namespace

CComponentEraser::CComponentEraser(std::vector<CConnectedComponent*> componentsToErase,
                                   COpenCvImage* image, CConnectedComponents* documentComponents)
    : CBilevelImageModifier(nullptr, image, true),
      m_ComponentsToErase(std::move(componentsToErase)),
      m_DocumentComponents(documentComponents)
{
}

CUniString CComponentEraser::GetLogMessage()
{
    CUniString message("ComponentEraser ");
    message.Append(CAlgorithm::GetLogMessage());
    return message;
}

void CComponentEraser::DoRun()
{
    // What an earlier run left belongs to the caller.
    m_Components = nullptr;
    if (m_BilevelImage == nullptr || m_DocumentComponents == nullptr)
        return;
    SetProgress(10);
    cv::Mat pixels = m_BilevelImage->GetMat();
    const cv::Rect bounds(0, 0, pixels.cols, pixels.rows);
    const cv::Scalar white = cv::Scalar::all(m_BilevelImage->GetWhiteValue());
    std::vector<CSavedRun> saved;
    for (const CConnectedComponent* component : m_ComponentsToErase) {
        for (int i = 0; i < component->GetRunCount(); ++i) {
            const CRun* run = component->GetRun(i);
            // Both run ends are inclusive: x from 10 to 14 is 5 pixels wide. Clipping to the image
            // keeps the matrix access below in range.
            const cv::Rect place =
                cv::Rect(run->GetX1(), run->GetY(), run->GetX2() - run->GetX1() + 1, 1) & bounds;
            if (place.empty())
                continue;
            // The clone is needed because pixels(place) only refers to the image and would turn
            // white with it.
            saved.push_back({place, pixels(place).clone()});
            pixels(place).setTo(white);
        }
        if (HasStopSignal()) {
            // Undone in reverse, so that a pixel whitened twice gets its first value back.
            for (auto it = saved.rbegin(); it != saved.rend(); ++it)
                it->pixels.copyTo(pixels(it->place));
            return;
        }
    }
    SetProgress(60);
    for (CConnectedComponent* component : m_ComponentsToErase)
        m_DocumentComponents->DeleteCC(component);
    // The collection has dropped these components, so their pointers must not be used by another
    // run.
    m_ComponentsToErase.clear();
    m_Components = m_DocumentComponents;
    SetProgress(100);
    SetSuccess(true);
}

} // namespace Ostrel
