#pragma once
// CComponentEraser: whitens the given components of the document's black-and-white image and
// removes them from the document's collection, which becomes the eraser's components (no new
// labelling). A stopped run leaves the image and the collection as they were.

#include "analysis/BilevelImageModifier.h"

#include <vector>

namespace Ostrel {

class CConnectedComponent;
class CConnectedComponents;

class CComponentEraser : public CBilevelImageModifier
{
public:
    // The components to erase belong to the document's collection; neither the image nor the
    // collection is owned.
    CComponentEraser(std::vector<CConnectedComponent*> componentsToErase, COpenCvImage* image,
                     CConnectedComponents* documentComponents);

    bool IsStoppable() override { return true; }
    CUniString GetLogMessage() override;

protected:
    void DoRun() override;

private:
    std::vector<CConnectedComponent*> m_ComponentsToErase;
    CConnectedComponents* m_DocumentComponents = nullptr;
};

} // namespace Ostrel
