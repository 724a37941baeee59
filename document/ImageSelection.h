#pragma once
// CImageSelection: loading a document's page images as the document sees it.

#include "foundation/UniString.h"

namespace Ostrel {

class CQuilloraDoc;

class CImageSelection
{
public:
    virtual ~CImageSelection() = default;
    // Loads the file or files into the document (borrowed) by their kind and sets the layout's
    // image names, resolution and size; false when the load failed.
    virtual bool LoadImages(CQuilloraDoc* document, const CUniString& colourPath,
                            const CUniString& bilevelPath) = 0;
};

} // namespace Ostrel
