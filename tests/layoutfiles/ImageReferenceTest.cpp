// The page image reference a PAGE file writes: as read while it names the image, else relative to
// the layout's folder when the image lies below it, else the image's full path.

#include "layoutfiles/ImageReference.h"

#include <gtest/gtest.h>

using namespace Ostrel;

TEST(ImageReference, KeepsWhatWasReadAndOtherwisePointsFromTheLayoutsFolder)
{
    const struct
    {
        const char* image;
        const char* layout;
        const char* reference;
        const char* expected;
    } cases[] = {
        // As read: a folder below, one beside, a full path.
        {"/d/OCR-D-IMG/INPUT_0017.tif", "/d/page.xml", "OCR-D-IMG/INPUT_0017.tif",
         "OCR-D-IMG/INPUT_0017.tif"},
        {"/d/images/x.tif", "/d/xml/page.xml", "../images/x.tif", "../images/x.tif"},
        {"/e/x.tif", "/d/page.xml", "/e/x.tif", "/e/x.tif"},
        // A reference that names another file: the image chosen instead.
        {"/d/sub/y.tif", "/d/page.xml", "x.tif", "sub/y.tif"},
        {"/e/y.tif", "/d/page.xml", "x.tif", "/e/y.tif"},
        // Saved into another folder: the reference read no longer names the image from there.
        {"/d/OCR-D-IMG/a.tif", "/d/out/page.xml", "OCR-D-IMG/a.tif", "/d/OCR-D-IMG/a.tif"},
        {"/d/out/img/a.tif", "/d/out/page.xml", "img/a.tif", "img/a.tif"},
        // An image found from the folder read: its full path does not go through that folder.
        {"/d/xml/../images/x.tif", "/d/out/sub/page.xml", "../images/x.tif", "/d/images/x.tif"},
        // No layout file yet.
        {"/d/scan.tif", "", "", "scan.tif"},
        {"/d/OCR-D-IMG/scan.tif", "", "OCR-D-IMG/scan.tif", "OCR-D-IMG/scan.tif"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(ImageReference(QString::fromUtf8(test.image), QString::fromUtf8(test.layout),
                                 QString::fromUtf8(test.reference))
                      .toStdString(),
                  test.expected)
            << test.image << " from " << test.layout;
}
