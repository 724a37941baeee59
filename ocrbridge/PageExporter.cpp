#include "ocrbridge/PageExporter.h"

#include "foundation/ExtraFileHelper.h"
#include "foundation/MsXmlParameterReader.h"
#include "foundation/MsXmlWriter.h"
#include "foundation/ParameterMap.h"
#include "foundation/TextFilter.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"
#include "layout/RegionIterator.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"
#include "ocrbridge/DebugOutput.h"
#include "ocrbridge/DeferredTermination.h"
#include "ocrbridge/EngineMemory.h"
#include "ocrbridge/EngineRunEnd.h"
#include "ocrbridge/IsolatedRun.h"
#include "ocrbridge/OutputFile.h"
#include "ocrbridge/ProgramFolder.h"
#include "ocrbridge/ResultConversion.h"
#include "platform/FileReplacement.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace Ostrel {

namespace {

// The image library tells pixels it could not have only by an image it does not make, and the
// engine then goes on without it: to a crash, or to a result that lacks what the image held. The
// engine's run ends there, for want of memory.
void* AllocatePixels(std::size_t size)
{
    void* pixels = std::malloc(size);
    if (pixels == nullptr)
        EndIsolatedRunForWantOfMemory();
    return pixels;
}

// The child's answer: the document, or the reason why there is none.
constexpr char ANSWER_DOCUMENT = 'D';
constexpr char ANSWER_FAILURE = 'F';

QByteArray FailureAnswer(const CUniString& reason)
{
    return ANSWER_FAILURE + reason.toUtf8();
}

CUniString Refusal()
{
    return CUniString("The OCR engine refused the page image.");
}

struct PageSegModeName
{
    const char16_t* name;
    tesseract::PageSegMode mode;
    bool forLayout;
};

constexpr PageSegModeName kPageSegModes[] = {
    {u"AUTO", tesseract::PSM_AUTO, true},
    {u"AUTO_OSD", tesseract::PSM_AUTO_OSD, false},
    {u"AUTO_ONLY", tesseract::PSM_AUTO_ONLY, true},
    {u"OSD_ONLY", tesseract::PSM_OSD_ONLY, false},
    {u"SINGLE_COLUMN", tesseract::PSM_SINGLE_COLUMN, true},
    {u"SINGLE_BLOCK_VERT_TEXT", tesseract::PSM_SINGLE_BLOCK_VERT_TEXT, false},
    {u"SINGLE_BLOCK", tesseract::PSM_SINGLE_BLOCK, true},
    {u"SINGLE_LINE", tesseract::PSM_SINGLE_LINE, false},
    {u"SINGLE_WORD", tesseract::PSM_SINGLE_WORD, false},
    {u"CIRCLE_WORD", tesseract::PSM_CIRCLE_WORD, false},
    {u"SINGLE_CHAR", tesseract::PSM_SINGLE_CHAR, false},
};

bool IsLayoutMode(const CUniString& recognitionMode)
{
    return recognitionMode == u"layout";
}

// Segmentation without recognition leaves the engine's words without text, which its result
// iterator aborts on: such a run gives the regions of the layout analysis.
bool IsLayoutRun(const CUniString& recognitionMode, int pageSegMode)
{
    return IsLayoutMode(recognitionMode) || pageSegMode == tesseract::PSM_AUTO_ONLY;
}

int RecognitionLevel(const CUniString& recognitionMode)
{
    if (recognitionMode == u"ocr-lines")
        return RECOGNITION_LEVEL_TEXT_LINES;
    if (recognitionMode == u"ocr-words")
        return RECOGNITION_LEVEL_WORDS;
    if (recognitionMode == u"ocr-glyphs")
        return RECOGNITION_LEVEL_GLYPHS;
    return RECOGNITION_LEVEL_REGIONS;
}

// The engine sets itself up when any language of "eng+xx" loads and leaves the others out; a
// run without a language asked for would pass for one that used it. Given no language to load
// ("" or "~eng"), it reports one without a name as loaded and crashes on the first page.
bool AllLanguagesLoaded(const tesseract::TessBaseAPI& engine, const CUniString& languages)
{
    std::vector<std::string> loaded;
    engine.GetLoadedLanguagesAsVector(&loaded);
    if (loaded.empty() || std::find(loaded.begin(), loaded.end(), std::string()) != loaded.end())
        return false;
    for (const QString& language : languages.split(u'+', Qt::SkipEmptyParts)) {
        // "~xx" asks for a language not to be loaded.
        if (language.startsWith(u'~'))
            continue;
        if (std::find(loaded.begin(), loaded.end(), language.toStdString()) == loaded.end())
            return false;
    }
    return true;
}

struct PixDeleter
{
    void operator()(Pix* image) const { pixDestroy(&image); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

} // namespace

int ParsePageSegMode(const CUniString& name, const CUniString& recognitionMode)
{
    for (const PageSegModeName& entry : kPageSegModes) {
        if (name != entry.name)
            continue;
        if (IsLayoutMode(recognitionMode) && !entry.forLayout) {
            DebugPrint(" Selected tessPageSegMode not supported for layout recognition.\n"
                       " Falling back to AUTO.\n");
            return tesseract::PSM_AUTO;
        }
        return entry.mode;
    }
    return tesseract::PSM_AUTO;
}

CUniString ResolveTessdataFolder(const CUniString& folder)
{
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(QStringLiteral("tessdata"))).isDir())
        return CUniString(dir.filePath(QStringLiteral("tessdata")) + u'/');
    return folder;
}

CPageExporter::CPageExporter(bool readingOrder, const CUniString& recognitionMode,
                             const CUniString& dataFolder, const CUniString& language,
                             const CUniString& pageSegModeName)
    : m_RecognitionMode(recognitionMode),
      m_DataFolder(dataFolder),
      m_Language(language),
      m_PageSegMode(ParsePageSegMode(pageSegModeName, recognitionMode)),
      m_ReadingOrder(readingOrder)
{
}

bool CPageExporter::Run(CRegionPointList* polygon, const CUniString& inputPath,
                        const CUniString& outputPath)
{
    if (polygon == nullptr)
        return RunWithClipRect(nullptr, inputPath, outputPath);
    if (!CanWrite(outputPath))
        return false;
    const ClipRectangle clipRect{polygon->GetBBX1(), polygon->GetBBY1(), polygon->GetBBX2(),
                                 polygon->GetBBY2()};
    return WriteResult(Recognise(&clipRect, polygon, inputPath, outputPath), outputPath);
}

bool CPageExporter::RunWithClipRect(const ClipRectangle* clipRect, const CUniString& inputPath,
                                    const CUniString& outputPath)
{
    if (!CanWrite(outputPath))
        return false;
    return WriteResult(Recognise(clipRect, nullptr, inputPath, outputPath), outputPath);
}

bool CPageExporter::CanWrite(const CUniString& outputPath)
{
    m_ErrorMsg = OutputFileRefusal(outputPath);
    return m_ErrorMsg.isEmpty();
}

bool CPageExporter::WriteResult(const std::optional<QByteArray>& document,
                                const CUniString& outputPath)
{
    if (!document) {
        DebugPrint("Error, no result generated.\n");
        return false;
    }
    QString reason;
    const DeferredTermination saving;
    if (WriteFileReplacing(outputPath, *document, &reason))
        return true;
    m_ErrorMsg = CUniString(QStringLiteral("The result was not written to %1: %2")
                                .arg(outputPath, FileNotWrittenMessage(outputPath, reason)));
    return false;
}

std::optional<QByteArray> CPageExporter::Recognise(const ClipRectangle* clipRect,
                                                   CRegionPointList* polygon,
                                                   const CUniString& inputPath,
                                                   const CUniString& outputPath)
{
    // The image first: a refused or unreadable page fails before the engine loads its data.
    setPixMemoryManager(AllocatePixels, std::free);
    CUniString path(inputPath);
    PixPtr image(ReadPageImage(inputPath, m_ErrorMsg));
    if (!image) {
        DebugPrint("could not open image: %s\n", path.ToC_Str());
        return std::nullopt;
    }

    const int width = pixGetWidth(image.get());
    const int height = pixGetHeight(image.get());

    ClipRectangle clip;
    if (clipRect != nullptr) {
        clip = *clipRect;
        // Outside the image, or in a polygon without area (all its points on one row or
        // column), there is nothing to recognise; running on the whole page instead would put
        // results outside the region the caller asked for.
        if (!IntersectWithImage(clip, width, height)) {
            m_ErrorMsg = CUniString("The clipping polygon encloses no pixel of the image.");
            return std::nullopt;
        }
        // The rectangle lies inside the image: only memory keeps the clipped image from being
        // made, and the whole page would give words outside the region asked for.
        PixPtr clipped(ClipImageToRectangle(clip, image.get()));
        if (!clipped)
            throw std::bad_alloc();
        image = std::move(clipped);
        if (polygon != nullptr
            && !ClearPixelsOutsidePolygon(polygon, image.get(), clip.left, clip.top)) {
            m_ErrorMsg = CUniString("The clipping polygon cannot be applied to the image.");
            return std::nullopt;
        }
    }
    DebugPrint("Image loaded: %dx%d pixel\n", width, height);

    // A page the engine cannot fit in the memory there is fails here, with what it needs, before
    // it starts. The estimate cannot hold for every page: where it falls short, the engine's run
    // in its own process fails in its stead.
    m_ErrorMsg = EngineMemoryShortage(
        EstimateEngineMemoryNeed(std::int64_t(pixGetWidth(image.get())) * pixGetHeight(image.get()),
                                 !IsLayoutRun(m_RecognitionMode, m_PageSegMode)));
    if (!m_ErrorMsg.isEmpty())
        return std::nullopt;

    const IsolatedRunEnd end = RunIsolated(
        [&] {
            return RecognisePreparedPage(image.get(), clipRect != nullptr ? &clip : nullptr, width,
                                         height, inputPath, outputPath);
        },
        EngineRunBounds(std::int64_t(pixGetWidth(image.get())) * pixGetHeight(image.get())));
    if (end.kind != IsolatedRunEnd::Kind::Answered) {
        m_ErrorMsg = EngineRunFailure(end);
        return std::nullopt;
    }
    const QByteArray& answer = end.answer;
    if (answer.startsWith(ANSWER_DOCUMENT))
        return answer.mid(1);
    m_ErrorMsg = CUniString(QString::fromUtf8(answer.mid(1)));
    return std::nullopt;
}

QByteArray CPageExporter::RecognisePreparedPage(Pix* image, const ClipRectangle* clip, int width,
                                                int height, const CUniString& inputPath,
                                                const CUniString& outputPath)
{
    const bool layoutMode = IsLayoutRun(m_RecognitionMode, m_PageSegMode);
    tesseract::TessBaseAPI engine;
    if (layoutMode) {
        engine.InitForAnalysePage();
    } else {
        CUniString dataFolder = ResolveTessdataFolder(m_DataFolder);
        CUniString language(m_Language);
        DebugPrint("Initialising Tesseract...\n");
        DebugPrint(" datapath: %s\n", dataFolder.ToC_Str());
        DebugPrint(" lang: %s\n", language.ToC_Str());
        qputenv("TESSDATA_PREFIX", dataFolder.toUtf8());
        const int result = engine.Init(dataFolder.ToC_Str(), language.ToC_Str(),
                                       tesseract::OEM_DEFAULT, nullptr, 0, nullptr, nullptr, false);
        DebugPrint("result: %d\n", result);
        if (result < 0 || !AllLanguagesLoaded(engine, language))
            return FailureAnswer(CUniString(
                language.isEmpty()
                    ? QStringLiteral("The OCR engine could not be set up: no language is given.")
                    : QStringLiteral("The OCR engine could not be set up with the language %1 "
                                     "from %2.")
                          .arg(language, dataFolder)));
    }

    engine.SetPageSegMode(static_cast<tesseract::PageSegMode>(m_PageSegMode));

    QString folder;
    QString fileName;
    CExtraFileHelper::SplitPath(inputPath, folder, fileName);
    const CUniString imageName(fileName);

    std::unique_ptr<CDocumentLayout> layout;
    if (layoutMode) {
        DebugPrint("Analysing layout...\n");
        engine.SetImage(image);
        // The engine gives no iterator both for an empty page and for a page it refuses; only
        // a refused page cannot be binarised.
        if (!PixPtr(engine.GetThresholdedImage()))
            return FailureAnswer(Refusal());
        std::unique_ptr<tesseract::PageIterator> iterator(engine.AnalyseLayout());
        DebugPrint("Done\n");
        layout.reset(CreatePage(width, height, imageName));
        ConvertBlocks(layout.get(), iterator.get(), !m_BoundsOnly, false);
    } else {
        const int level = RecognitionLevel(m_RecognitionMode);
        DebugPrint("OCR...\n");
        CUniString path(inputPath);
        // The engine takes its own copy of the page here; setting it before would copy it twice.
        if (!engine.ProcessPage(image, 0, path.ToC_Str(), "", 0, nullptr))
            return FailureAnswer(Refusal());
        DebugPrint("Done\n");
        std::unique_ptr<CTextFilter> filter(LoadImplicitTextFilter());
        std::unique_ptr<tesseract::ResultIterator> iterator(engine.GetIterator());
        layout.reset(CreatePageFromResult(iterator.get(), filter.get(), level, m_ReadingOrder,
                                          !m_BoundsOnly, width, height, imageName));
    }
    if (clip != nullptr && (clip->left != 0 || clip->top != 0))
        ShiftLayoutByOrigin(layout.get(), clip->left, clip->top);

    CUniString path(outputPath);
    CMsXmlDocLayoutWriter writer;
    QByteArray document;
    document.append(ANSWER_DOCUMENT);
    QByteArray bytes;
    if (writer.GetDocLayoutBytes(layout.get(), path.ToC_Str(), bytes))
        return document.append(bytes);
    if (writer.GetErrorMsg().isEmpty())
        throw std::bad_alloc();
    return FailureAnswer(CUniString(QStringLiteral("The result was not written to %1: %2")
                                        .arg(outputPath, writer.GetErrorMsg())));
}

void ShiftLayoutByOrigin(CDocumentLayout* layout, int dx, int dy)
{
    if (layout == nullptr)
        return;
    for (int level = 1; level <= 4; ++level) {
        std::unique_ptr<CRegionIterator> iterator(
            CRegionIterator::GetRegionIterator(layout, level, nullptr));
        while (iterator && iterator->HasNext()) {
            CRegion* object = iterator->Next();
            if (object != nullptr && object->GetCoords() != nullptr)
                object->GetCoords()->Move(dx, dy);
        }
    }
}

CTextFilter* LoadImplicitTextFilter()
{
    CUniString path = GetDefaultDataFolder();
    path.Append("data/tesseract/implicit_text_filter.xml");
    if (!QFileInfo::exists(path))
        return nullptr;
    CMsXmlParameterReader reader;
    CParameterMap* rules = reader.ReadParameters(path.ToC_Str());
    // Without its rules the text would be written unfiltered.
    if (rules == nullptr && reader.RanOutOfMemory())
        throw std::bad_alloc();
    return rules != nullptr ? new CTextFilter(rules) : nullptr;
}

} // namespace Ostrel
