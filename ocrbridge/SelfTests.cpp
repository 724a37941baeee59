/*
 * Runs the page conversion and the exporter on sample page images and writes the layouts and block
 * masks for a person to look at; nothing is compared with expected results. RunSelfTests fills one
 * settings object and passes it to the checks in turn. The engine checks go through WithEngine,
 * which loads the page and has RunEngine call the check's lambda in a separate process; the clip
 * checks call the exporter instead. Failed writes collect in one list that decides the return
 * value, while a missing page or a failed engine is only printed.
 */
#include "ocrbridge/SelfTests.h"

#include "foundation/UniString.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"
#include "ocrbridge/BlockTypes.h"
#include "ocrbridge/ClippingPolygonFile.h"
#include "ocrbridge/DebugOutput.h"
#include "ocrbridge/EngineRunEnd.h"
#include "ocrbridge/IsolatedRun.h"
#include "ocrbridge/PageExporter.h"
#include "ocrbridge/ResultConversion.h"
#include "platform/FileNameBytes.h"
#include "platform/FileReplacement.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include <unistd.h>

namespace Ostrel {

namespace {

// What the checks share. outputFolder and dataFolder start empty, so RunSelfTests must set both
// before the first check.
struct SelfTestSettings
{
    QString inputFolder = QDir::tempPath() + QStringLiteral("/Tesseract/input/");
    // A new folder of this run's own, so that runs never write into each other's results.
    QString outputFolder;
    // The page's name without its extension: the checks append ".tif" for the image and endings
    // such as "_words.xml" for the results.
    QString page = QStringLiteral("00001198");
    // Used by the polygon file check alone, which needs both a ".txt" polygon and a ".tif" image
    // of this name.
    QString secondPage = QStringLiteral("00000259");
    CUniString dataFolder;
    CUniString language{"eng"};
    // Left, top, right and bottom. The polygon check takes its triangle's corners from the same
    // values.
    ClipRectangle clipRect{150, 850, 1150, 2090};

    // The names are joined without a separator, so both folders must end in a slash.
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
    // pixDestroy sets the pointer it is given to null; here that is the parameter's own copy, so
    // the unique_ptr is not disturbed.
    void operator()(Pix* image) const { pixDestroy(&image); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

// The outputs that were not written, each "PATH: REASON".
using NotWritten = QStringList;

// A failed write only adds an entry to notWritten, so the remaining checks still run.
void Write(CDocumentLayout* layout, const QString& path, NotWritten& notWritten)
{
    CUniString name(path);
    CMsXmlDocLayoutWriter writer;
    if (!writer.WriteDocLayout(layout, name.ToC_Str(), false))
        notWritten += path + QStringLiteral(": ") + writer.GetErrorMsg();
}

// The image library writes straight into the file it is given: a temporary beside the mask's
// file takes the bytes, so that a full disk leaves no half image under the mask's name.
void WriteMask(Pix* mask, const QString& path, NotWritten& notWritten)
{
    QString reason;
    const QString temporary = CreateTemporaryBeside(path, &reason);
    if (temporary.isEmpty()) {
        notWritten += path + QStringLiteral(": ") + reason;
        return;
    }
    // The image library can fail without setting errno; cleared first, a value left by an earlier
    // call cannot pass for the reason.
    errno = 0;
    if (pixWriteTiff(FileNameToBytes(temporary).constData(), mask, IFF_TIFF_G4, "w") != 0) {
        // Saved before unlink, which may set errno itself.
        const int error = errno;
        ::unlink(FileNameToBytes(temporary).constData());
        notWritten += path + QStringLiteral(": ")
                      + (error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                                    : QStringLiteral("the image could not be encoded"));
        return;
    }
    // Reached only with a completely encoded image, which now takes the final name.
    if (!CommitTemporary(temporary, path, &reason))
        notWritten += path + QStringLiteral(": ") + reason;
}

using Check = std::function<void(tesseract::PageIterator*, int, int, NotWritten&)>;

// Runs the engine on the first page, layout analysis or recognition, and hands the iterator
// and the page's size to check. A missing page or engine data skips the check with a message.
void RunEngine(const SelfTestSettings& settings, Pix* image, bool recognise, const Check& check,
               NotWritten& notWritten)
{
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
    // Layout analysis is set up without language data, so missing data stops only the recognition
    // checks.
    if (!recognise)
        engine.InitForAnalysePage();
    const int width = pixGetWidth(image);
    const int height = pixGetHeight(image);
    DebugPrint("Image loaded: %dx%d pixel\n", width, height);
    engine.SetImage(image);
    // The engine's API otherwise starts out treating the image as a single block of text; the
    // checks need the page divided into blocks.
    engine.SetPageSegMode(tesseract::PSM_AUTO);
    // Declared after the engine so that it is destroyed first: the iterator refers to results that
    // the engine holds.
    std::unique_ptr<tesseract::PageIterator> iterator;
    if (recognise) {
        DebugPrint("OCR...\n");
        CUniString pageName(settings.page);
        // No renderer is passed, because the checks read the result through the iterator. The
        // timeout of 0 sets no limit here; the bounds that WithEngine gives RunIsolated cover the
        // whole run.
        engine.ProcessPage(image, 0, pageName.ToC_Str(), "", 0, nullptr);
        iterator.reset(engine.GetIterator());
    } else {
        DebugPrint("Analysing layout...\n");
        iterator.reset(engine.AnalyseLayout());
    }
    DebugPrint("Done\n");
    // The iterator may be null, for example when the engine finds nothing on the page, so each
    // check has to cope with that. It is only lent for the call.
    check(iterator.get(), width, height, notWritten);
    DebugPrint("\n");
}

// RunEngine in a process of its own, as the exporter runs the engine: the engine's worker
// threads stay in it, so that no later check forks from a process that runs them, and a check
// whose engine fails or is stuck ends with the reason.
void WithEngine(const SelfTestSettings& settings, bool recognise, const Check& check,
                NotWritten& notWritten)
{
    CUniString path(settings.Input(settings.page + QStringLiteral(".tif")));
    CUniString error;
    // Read before the separate process starts: an unreadable page is reported without starting
    // one, and the run's bounds need the image's size.
    PixPtr image(ReadPageImage(path, error));
    if (!image) {
        DebugPrint("could not open image: %s\n\n", error.toUtf8().constData());
        return;
    }
    // The outputs not written in the child come back one after another, each ended by a zero.
    const IsolatedRunEnd end = RunIsolated(
        [&] {
            // Entries added to the caller's list in the child would stay in the child's memory, so
            // it fills a list of its own and sends that back as bytes.
            NotWritten childNotWritten;
            RunEngine(settings, image.get(), recognise, check, childNotWritten);
            QByteArray answer;
            for (const QString& failure : childNotWritten)
                answer += failure.toUtf8() + '\0';
            return answer;
        },
        EngineRunBounds(std::int64_t(pixGetWidth(image.get())) * pixGetHeight(image.get())));
    // Without an answer there is no list to take over; the reason is printed and does not count as
    // an unwritten output.
    if (end.kind != IsolatedRunEnd::Kind::Answered) {
        DebugPrint("no result: %s\n\n", EngineRunFailure(end).toUtf8().constData());
        return;
    }
    // Two failures arrive as "a: x", zero, "b: y", zero and split into three parts, the last one
    // empty. An empty answer gives a single empty part. Skipping empty parts covers both cases.
    for (const QByteArray& failure : end.answer.split('\0'))
        if (!failure.isEmpty())
            notWritten += QString::fromUtf8(failure);
}

CUniString ImageName(const SelfTestSettings& settings)
{
    return CUniString(settings.page + QStringLiteral(".tif"));
}

// Prints each block's type and box and writes no file.
void ListBlocks(const SelfTestSettings& settings, NotWritten& notWritten)
{
    DebugPrint("\nFirst test:\n\n");
    const Check list = [](tesseract::PageIterator* iterator, int, int, NotWritten&) {
        if (iterator == nullptr)
            return;
        iterator->Begin();
        do {
            int left = 0;
            int top = 0;
            int right = 0;
            int bottom = 0;
            // The loop body runs once before Next is asked, so this also ends the check on a page
            // without blocks.
            if (!iterator->BoundingBox(tesseract::RIL_BLOCK, &left, &top, &right, &bottom))
                break;
            DebugPrint("%s", PolyBlockTypeName(iterator->BlockType()));
            // These are the engine's raw edges, with right and bottom one past the block: l:10,
            // r:20 covers columns 10 to 19. The written layouts use inclusive corners instead,
            // here 10 and 19.
            DebugPrint(" (l:%d, t:%d, r:%d, b:%d)\n", left, top, right, bottom);
        } while (iterator->Next(tesseract::RIL_BLOCK));
    };
    WithEngine(settings, false, list, notWritten);
}

// Writes the blocks found by layout analysis as regions, outlined by their boxes or, with
// useMasks, by their masks. A null iterator still gives a file, holding an empty page.
void ConvertLayout(const SelfTestSettings& settings, const char* title, bool useMasks,
                   const QString& output, NotWritten& notWritten)
{
    DebugPrint("%s", title);
    // Capturing by reference is sound because WithEngine has finished with the check when it
    // returns.
    const Check convert = [&](tesseract::PageIterator* iterator, int width, int height,
                              NotWritten& failures) {
        std::unique_ptr<CDocumentLayout> layout(CreatePage(width, height, ImageName(settings)));
        // Text blocks are kept here, as no paragraph conversion follows to make regions of them.
        ConvertBlocks(layout.get(), iterator, useMasks, false);
        Write(layout.get(), settings.Output(output), failures);
    };
    WithEngine(settings, false, convert, notWritten);
}

void WriteBlockMasks(const SelfTestSettings& settings, NotWritten& notWritten)
{
    DebugPrint("\nRegion images test:\n\n");
    const Check writeMasks = [&](tesseract::PageIterator* iterator, int, int,
                                 NotWritten& failures) {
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
            // GetImage wants somewhere to put the mask's position, but the file name below uses
            // the block's box instead.
            int maskLeft = 0;
            int maskTop = 0;
            // Without an original image to cut from, the engine returns a one-bit image, which the
            // Group 4 compression in WriteMask requires. The image belongs to the caller, hence
            // the PixPtr. The 1 is the padding in pixels around the block.
            PixPtr mask(iterator->GetImage(tesseract::RIL_BLOCK, 1, nullptr, &maskLeft, &maskTop));
            // In a do-while loop, continue goes to the condition, so Next still moves on to the
            // following block.
            if (!mask)
                continue;
            // The box keeps blocks of the same type apart: type T at 10, 20, 300, 400 gives
            // "00001198.T_10_20_300_400.tif". Page and type go into one arg call, so a percent
            // sign in either is not taken for a later place marker.
            const QString name(settings.Output(
                QStringLiteral("%1.%2_%3_%4_%5_%6.tif")
                    .arg(settings.page,
                         QString::fromLatin1(PolyBlockTypeName(iterator->BlockType())))
                    .arg(left)
                    .arg(top)
                    .arg(right)
                    .arg(bottom)));
            WriteMask(mask.get(), name, failures);
        } while (iterator->Next(tesseract::RIL_BLOCK));
    };
    WithEngine(settings, false, writeMasks, notWritten);
}

// Writes the recognised page down to the given level. Masks are on and the reading order is off.
void ConvertText(const SelfTestSettings& settings, const char* title, int level,
                 const QString& output, NotWritten& notWritten)
{
    DebugPrint("%s", title);
    const Check convert = [&](tesseract::PageIterator* page, int width, int height,
                              NotWritten& failures) {
        // The check's signature carries the base class; recognition hands over a ResultIterator,
        // which the paragraph conversion needs. A null page stays null, and both conversions
        // accept that.
        auto* iterator = dynamic_cast<tesseract::ResultIterator*>(page);
        std::unique_ptr<CDocumentLayout> layout(CreatePage(width, height, ImageName(settings)));
        CReadingOrderGroup* listGroup = nullptr;
        // Text blocks are left out because ConvertParagraphs makes their regions; otherwise the
        // same text area would appear twice. Both conversions start again from the page's
        // beginning, so the position this one leaves does not matter.
        ConvertBlocks(layout.get(), iterator, true, true);
        ConvertParagraphs(listGroup, layout.get(), iterator, level, true, false);
        Write(layout.get(), settings.Output(output), failures);
    };
    WithEngine(settings, true, convert, notWritten);
}

// Gives the clip checks identical exporter arguments, so that their runs differ only in the page
// and the clip shape.
CPageExporter ClipExporter(const SelfTestSettings& settings)
{
    return CPageExporter(false, CUniString("ocr-lines"), settings.dataFolder, settings.language,
                         CUniString("SINGLE_BLOCK"));
}

// One run of the exporter, clipped as its Run clips (to the polygon's box when there is a
// polygon), with the result written by the checks' writer: a run that gives no result (a
// missing page or engine data) is told apart from a result that cannot be written.
void ExportClipped(const SelfTestSettings& settings, const ClipRectangle* clipRect,
                   CRegionPointList* polygon, const QString& input, const QString& output,
                   NotWritten& notWritten)
{
    CPageExporter exporter = ClipExporter(settings);
    // A polygon takes precedence over clipRect. The triangle's box comes out as 150, 850, 1150,
    // 2090, the clip window itself, so those two runs differ only by the polygon.
    const ClipRectangle polygonBox = polygon ? ClipRectangle{polygon->GetBBX1(), polygon->GetBBY1(),
                                                             polygon->GetBBX2(), polygon->GetBBY2()}
                                             : ClipRectangle{};
    const QString path = settings.Output(output);
    const std::optional<QByteArray> document = exporter.Recognise(
        polygon ? &polygonBox : clipRect, polygon, CUniString(input), CUniString(path));
    QString reason;
    if (!document)
        DebugPrint("no result: %s\n", exporter.GetErrorMsg().toUtf8().constData());
    else if (!WriteFileReplacing(path, *document, &reason))
        notWritten += path + QStringLiteral(": ") + reason;
    DebugPrint("\n");
}

void RunClipChecks(const SelfTestSettings& settings, NotWritten& notWritten)
{
    const QString input = settings.Input(settings.page + QStringLiteral(".tif"));

    DebugPrint("\nUse clip window test:\n\n");
    ExportClipped(settings, &settings.clipRect, nullptr, input,
                  settings.page + QStringLiteral("_clip.xml"), notWritten);

    DebugPrint("\nUse clip polygon test:\n\n");
    // The upper left half of the clip window: (150, 850), (1150, 850) and (150, 2090).
    CRegionPointList triangle;
    triangle.AddPoint(settings.clipRect.left, settings.clipRect.top);
    triangle.AddPoint(settings.clipRect.right, settings.clipRect.top);
    triangle.AddPoint(settings.clipRect.left, settings.clipRect.bottom);
    ExportClipped(settings, nullptr, &triangle, input,
                  settings.page + QStringLiteral("_clipPoly.xml"), notWritten);

    DebugPrint("\nUse clip polygon file test:\n\n");
    CUniString error;
    std::unique_ptr<CRegionPointList> polygon = ReadClippingPolygon(
        CUniString(settings.Input(settings.secondPage + QStringLiteral(".txt"))), error);
    // Returning early costs nothing while this is the last check; one added below it would be
    // skipped too.
    if (!polygon) {
        DebugPrint("could not read the polygon: %s\n\n", error.toUtf8().constData());
        return;
    }
    ExportClipped(settings, nullptr, polygon.get(),
                  settings.Input(settings.secondPage + QStringLiteral(".tif")),
                  settings.secondPage + QStringLiteral("_clipPolyFromFile.xml"), notWritten);
}

} // namespace

// True when no attempted write failed, which includes runs whose checks were skipped for want of a
// page or engine data.
bool RunSelfTests()
{
    // Switched on before anything else, as the checks report their progress and skipped steps
    // through DebugPrint.
    DebugOutputEnabled = true;
    SelfTestSettings settings;
    settings.dataFolder = SelfTestDataFolder();
    QTemporaryDir output(QDir::tempPath() + QStringLiteral("/ocrivane-self-tests-XXXXXX"));
    if (!output.isValid()) {
        std::fprintf(stderr, "No output folder can be made in %s: %s\n",
                     QDir::tempPath().toUtf8().constData(),
                     output.errorString().toUtf8().constData());
        return false;
    }
    // Otherwise the folder and the results would be deleted when output goes out of scope, before
    // anyone could look at them.
    output.setAutoRemove(false);
    // The slash is needed because Output joins folder and name directly.
    settings.outputFolder = output.path() + u'/';
    DebugPrint("Results in %s\n", output.path().toUtf8().constData());

    NotWritten notWritten;
    ListBlocks(settings, notWritten);
    // Every layout written below has its own name ending, as they all share one folder and a
    // repeated name would replace an earlier result.
    ConvertLayout(settings, "\nCreate page from layout analysis test:\n\n", false,
                  settings.page + QStringLiteral("_bb.xml"), notWritten);
    WriteBlockMasks(settings, notWritten);
    ConvertLayout(settings, "Use shrinker on region images test:\n\n", true,
                  settings.page + QStringLiteral(".xml"), notWritten);
    // This and the next three runs recognise the same page again, each one level deeper, so their
    // files can be compared.
    ConvertText(settings, "\nCreate page with text test:\n\n", RECOGNITION_LEVEL_REGIONS,
                settings.page + QStringLiteral("_text.xml"), notWritten);
    ConvertText(settings, "\nCreate page with text lines test:\n\n", RECOGNITION_LEVEL_TEXT_LINES,
                settings.page + QStringLiteral("_tl.xml"), notWritten);
    ConvertText(settings, "\nCreate page with words test:\n\n", RECOGNITION_LEVEL_WORDS,
                settings.page + QStringLiteral("_words.xml"), notWritten);
    ConvertText(settings, "\nCreate page with glyphs test:\n\n", RECOGNITION_LEVEL_GLYPHS,
                settings.page + QStringLiteral("_glyphs.xml"), notWritten);
    RunClipChecks(settings, notWritten);

    for (const QString& failure : notWritten)
        std::fprintf(stderr, "The self-test output was not written to %s\n",
                     failure.toUtf8().constData());
    std::printf("\nPress ENTER to continue\n");
    // When the output is not a terminal, the prompt could otherwise stay in the buffer while
    // getchar waits.
    std::fflush(stdout);
    // Returns at once at the end of the input, so a run with no input attached does not hang here.
    std::getchar();
    return notWritten.isEmpty();
}

} // namespace Ostrel
