#pragma once
// CPepperNoiseFilter: removes the small specks of the document's black-and-white image in place,
// or only selects the document's components that count as such specks.
//
// A speck is a component whose bounding-box area is below "NoiseThreshld". Removal judges the
// image's eight-connected components, so two diagonally touching pixels form one component;
// selection judges the document's own (four-connected) components.

#include "analysis/BilevelImageModifier.h"

#include <vector>

namespace Ostrel {

class CConnectedComponent;
class CConnectedComponents;

class CPepperNoiseFilter : public CBilevelImageModifier
{
public:
    static constexpr int PARAM_NOISE_THRESHOLD = 4051;
    static constexpr int PARAM_SELECT_ONLY = 4052;

    // Neither the image nor the collection is owned.
    CPepperNoiseFilter(COpenCvImage* image, CConnectedComponents* documentComponents);

    // The document's collection for the next run (not owned), with SetImages.
    void SetDocumentComponents(CConnectedComponents* components)
    {
        m_DocumentComponents = components;
    }

    bool IsStoppable() override { return true; }
    CUniString GetLogMessage() override;

    // The document's components a "Select only" run found, in collection order; they belong to
    // the document's collection. Each run starts a new selection.
    const std::vector<CConnectedComponent*>& GetSelectedComponents() const
    {
        return m_SelectedComponents;
    }

protected:
    void DoRun() override;

private:
    void SelectNoise(int threshold);
    void RemoveNoise(int threshold);

    CConnectedComponents* m_DocumentComponents = nullptr;
    std::vector<CConnectedComponent*> m_SelectedComponents;
};

} // namespace Ostrel
