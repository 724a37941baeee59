#include "ocrbridge/SelfTests.h"

#include "foundation/UniString.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"
#include "ocrbridge/BlockTypes.h"
#include "ocrbridge/ClippingPolygonFile.h"
#include "ocrbridge/DebugOutput.h"
#include "ocrbridge/PageExporter.h"
#include "ocrbridge/ResultConversion.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace Ostrel {

namespace {

struct SelfTestSettings
{
    QString inputFolder = QDir::tempPath() + QStringLiteral("/Tesseract/input/");
    // A new folder of this run's own, so that runs never write into each other's results.
    QString outputFolder;
    QString page = QStringLiteral("00001198");
    QString secondPage = QStringLiteral("00000259");
    CUniString dataFolder;
    CUniString language{"eng"};
    ClipRectangle clipRect{150, 850, 1150, 2090};

    QString Input(const QString& name) const { return inputFolder + name; }
    QString Output(const QString& name) const { return outputFolder + name; }
};

// The engine data of the working folder's "../../tessdata/", else that of the system.
CUniString SelfTestDataFolder()
{
    const QString relative = QStringLiteral("../../tessdata/");
    if (QFileInfo(relative).isDir())
        return CUniString(relative);
    return CUniString(OCRIVANE_SYSTEM_TESSDATA);
}

struct PixDeleter
{
    void operator()(Pix* image) const { pixDestroy(&image); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

void Write(CDocumentLayout* layout, const QString& path)
{
    CUniString name(path);
    CMsXmlDocLayoutWriter writer;
    writer.WriteDocLayout(layout, name.ToC_Str(), false);
}

// Runs the engine on the first page, layout analysis or recognition, and hands the iterator
// and the page's size to check. A missing page or engine data skips the check with a message.
void WithEngine(const SelfTestSettings& settings, bool recognise,
                const std::function<void(tesseract::PageIterator*, int, int)>& check)
{
    CUniString path(settings.Input(settings.page + QStringLiteral(".tif")));
    CUniString error;
    PixPtr image(ReadPageImage(path, error));
    if (!image) {
        DebugPrint("could not open image: %s\n\n", error.toUtf8().constData());
        return;
    }
    tesseract::TessBaseAPI engine;
    CUniString dataFolder = ResolveTessdataFolder(settings.dataFolder);
    CUniString language(settings.language);
    if (recognise
        && engine.Init(dataFolder.ToC_Str(), language.ToC_Str(), tesseract::OEM_DEFAULT, nullptr, 0,
                       nullptr, nullptr, false)
               < 0) {
        DebugPrint("could not initialise the engine with %s\n\n", dataFolder.ToC_Str());
        return;
    }
    if (!recognise)
        engine.InitForAnalysePage();
    const int width = pixGetWidth(image.get());
    const int height = pixGetHeight(image.get());
    DebugPrint("Image loaded: %dx%d pixel\n", width, height);
    engine.SetImage(image.get());
    engine.SetPageSegMode(tesseract::PSM_AUTO);
    std::unique_ptr<tesseract::PageIterator> iterator;
    if (recognise) {
        DebugPrint("OCR...\n");
        CUniString pageName(settings.page);
        engine.ProcessPage(image.get(), 0, pageName.ToC_Str(), "", 0, nullptr);
        iterator.reset(engine.GetIterator());
    } else {
        DebugPrint("Analysing layout...\n");
        iterator.reset(engine.AnalyseLayout());
    }
    DebugPrint("Done\n");
    check(iterator.get(), width, height);
    DebugPrint("\n");
}

CUniString ImageName(const SelfTestSettings& settings)
{
    return CUniString(settings.page + QStringLiteral(".tif"));
}

void ListBlocks(const SelfTestSettings& settings)
{
    DebugPrint("\nFirst test:\n\n");
    WithEngine(settings, false, [](tesseract::PageIterator* iterator, int, int) {
        if (iterator == nullptr)
            return;
        iterator->Begin();
        do {
            int left = 0;
            int top = 0;
            int right = 0;
            int bottom = 0;
            if (!iterator->BoundingBox(tesseract::RIL_BLOCK, &left, &top, &right, &bottom))
                break;
            DebugPrint("%s", PolyBlockTypeName(iterator->BlockType()));
            DebugPrint(" (l:%d, t:%d, r:%d, b:%d)\n", left, top, right, bottom);
        } while (iterator->Next(tesseract::RIL_BLOCK));
    });
}

void ConvertLayout(const SelfTestSettings& settings, const char* title, bool useMasks,
                   const QString& output)
{
    DebugPrint("%s", title);
    WithEngine(settings, false, [&](tesseract::PageIterator* iterator, int width, int height) {
        std::unique_ptr<CDocumentLayout> layout(CreatePage(width, height, ImageName(settings)));
        ConvertBlocks(layout.get(), iterator, useMasks, false);
        Write(layout.get(), settings.Output(output));
    });
}

void WriteBlockMasks(const SelfTestSettings& settings)
{
    DebugPrint("\nRegion images test:\n\n");
    WithEngine(settings, false, [&](tesseract::PageIterator* iterator, int, int) {
        if (iterator == nullptr)
            return;
        iterator->Begin();
        do {
            int left = 0;
            int top = 0;
            int right = 0;
            int bottom = 0;
            if (!iterator->BoundingBox(tesseract::RIL_BLOCK, &left, &top, &right, &bottom))
                break;
            int maskLeft = 0;
            int maskTop = 0;
            PixPtr mask(iterator->GetImage(tesseract::RIL_BLOCK, 1, nullptr, &maskLeft, &maskTop));
            if (!mask)
                continue;
            CUniString name(settings.Output(
                QStringLiteral("%1.%2_%3_%4_%5_%6.tif")
                    .arg(settings.page,
                         QString::fromLatin1(PolyBlockTypeName(iterator->BlockType())))
                    .arg(left)
                    .arg(top)
                    .arg(right)
                    .arg(bottom)));
            pixWriteTiff(name.ToC_Str(), mask.get(), IFF_TIFF_G4, "w");
        } while (iterator->Next(tesseract::RIL_BLOCK));
    });
}

void ConvertText(const SelfTestSettings& settings, const char* title, int level,
                 const QString& output)
{
    DebugPrint("%s", title);
    WithEngine(settings, true, [&](tesseract::PageIterator* page, int width, int height) {
        auto* iterator = dynamic_cast<tesseract::ResultIterator*>(page);
        std::unique_ptr<CDocumentLayout> layout(CreatePage(width, height, ImageName(settings)));
        CReadingOrderGroup* listGroup = nullptr;
        ConvertBlocks(layout.get(), iterator, true, true);
        ConvertParagraphs(listGroup, layout.get(), iterator, level, true, false);
        Write(layout.get(), settings.Output(output));
    });
}

CPageExporter ClipExporter(const SelfTestSettings& settings)
{
    return CPageExporter(false, CUniString("ocr-lines"), settings.dataFolder, settings.language,
                         CUniString("SINGLE_BLOCK"));
}

void RunClipChecks(const SelfTestSettings& settings)
{
    const CUniString input(settings.Input(settings.page + QStringLiteral(".tif")));

    DebugPrint("\nUse clip window test:\n\n");
    ClipExporter(settings).RunWithClipRect(
        &settings.clipRect, input,
        CUniString(settings.Output(settings.page + QStringLiteral("_clip.xml"))));
    DebugPrint("\n");

    DebugPrint("\nUse clip polygon test:\n\n");
    CRegionPointList triangle;
    triangle.AddPoint(settings.clipRect.left, settings.clipRect.top);
    triangle.AddPoint(settings.clipRect.right, settings.clipRect.top);
    triangle.AddPoint(settings.clipRect.left, settings.clipRect.bottom);
    ClipExporter(settings).Run(
        &triangle, input,
        CUniString(settings.Output(settings.page + QStringLiteral("_clipPoly.xml"))));
    DebugPrint("\n");

    DebugPrint("\nUse clip polygon file test:\n\n");
    CUniString error;
    std::unique_ptr<CRegionPointList> polygon = ReadClippingPolygon(
        CUniString(settings.Input(settings.secondPage + QStringLiteral(".txt"))), error);
    if (!polygon) {
        DebugPrint("could not read the polygon: %s\n\n", error.toUtf8().constData());
        return;
    }
    ClipExporter(settings).Run(
        polygon.get(), CUniString(settings.Input(settings.secondPage + QStringLiteral(".tif"))),
        CUniString(settings.Output(settings.secondPage + QStringLiteral("_clipPolyFromFile.xml"))));
    DebugPrint("\n");
}

} // namespace

void RunSelfTests()
{
    DebugOutputEnabled = true;
    SelfTestSettings settings;
    settings.dataFolder = SelfTestDataFolder();
    QTemporaryDir output(QDir::tempPath() + QStringLiteral("/ocrivane-self-tests-XXXXXX"));
    if (!output.isValid()) {
        std::printf("No output folder can be made in %s: %s\n",
                    QDir::tempPath().toUtf8().constData(),
                    output.errorString().toUtf8().constData());
        return;
    }
    output.setAutoRemove(false);
    settings.outputFolder = output.path() + u'/';
    DebugPrint("Results in %s\n", output.path().toUtf8().constData());

    ListBlocks(settings);
    ConvertLayout(settings, "\nCreate page from layout analysis test:\n\n", false,
                  settings.page + QStringLiteral("_bb.xml"));
    WriteBlockMasks(settings);
    ConvertLayout(settings, "Use shrinker on region images test:\n\n", true,
                  settings.page + QStringLiteral(".xml"));
    ConvertText(settings, "\nCreate page with text test:\n\n", RECOGNITION_LEVEL_REGIONS,
                settings.page + QStringLiteral("_text.xml"));
    ConvertText(settings, "\nCreate page with text lines test:\n\n", RECOGNITION_LEVEL_TEXT_LINES,
                settings.page + QStringLiteral("_tl.xml"));
    ConvertText(settings, "\nCreate page with words test:\n\n", RECOGNITION_LEVEL_WORDS,
                settings.page + QStringLiteral("_words.xml"));
    ConvertText(settings, "\nCreate page with glyphs test:\n\n", RECOGNITION_LEVEL_GLYPHS,
                settings.page + QStringLiteral("_glyphs.xml"));
    RunClipChecks(settings);

    std::printf("\nPress ENTER to continue\n");
    std::fflush(stdout);
    std::getchar();
}

} // namespace Ostrel
