#pragma once
// CConnectedComponentAnalysis: labels the document's black-and-white image into the components
// the document works with.

#include "foundation/Algorithm.h"

namespace Ostrel {

class CConnectedComponents;
class COpenCvImage;

class CConnectedComponentAnalysis : public CAlgorithm
{
public:
    // The image is not owned.
    explicit CConnectedComponentAnalysis(COpenCvImage* image);

    bool IsStoppable() override { return true; }
    CUniString GetLogMessage() override { return CUniString("Connected component analysis"); }

    // The components of a run (never null after a run with an image; empty when the labelling
    // was stopped or ran out of memory); null before. The caller takes them over.
    CConnectedComponents* GetConnectedComponents() const { return m_Components; }

    // The labelling drops components whose bounding-box area is below this (the user's setting;
    // 0 until set).
    void SetMinComponentArea(int area) { m_MinComponentArea = area; }

protected:
    // Successful when there is an image and its labelling completes; the progress is left alone.
    void DoRun() override;

private:
    COpenCvImage* m_Image = nullptr;
    CConnectedComponents* m_Components = nullptr;
    int m_MinComponentArea = 0;
};

} // namespace Ostrel
