// Ocrivane: runs the OCR engine on one page image (or on the part inside a clipping polygon)
// and writes the result as a PAGE XML file. The command line and the exit codes are the
// interface the editor's OCR run relies on: 0 written, 2 no arguments, 3 a required option
// missing or an unknown recognition mode, 4 the run failed. A run that fails for want of memory
// ends with 4 and a line beginning "There is not enough memory to recognise the page", and
// writes no result. What goes to the standard output stream (the usage text, the -debug prints,
// the self-tests' report) and cannot be written there ends the run with "The output was not
// written to the standard output stream: REASON" on the standard error stream and, where the
// code would have been 0, with 4; a result the run wrote stays whole. The self-tests end with 4
// when an output of theirs was not written.

#include "foundation/MemoryFailure.h"
#include "foundation/PageNamespace.h"
#include "foundation/UniString.h"
#include "geometry/RegionPointList.h"
#include "imaging/ImageFileHeader.h"
#include "ocrbridge/ClippingPolygonFile.h"
#include "ocrbridge/DebugOutput.h"
#include "ocrbridge/OutputFile.h"
#include "ocrbridge/PageExporter.h"
#include "ocrbridge/ProgramFolder.h"
#include "ocrbridge/SelfTests.h"
#include "platform/AddressSpace.h"
#include "platform/StandardOutput.h"
#include "platform/StartUpRoom.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include <malloc.h>
#include <unistd.h>

using namespace Ostrel;

namespace {

// Before the libraries' initialisers (platform/StartUpRoom.h). Measured, their start-up takes
// about 270 KB beyond the address space mapped then; with less, the TLS library or the OpenMP
// runtime ends the process, or the event loop library waits for ever on its own lock.
constexpr std::uint64_t START_UP_ROOM = std::uint64_t(512) << 10;

OSTREL_REFUSE_START_UP_WITHOUT_ROOM(START_UP_ROOM,
                                    "There is not enough memory to recognise the page.\n", 4);

constexpr int EXIT_WRITTEN = 0;
constexpr int EXIT_NO_ARGUMENTS = 2;
constexpr int EXIT_REQUIRED_MISSING = 3;
constexpr int EXIT_EXPORT_FAILED = 4;

const char kUsage[] =
    "\n"
    "\n"
    "Usage:\n"
    "\n"
    "  ... -argName1 argValue1 [-argName2 argValue2 ...] [-option1 -option2]\n"
    "\n"
    " Where:\n"
    "    argName: Name of argument\n"
    "    argValue: Value of argument\n"
    "    option: Command line option\n"
    "\n"
    " Arguments:\n"
    "   -inp-img <file path>: Input image file (tiff format).\n"
    "   -out-xml <file path>: Output file (PAGE XML).\n"
    "\n"
    "   -rec-mode <mode>: Recognition mode (level of data to fill the PAGE file).\n"
    "           One of:\n"
    "               layout      - Document layout only (regions)\n"
    "               ocr-regions - Layout and text (regions)\n"
    "               ocr-lines   - Layout and text (region, text lines)\n"
    "               ocr-words   - Layout and text (region, lines, words)\n"
    "               ocr-glyphs  - Layout and text (region, lines, words, glyphs)\n"
    "\n"
    "   -lang <language>: Recognition language(s) (optional)\n"
    "        Supported languages: \n"
    "            eng - English (default)\n"
    "            deu - German\n"
    "            deu-frak - German Fraktur\n"
    "            fin - Finnish\n"
    "            ita - Italian\n"
    "            pol - Polish\n"
    "            por - Portuguese\n"
    "            rus - Russian\n"
    "            spa - Spanish\n"
    "            swe - Swedish\n"
    "          To use multiple languages use the plus sign as separator.\n"
    "          See the Tesseract documentation on how to install more languages.\n"
    "\n"
    "   -tessdata <folder>: Tesseract data root folder (optional)\n"
    "                       Default: parent folder of folder with executable\n"
    "\n"
    "   -tessPageSegMode <mode>: Tesseract page segmentation mode (optional)\n"
    "       Supported modes: \n"
    "         AUTO       - Fully automatic page segmentation, but no OSD.\n"
    "         AUTO_OSD * (default) - Automatic segmentation with orientation\n"
    "                                and script detection. (OSD)\n"
    "         AUTO_ONLY  - Automatic page segmentation, but no OSD, or OCR.\n"
    "         OSD_ONLY * - Orientation and script detection only.\n"
    "         SINGLE_COLUMN - Assume single column of text (variable sizes).\n"
    "         SINGLE_BLOCK_VERT_TEXT * - Assume a single uniform block of\n"
    "                                    vertically aligned text.\n"
    "         SINGLE_BLOCK  - Assume a single uniform block of text.\n"
    "         SINGLE_LINE * - Treat the image as a single text line.\n"
    "         SINGLE_WORD * - Treat the image as a single word.\n"
    "         CIRCLE_WORD * - Treat the image as a single word in a circle.\n"
    "         SINGLE_CHAR * - Treat the image as a single character.\n"
    "       Note: Modes marked with * are only supported for 'ocr' rec-modes.\n"
    "\n"
    "   -clippingPolygon <text file>: File with clipping coordinates (optional)\n"
    "             The file should contain the polygon coordinates line by line.\n"
    "             A line must be in format: 'x-Coord,y-Coord'.\n"
    "             A plain file of at most 16 MB.\n"
    "\n"
    " Options:\n"
    "   -reading-order: To try to create the reading order (experimental).\n"
    "   -bounding-boxes: To only export boxes as outlines.\n"
    "   -debug: To output debug information.\n";

void PrintUsage()
{
    std::fputs(kUsage, stdout);
}

// The default engine data root: the parent of the program folder when an engine data folder
// lies there, as in an installed program; otherwise the engine data of the system.
CUniString DefaultTessdataFolder()
{
    CUniString parent = GetDefaultDataFolder();
    parent.Append("../");
    if (QFileInfo(QDir(parent).filePath(QStringLiteral("tessdata"))).isDir())
        return parent;
    return CUniString(OCRIVANE_SYSTEM_TESSDATA);
}

struct Options
{
    CUniString inputImage;
    CUniString outputXml;
    CUniString recognitionMode;
    CUniString dataFolder;
    CUniString language{"eng"};
    CUniString pageSegMode{"AUTO_OSD"};
    CUniString clippingPolygon;
    bool readingOrder = false;
    bool boundingBoxes = false;
};

const char* const kRecognitionModes[] = {"layout", "ocr-regions", "ocr-lines", "ocr-words",
                                         "ocr-glyphs"};

bool IsRecognitionMode(const CUniString& mode)
{
    for (const char* known : kRecognitionModes)
        if (mode == QLatin1String(known))
            return true;
    return false;
}

// One run allocates and frees the engine's large buffers many times, then builds the layout
// from many small objects: returning freed memory to the system and mapping it afresh costs
// the run about a tenth of its time in page faults. The process ends after one page, so it
// keeps what it has freed.
void KeepFreedMemory()
{
    constexpr int kKeep = 512 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, kKeep);
    mallopt(M_MMAP_THRESHOLD, kKeep);
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
}

void PrintError(const CUniString& message)
{
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
}

// Names are text in UTF-8; bytes that are not would be replaced in the decoding, so the run
// would read or write a file other than the one named.
bool DecodeArgument(const char* argument, CUniString& value)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    value = CUniString(QString(decoder(QByteArrayView(argument))));
    return !decoder.hasError();
}

int Run(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("Wrong number of arguments.\n", stdout);
        PrintUsage();
        return EXIT_NO_ARGUMENTS;
    }
    Options options;
    options.dataFolder = DefaultTessdataFolder();

    struct ValueOption
    {
        const char* name;
        CUniString Options::*value;
    };
    const ValueOption valueOptions[] = {
        {"-inp-img", &Options::inputImage},
        {"-out-xml", &Options::outputXml},
        {"-rec-mode", &Options::recognitionMode},
        {"-tessdata", &Options::dataFolder},
        {"-lang", &Options::language},
        {"-tessPageSegMode", &Options::pageSegMode},
        {"-clippingPolygon", &Options::clippingPolygon},
    };
    CUniString undecodable;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        bool taken = false;
        for (const ValueOption& option : valueOptions) {
            if (argument != option.name)
                continue;
            ++i;
            options.*option.value = CUniString();
            if (i < argc && !DecodeArgument(argv[i], options.*option.value)
                && undecodable.isEmpty())
                undecodable = CUniString(QStringLiteral("%1 (%2)").arg(
                    QString::fromLatin1(option.name), options.*option.value));
            taken = true;
            break;
        }
        if (taken)
            continue;
        if (argument == "-reading-order") {
            options.readingOrder = true;
        } else if (argument == "-bounding-boxes") {
            options.boundingBoxes = true;
        } else if (argument == "-debug") {
            DebugOutputEnabled = true;
        } else if (argument == "-run-tests") {
            return RunSelfTests() ? EXIT_WRITTEN : EXIT_EXPORT_FAILED;
        }
    }
    options.dataFolder = CUniString(options.dataFolder.trimmed());

    if (options.inputImage.isEmpty() || options.outputXml.isEmpty()
        || options.recognitionMode.isEmpty()) {
        std::fputs("Required arguments missing.\n", stdout);
        PrintUsage();
        return EXIT_REQUIRED_MISSING;
    }
    // Any other mode would silently run without the text the caller asked for.
    if (!IsRecognitionMode(options.recognitionMode)) {
        std::printf("Unknown recognition mode: %s\nOne of: layout, ocr-regions, ocr-lines, "
                    "ocr-words, ocr-glyphs.\n",
                    options.recognitionMode.toUtf8().constData());
        PrintUsage();
        return EXIT_REQUIRED_MISSING;
    }

    if (!undecodable.isEmpty()) {
        PrintError(CUniString(
            QStringLiteral("The name given with %1 is not UTF-8 text: no file is read or "
                           "written under it.")
                .arg(undecodable)));
        return EXIT_EXPORT_FAILED;
    }

    // The result replaces the file at its path whole: an input named there would be lost.
    const struct
    {
        const CUniString& path;
        const char* what;
    } inputs[] = {{options.inputImage, "the input image"},
                  {options.clippingPolygon, "the clipping polygon file"}};
    for (const auto& input : inputs) {
        const CUniString refusal =
            InputFileRefusal(options.outputXml, input.path, QString::fromLatin1(input.what));
        if (!refusal.isEmpty()) {
            PrintError(refusal);
            return EXIT_EXPORT_FAILED;
        }
    }

    // The result is a new document: it takes the site's PAGE namespace host, as the editor's do.
    CUniString hostSetting;
    if (!CPageNamespace::ConfigureFromStartUpFile(GetDefaultDataFolder() + QStringLiteral("quillora.ini"),
                                                  &hostSetting))
        PrintError(CUniString(
            QStringLiteral("The PAGE namespace host \"%1\" in quillora.ini ([page] namespaceHost) "
                           "is not a host name: the result is written in the built-in namespace.")
                .arg(hostSetting)));

    KeepFreedMemory();
    DebugPrint("Setting up exporter\n");
    DebugPrint("  Recognition mode: %s\n", options.recognitionMode.ToC_Str());
    DebugPrint("  tessdata Folder: %s\n", options.dataFolder.ToC_Str());
    DebugPrint("  Language: %s\n", options.language.ToC_Str());
    DebugPrint("  TessPageSegMode: %s\n", options.pageSegMode.ToC_Str());
    DebugPrint("  Clipping Polygon File: %s\n", options.clippingPolygon.ToC_Str());

    // A polygon that cannot be read would clip the page to a wrong region: the run stops.
    std::unique_ptr<CRegionPointList> polygon;
    if (!options.clippingPolygon.isEmpty()) {
        CUniString error;
        polygon = ReadClippingPolygon(options.clippingPolygon, error);
        if (!polygon) {
            PrintError(error);
            return EXIT_EXPORT_FAILED;
        }
    }

    bool written = false;
    {
        CPageExporter exporter(options.readingOrder, options.recognitionMode, options.dataFolder,
                               options.language, options.pageSegMode);
        exporter.SetBoundsOnly(options.boundingBoxes);
        DebugPrint("Running export... (%s -> %s)\n", options.inputImage.ToC_Str(),
                   options.outputXml.ToC_Str());
        written = exporter.Run(polygon.get(), options.inputImage, options.outputXml);
        if (!exporter.GetErrorMsg().isEmpty())
            PrintError(exporter.GetErrorMsg());
    }
    if (!written) {
        DebugPrint("Error: export not successful.\n");
        return EXIT_EXPORT_FAILED;
    }
    // The result holds one page: the others of the file must not pass for having been read.
    if (const int pages = CountTiffPages(options.inputImage); pages > 1)
        PrintError(CUniString(QStringLiteral("%1 holds %2 pages: only the first was recognised.")
                                  .arg(options.inputImage)
                                  .arg(pages)));
    DebugPrint("Done\n");
    return EXIT_WRITTEN;
}

// The engine's worker threads end the process when one of them cannot be started (the
// threading library exits, far from any caller), and how many there may be is fixed when the
// program is loaded. Under an address-space limit, where a thread's stack may not fit, the program
// runs anew with one engine thread, which gives the same result; where it cannot, it goes on.
void RunWithOneEngineThreadUnderALimit(char** argv)
{
    constexpr char THREAD_LIMIT[] = "OMP_THREAD_LIMIT";
    if (!AddressSpaceRoom() || std::getenv(THREAD_LIMIT) != nullptr)
        return;
    if (setenv(THREAD_LIMIT, "1", 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    unsetenv(THREAD_LIMIT);
}

} // namespace

int main(int argc, char** argv)
{
    RunWithOneEngineThreadUnderALimit(argv);
    CStandardOutput output;
    // The engine and the libraries below it report a failed allocation (or a thread that could
    // not be started) by throwing: the run then fails as any other, saying why, instead of being
    // aborted. The program makes no QObject (no QFile, no QTemporaryFile): Qt would make the
    // thread's data with the first, and an allocation that fails in the making crashes in Qt's
    // own cleanup before it reaches this handler.
    int code = EXIT_EXPORT_FAILED;
    try {
        code = WithMemoryFailuresAsBadAlloc([&] { return Run(argc, argv); });
    } catch (const std::bad_alloc&) {
        PrintError(CUniString("There is not enough memory to recognise the page."));
    }
    if (output.Finish())
        return code;
    std::fprintf(stderr, "The output was not written to the standard output stream: %s\n",
                 output.Reason().c_str());
    return code == EXIT_WRITTEN ? EXIT_EXPORT_FAILED : code;
}
