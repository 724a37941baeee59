#pragma once
// CBilevelImageModifier: the base of the algorithms that produce the document's black-and-white
// image and its connected components, either by changing that image in place (the noise filter,
// component eraser, drawing tool and border eraser) or by making a new one from the colour image
// (the binarisers).
//
// Ownership: the modifier frees neither the result image nor the components; after each run
// the caller takes over what they hold. A binariser holds both only after a successful run; an
// in-place tool's image is the document's own, and the component eraser's components are the
// document's own collection.

#include "foundation/Algorithm.h"

#include <functional>

namespace Ostrel {

class CConnectedComponents;
class COpenCvImage;

class CBilevelImageModifier : public CAlgorithm
{
public:
    // The binarisers' new image, or the document's image changed in place; null until a
    // binariser's run succeeds.
    COpenCvImage* GetResultImage() const { return m_BilevelImage; }
    // The components of the result image after a run; null until then.
    CConnectedComponents* GetConnectedComponents() const { return m_Components; }
    bool IsInPlace() const { return m_InPlace; }
    // The images of the next run (neither owned): a tool kept between runs is pointed at the
    // document's current ones, which a step undone or an image loaded may have replaced.
    void SetImages(COpenCvImage* sourceImage, COpenCvImage* bilevelImage)
    {
        m_SourceImage = sourceImage;
        m_BilevelImage = bilevelImage;
    }

    // The labelling after a run drops components whose bounding-box area is below this (the
    // user's setting; 0, keeping every component, until set).
    void SetMinComponentArea(int area) { m_MinComponentArea = area; }
    int GetMinComponentArea() const { return m_MinComponentArea; }

protected:
    // Neither image is owned.
    CBilevelImageModifier(COpenCvImage* sourceImage, COpenCvImage* bilevelImage, bool inPlace);

    // Labels the image into the components field (never null afterwards). False when the
    // labelling was stopped or ran out of memory; the components are then empty.
    bool Relabel(const COpenCvImage* image);
    // The run of a binariser, once its parameters are read: progress 10, the new image from
    // `binarise`, progress 50, its labelling, progress 100. Successful when there is a new image
    // and its labelling completes; otherwise neither the image nor components are kept.
    void RunBinarisation(const std::function<COpenCvImage*()>& binarise);

    // Input of a binariser; null for the in-place tools.
    COpenCvImage* m_SourceImage = nullptr;
    COpenCvImage* m_BilevelImage = nullptr;
    CConnectedComponents* m_Components = nullptr;

private:
    bool m_InPlace = false;
    int m_MinComponentArea = 0;
};

} // namespace Ostrel
