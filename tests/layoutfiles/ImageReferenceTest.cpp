// The page image reference a PAGE file writes: as read while it names the image, else relative to
// the layout's folder when the image lies below it, else the image's full path.

#include "layoutfiles/ImageReference.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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
    // The images exist, below a folder of the test's own; an image that is gone keeps the
    // reference.
    QTemporaryDir root;
    const auto placed = [&root](const char* path) {
        return path[0] == '/' ? root.path() + QString::fromUtf8(path) : QString::fromUtf8(path);
    };
    for (const auto& test : cases) {
        const QString image = placed(test.image);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(image).path()));
        const QString layout = test.layout[0] ? placed(test.layout) : QString();
        ASSERT_TRUE(layout.isEmpty() || QDir().mkpath(QFileInfo(layout).path()));
        ASSERT_TRUE(QFile(image).open(QIODevice::WriteOnly)) << test.image;
        const QString reference = placed(test.reference);
        EXPECT_EQ(ImageReference(image, layout, reference).toStdString(),
                  placed(test.expected).toStdString())
            << test.image << " from " << test.layout;
        ASSERT_TRUE(QFile::remove(image));
        EXPECT_EQ(ImageReference(image, layout, reference),
                  reference.isEmpty() ? placed(test.expected) : reference)
            << test.image << " gone, from " << test.layout;
    }
}

// A page made on another system names its image with backslashes or in other letter case; the
// file as written wins where it exists.
TEST(ImageReference, ResolvesAReferenceWithBackslashesOrInOtherCaseToTheFileThatExists)
{
    QTemporaryDir root;
    const QDir folder(root.path());
    for (const char* name : {"pages", "Images", "both", "both/Scan.tif", "both/scan.tif",
                             "pages/Page 1.TIF", "Images/x.tif", "pages/back\\slash.tif"}) {
        const QString path = folder.filePath(QLatin1String(name));
        if (QString::fromLatin1(name).contains(QLatin1Char('.')))
            ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly)) << name;
        else
            ASSERT_TRUE(folder.mkpath(path)) << name;
    }
    const QString pages = folder.filePath(QStringLiteral("pages"));
    const struct
    {
        const char* reference;
        const char* expected; // from the root
    } cases[] = {
        {"page 1.tif", "pages/Page 1.TIF"},
        {"..\\images\\X.TIF", "Images/x.tif"},
        {"../IMAGES/x.tif", "Images/x.tif"},
        {"back\\slash.tif", "pages/back\\slash.tif"},
        {"../both/scan.tif", "both/scan.tif"},
        {"../both/SCAN.tif", "both/Scan.tif"},
        // Nothing of that name: the path as written.
        {"..\\images\\y.tif", "pages/..\\images\\y.tif"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(ResolveImageReference(pages, QString::fromUtf8(test.reference)).toStdString(),
                  folder.filePath(QString::fromUtf8(test.expected)).toStdString())
            << test.reference;
    // A full path, in other case, and without a folder to start from.
    EXPECT_EQ(ResolveImageReference(QString(), folder.filePath(QStringLiteral("IMAGES/X.tif"))),
              folder.filePath(QStringLiteral("Images/x.tif")));
    // Kept as read on a save, as long as it names the image.
    EXPECT_EQ(ImageReference(folder.filePath(QStringLiteral("Images/x.tif")),
                             folder.filePath(QStringLiteral("pages/p.xml")),
                             QStringLiteral("..\\IMAGES\\X.TIF")),
              "..\\IMAGES\\X.TIF");
}
