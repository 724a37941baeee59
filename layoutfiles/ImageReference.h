#pragma once
// The page image reference ("imageFilename") that a PAGE file writes: relative references are
// taken from the layout file's folder, so a file keeps finding its image wherever the pair is
// moved, and a reference read from a file is written back as it was.

#include "foundation/UniString.h"

#include <QString>

namespace Ostrel {

class CDocumentLayout;

// The reference that a layout file at layoutPath gives to the image at imagePath: reference (the
// one the layout holds) when it names that image (ResolvePageImageReference) or the image is no
// longer there; else the image's path relative to the folder of the file written (where a
// symbolic link leads) when the image lies below it; else the image's full path, without "." or
// ".." steps. Without layoutPath the folder is not known yet: reference when it ends in the
// image's file name, else that file name. A reference that would hold bytes that are no UTF-8,
// which the file cannot hold, is reference.
CUniString ImageReference(const QString& imagePath, const QString& layoutPath,
                          const QString& reference);

// The file that reference names from folder (a full path names itself), without "." or ".."
// steps. A page made on another system may name its image with backslashes between folders, or
// in other letter case than the files have here, or with accented letters composed otherwise
// than the names of the files: when the path as written does not exist, the first existing file
// that it names read that way is taken (folders and names matched ignoring case and composition,
// in name order). Else the path as written.
QString ResolveImageReference(const QString& folder, const QString& reference);

// The file that reference names from the layout file at layoutPath: from the layout's folder as
// layoutPath names it, or, when nothing is found there, from the folder the file really lies in,
// where symbolic links on the way (the file's own or a folder's) lead.
QString ResolvePageImageReference(const QString& layoutPath, const QString& reference);

// Gives the layout's colour and black-and-white image references (where the image path is not
// empty) the form ImageReference yields for a save to layoutPath.
void SetImageReferences(CDocumentLayout* layout, const QString& colourPath,
                        const QString& biLevelPath, const QString& layoutPath);

} // namespace Ostrel
