/*
 * Builds test pages in two ways: by painting a generated picture over part of a rendered
 * two-column page, and by loading listed corpus files and binarising them. The two functions share
 * no state. A corpus file that is missing or cannot be binarised costs a printed note, not the
 * run, so the list returned can be shorter than the list of names, or empty.
 */
#include "bench/PicturedPages.h"

#include "analysis/Binarize.h"
#include "analysis/SauvolaBinarize.h"
#include "bench/Corpus.h"
#include "foundation/UniString.h"
#include "imaging/ImageFiles.h"
#include "imaging/OpenCvImage.h"

#include <cstdio>
#include <memory>

namespace LinePages {

namespace {

const char* const CORPUS_PAGES[] = {"feyn.tif",
                                    "handwritten-0074/170025120000003,0074.jpg",
                                    "register-001/StAZ-Sign.2-1_001.tif",
                                    "of-the-sciences/OfTheSciences.tif",
                                    "books/breviar.38.150.jpg",
                                    "books/cat.035.jpg",
                                    "books/lapide.052.100.jpg",
                                    "books/rabi.png"};

// The editor's defaults of Sauvola's method.
constexpr double SAUVOLA_K = 0.3;
constexpr int SAUVOLA_WINDOW = 40;

} // namespace

CPage RenderPictured(PictureTextures::EPicture picture, unsigned seed)
{
    CPage page = RenderPrinted(std::string("two-column beside a ") + PictureName(picture),
                               CLayoutSpec{2, 38, 46, 100, 0}, seed);
    // Copied, not referenced, because the columns are cleared below; the rendered page must have
    // at least one.
    const CBox column = page.columns.front();
    // Box corners are inclusive, hence the + 1. Multiplying before dividing keeps the precision:
    // rows 100 to 399 are 300 high and give 200.
    const cv::Rect area(column.x1, column.y1, column.x2 - column.x1 + 1,
                        (column.y2 - column.y1 + 1) * 2 / 3);
    // The region is a view of the page's own pixels, so the copy lands in the page.
    PictureTextures::MakePicture(picture, area.size(), seed).copyTo(page.pixels(area));
    page.columns.clear();
    // The picture has covered printed lines, so the rendered count no longer holds.
    page.printedLines = 0;
    return page;
}

std::vector<CPage> ReadCorpusPages(bool sauvola)
{
    std::vector<CPage> pages;
    for (const char* name : CORPUS_PAGES) {
        const std::string path = CorpusFile(name);
        if (path.empty()) {
            std::printf("%s\n", MissingCorpusFileNote(name).c_str());
            continue;
        }
        std::string reason;
        std::unique_ptr<Ostrel::COpenCvImage> loaded(
            Ostrel::LoadOpenCvImage(Ostrel::CUniString(path), 1, &reason));
        std::unique_ptr<Ostrel::COpenCvImage> bits;
        if (loaded != nullptr) {
            // A bi-level page is binarised as the grey page of its two values.
            std::unique_ptr<Ostrel::COpenCvImage> grey;
            if (dynamic_cast<const Ostrel::COpenCvBiLevelImage*>(loaded.get()) != nullptr) {
                cv::Mat values;
                // Stretches the values to the full grey range: with a white value of 1, 0 and 1
                // become 0 and 255.
                loaded->GetMat().convertTo(values, CV_8U, 255.0 / loaded->GetWhiteValue());
                grey.reset(Ostrel::COpenCvImage::CreateFromMat(Ostrel::COpenCvImage::KIND_GREY,
                                                               values, false));
            }
            const Ostrel::COpenCvImage* source = grey != nullptr ? grey.get() : loaded.get();
            bits.reset(sauvola
                           ? Ostrel::SauvolaBinarize(source, nullptr, SAUVOLA_K, SAUVOLA_WINDOW)
                           : Ostrel::OtsuBinarize(source));
        }
        // A failed load also ends here, as bits is then still null.
        if (bits == nullptr || bits->GetMat().type() != CV_8UC1) {
            std::printf("Note: %s could not be read and binarised (%s); it is skipped.\n",
                        path.c_str(), reason.c_str());
            continue;
        }
        CPage page;
        page.name = std::string(name) + (sauvola ? ", Sauvola" : ", Otsu");
        // A deep copy, since bits is destroyed at the end of each pass.
        page.pixels = bits->GetMat().clone();
        pages.push_back(std::move(page));
    }
    return pages;
}

} // namespace LinePages
