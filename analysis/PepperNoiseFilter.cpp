/*
 * Erases small specks from a bilevel image or, in select-only mode, just gathers the document's
 * components that count as specks. DoRun reads the two parameters registered by the constructor,
 * clears the previous run's results and takes one of the two paths. Selection leaves the image
 * alone and collects borrowed pointers; removal draws over the runs of each speck and then
 * relabels the changed image. A path whose input is null returns before it reaches SetSuccess.
 */
#include "analysis/PepperNoiseFilter.h"

#include "foundation/Parameter.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"

namespace Ostrel {

CPepperNoiseFilter::CPepperNoiseFilter(COpenCvImage* image,
                                       CConnectedComponents* documentComponents)
    : CBilevelImageModifier(nullptr, image, true), m_DocumentComponents(documentComponents)
{
    auto* threshold = new CIntParameter(
        PARAM_NOISE_THRESHOLD, "NoiseThreshld",
        "Minimum component size (smaller components are classified as noise and are removed)", 3, 1,
        15, 0);
    threshold->SetSet(true);
    AddParameter(threshold);
    auto* selectOnly = new CBoolParameter(
        PARAM_SELECT_ONLY, "Select only",
        "Option to only select and highlight noise components (click 'Remove Components' to "
        "delete selected noise)",
        false);
    selectOnly->SetSet(true);
    AddParameter(selectOnly);
}

CUniString CPepperNoiseFilter::GetLogMessage()
{
    CUniString message("PepperNoiseFilter ");
    message.Append(CAlgorithm::GetLogMessage());
    return message;
}

void CPepperNoiseFilter::DoRun()
{
    // The indexes and casts rely on the constructor's order: the integer threshold is added first,
    // the flag second.
    const int threshold = static_cast<CIntParameter*>(GetParameter(0))->GetValue();
    const bool selectOnly = static_cast<CBoolParameter*>(GetParameter(1))->GetValue();
    // What an earlier run left belongs to the caller; a selection kept from it may name
    // components deleted since.
    m_Components = nullptr;
    m_SelectedComponents.clear();
    SetProgress(10);
    if (selectOnly)
        SelectNoise(threshold);
    else
        RemoveNoise(threshold);
}

// The comparison is strict, so at threshold 3 a component of area 3 stays unselected. Two pixels
// that touch only diagonally are two four-connected components of area 1, and both are selected,
// whereas RemoveNoise sees one 2 by 2 box of area 4 and keeps it.
void CPepperNoiseFilter::SelectNoise(int threshold)
{
    if (m_DocumentComponents == nullptr)
        return;
    for (int i = 0; i < m_DocumentComponents->GetCcCount(); ++i) {
        CConnectedComponent* component = m_DocumentComponents->GetCC(i);
        if (component->GetArea() < threshold)
            m_SelectedComponents.push_back(component);
    }
    SetProgress(100);
    SetSuccess(true);
}

void CPepperNoiseFilter::RemoveNoise(int threshold)
{
    if (m_BilevelImage == nullptr)
        return;
    {
        // Eight-connected, so that diagonally touching specks count as one.
        CConnectedComponents specks;
        specks.CreateFromImage(m_BilevelImage, false, true, 0, nullptr, nullptr);
        SetProgress(40);
        for (int i = 0; i < specks.GetCcCount(); ++i) {
            const CConnectedComponent* component = specks.GetCC(i);
            if (component->GetArea() >= threshold)
                continue;
            for (int r = 0; r < component->GetRunCount(); ++r) {
                const CRun* run = component->GetRun(r);
                m_BilevelImage->DrawLine(run->GetX1(), run->GetY(), run->GetX2(), run->GetY(),
                                         false, false);
            }
        }
    }
    SetProgress(60);
    // The block above has ended, so the speck collection is gone before the image is labelled
    // again.
    const bool labelled = Relabel(m_BilevelImage);
    SetProgress(100);
    SetSuccess(labelled);
}

} // namespace Ostrel
