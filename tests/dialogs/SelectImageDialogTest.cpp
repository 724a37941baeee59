// The search for a page image's partner: the colour image of a black-and-white one and back, by
// the name markers, ignoring letter case.

#include "dialogs/document/SelectImageDialog.h"
#include "support/ProgramFolder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

TEST(SelectImageDialog, PartnerSearchFollowsTheMarkersIgnoringLetterCase)
{
    // One search: the name of the image to start from, the files in its folder, the expected
    // partner, and which of the two directions to search.
    struct Case
    {
        const char* first;
        std::vector<const char*> present;
        const char* found; // null: none
        bool bilevelWanted;
    };
    // With both page_b.tif and pageb.tif present, pageb.tif wins. PAGE.TIF finds pageb.tif and
    // gives back the name as the file has it, not in the letter case of the start name.
    const Case cases[] = {
        {"page.tif", {"page_b.tif"}, "page_b.tif", true},
        {"page.tif", {"page_b.tif", "pageb.tif"}, "pageb.tif", true},
        {"PAGE.TIF", {"pageb.tif"}, "pageb.tif", true},
        {"PAGE.TIF", {"PAGEB.TIF"}, "PAGEB.TIF", true},
        {"page.tiff", {"pageb.tiff"}, "pageb.tiff", true},
        {"page.bw.tif", {"page.c.tif"}, "page.c.tif", false},
        {"pageb.png", {"page.png"}, "page.png", false},
        {"page.tif", {"other.tif"}, nullptr, true},
    };
    for (const Case& test : cases) {
        // A new folder for each case, deleted at the end of the round, so no file of one case can
        // be found by the next.
        QTemporaryDir folder;
        for (const char* name : test.present)
            ProgramFolder::WriteAt(folder.path() + QLatin1Char('/') + QLatin1String(name),
                                   QByteArray("x"));
        // Goes in as the start image and comes back as the partner, so it is compared only when
        // one is expected.
        Ostrel::CUniString path(folder.path() + QLatin1Char('/') + QLatin1String(test.first));
        const bool found = test.bilevelWanted
                               ? Ostrel::CSelectImageDialog::FindBlackAndWhitePartner(path)
                               : Ostrel::CSelectImageDialog::FindColourPartner(path);
        EXPECT_EQ(found, test.found != nullptr) << test.first;
        if (test.found) {
            EXPECT_EQ(path, folder.path() + QLatin1Char('/') + QLatin1String(test.found))
                << test.first;
        }
    }
}
