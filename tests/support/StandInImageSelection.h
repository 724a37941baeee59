#pragma once
// Test support: the image loading of a document without the program's image dialog. It loads the
// given files by their kind and sizes the layout to them, as the dialog does when nothing needs
// asking; a file that does not load fails the load. Or it loads none, for pages without images.

#include "document/ImageSelection.h"
#include "document/QuilloraDoc.h"
#include "imaging/ImageFiles.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layoutfiles/ImageReference.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"

namespace TestSupport {

class StandInImageSelection : public Ostrel::CImageSelection
{
public:
    bool LoadImages(Ostrel::CQuilloraDoc* document, const Ostrel::CUniString& colourPath,
                    const Ostrel::CUniString& bilevelPath) override
    {
        Ostrel::CDocumentLayout* layout = document->GetDocumentLayout();
        const QString layoutPath = layout ? QString(layout->GetDocumentFileLocation()) : QString();
        const QString readReference = layout && layout->GetImageFileNameCol()
                                          ? QString::fromUtf8(layout->GetImageFileNameCol())
                                          : QString();
        bool first = true;
        for (const Ostrel::CUniString& path : {colourPath, bilevelPath}) {
            if (path.isEmpty())
                continue;
            Ostrel::COpenCvImage* image = Ostrel::LoadOpenCvImage(path);
            if (!image)
                return false;
            const QByteArray name =
                Ostrel::ImageReference(path, layoutPath, first ? readReference : QString())
                    .toUtf8();
            const bool bilevel = dynamic_cast<Ostrel::COpenCvBiLevelImage*>(image) != nullptr;
            if (bilevel)
                document->SetBiLevelImage(image);
            else
                document->SetColourImage(image);
            if (layout && first) {
                layout->SetImageFileNameCol(bilevel ? nullptr : name.constData());
                layout->SetImageFileNameBW(bilevel ? name.constData() : nullptr);
            } else if (layout) {
                if (bilevel)
                    layout->SetImageFileNameBW(name.constData());
                else
                    layout->SetImageFileNameCol(name.constData());
            }
            first = false;
        }
        if (first || !layout)
            return !first;
        if (Ostrel::CMsXmlDocLayoutReader* reader = document->GetReader())
            reader->PostProcessLayout(layout, 300.0, 300.0);
        for (Ostrel::COpenCvImage* image :
             {document->GetBiLevelImage(), document->GetColourImage()})
            if (image) {
                layout->SetWidth(image->GetWidth());
                layout->SetHeight(image->GetHeight());
            }
        return true;
    }
};

// Loads nothing: the page has no images, its size comes from the PAGE file.
class NoImageSelection : public Ostrel::CImageSelection
{
public:
    bool LoadImages(Ostrel::CQuilloraDoc*, const Ostrel::CUniString&,
                    const Ostrel::CUniString&) override
    {
        return true;
    }
};

} // namespace TestSupport
