#pragma once
// The pictured pages of the line-segmentation benchmark: printed pages with a large picture beside
// their text (bench/PictureTextures.h), and every real page of the shared corpus binarised by
// Otsu's and by Sauvola's method, each segmented as one region around the whole page.

#include "bench/LinePages.h"
#include "bench/PictureTextures.h"

#include <string>
#include <vector>

namespace LinePages {

// A two-column printed page whose left column gives the top two thirds of its height to the
// picture; the text beside and below it stays.
CPage RenderPictured(PictureTextures::EPicture picture, unsigned seed);

// The real pages of the corpus that can be read, binarised by Otsu's global threshold or
// (sauvola) Sauvola's local one with the editor's defaults; a note for each page that cannot.
std::vector<CPage> ReadCorpusPages(bool sauvola);

} // namespace LinePages
