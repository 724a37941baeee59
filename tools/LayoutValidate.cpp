// layoutvalidate: reads a layout file as the editor opens it, validates its first page with the
// layout validator and prints the result tree: one node a line, indented by depth, the caption
// followed by ": " and the description where there is one.
//
//   layoutvalidate [--checks N] [--filter N] [--text-filter FILE] [--program-folder DIR]
//                  LAYOUT [IMAGE]
//
// N is decimal or hexadecimal with 0x; the defaults are every rule and every level. IMAGE, the
// page's black-and-white image, is needed by the rule of components outside their region; it is
// read only from a TIFF file, so that the program starts without the image library's codecs.
// FILE, a parameter map of character replacement rules, is needed by the rule of deprecated
// characters. The schemas are taken from the program folder, by default the folder of this
// program. The exit code is 0 when the page was validated, 1 when an input cannot be read or
// memory ran out, and 2 for a wrong command line. Memory that runs out, in the program or in a
// library it uses, ends the run with exit code 1 and "LAYOUT: there is not enough memory to
// validate it" on the standard error stream, never with a result that lacks what a rule could
// not compute. Where the image library cannot start a worker thread, the validation runs again
// on the program's own thread. A result tree that cannot be written (a full disk, a device such
// as /dev/full, a closed stream) ends the run with exit code 3 and "layoutvalidate: the output
// could not be written: REASON" on the standard error stream; an output file the shell opened
// for it (> FILE) is cut back to where the program began (platform/StandardOutput.h).

#include "foundation/MsXmlParameterReader.h"
#include "foundation/PageXmlValidatorProvider.h"
#include "foundation/TextFilter.h"
#include "imaging/ImageFileHeader.h"
#include "imaging/ImageMemoryFailure.h"
#include "imaging/ImageThreads.h"
#include "imaging/PageImageLoading.h"
#include "layout/DocumentLayout.h"
#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "platform/FileNameBytes.h"
#include "platform/StandardOutput.h"
#include "platform/StartUpRoom.h"
#include "validation/DocLayoutValidator.h"
#include "validation/ValidationMessage.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

using namespace Ostrel;

namespace {

// Before the libraries' initialisers (platform/StartUpRoom.h): the room that layoutdump, whose
// libraries this program has too, needs for their start-up.
constexpr std::uint64_t START_UP_ROOM = std::uint64_t(256) << 10;

OSTREL_REFUSE_START_UP_WITHOUT_ROOM(START_UP_ROOM,
                                    "layoutvalidate: there is not enough memory to validate it\n",
                                    1);

constexpr int EXIT_NOT_WRITTEN = 3;

const char USAGE[] = "usage: layoutvalidate [--checks N] [--filter N] [--text-filter FILE] "
                     "[--program-folder DIR] LAYOUT [IMAGE]\n";

std::optional<int> ParseNumber(const char* text)
{
    bool ok = false;
    const int value = QString::fromUtf8(text).toInt(&ok, 0);
    return ok ? std::optional<int>(value) : std::nullopt;
}

void Print(const CValidationMessage* node, int depth)
{
    const std::string indent(std::size_t(depth) * 2, ' ');
    std::string line = indent + node->GetCaption().toStdString();
    // Descriptions may run over several lines; the lines after the first are indented deeper.
    QStringList lines = node->GetDescription().split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        if (i == 0)
            line += ": " + lines[i].toStdString();
        else
            line += "\n" + indent + "    " + lines[i].toStdString();
    }
    std::printf("%s\n", line.c_str());
    for (int i = 0; i < node->GetChildCount(); ++i)
        Print(node->GetChild(i), depth + 1);
}

// The name the memory message gives: the layout file once it is known.
const char* g_Subject = "layoutvalidate";

int NotEnoughMemory()
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s: there is not enough memory to validate it\n", g_Subject);
    return 1;
}

int Run(int argc, char** argv)
{
    // No event loop runs here: without the GLib one, no allocation of that library (which ends
    // the process when it fails) is made.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication application(argc, argv);
    FitImageThreadsToAddressSpace();
    QString programFolder = QCoreApplication::applicationDirPath();
    int checks = CDocLayoutValidator::VALIDATE_EVERYTHING;
    int filter = CDocLayoutValidator::FILTER_EVERYTHING;
    const char* textFilterFile = nullptr;
    std::vector<const char*> files;
    bool usageError = false;
    for (int i = 1; i < argc && !usageError; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if ((argument == "--checks" || argument == "--filter") && hasValue) {
            const std::optional<int> value = ParseNumber(argv[++i]);
            usageError = !value;
            (argument == "--checks" ? checks : filter) = value.value_or(0);
        } else if (argument == "--text-filter" && hasValue) {
            textFilterFile = argv[++i];
        } else if (argument == "--program-folder" && hasValue) {
            programFolder = QString::fromUtf8(argv[++i]);
        } else if (argument.rfind("--", 0) == 0) {
            usageError = true;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (usageError || files.empty() || files.size() > 2) {
        std::fprintf(stderr, "%s", USAGE);
        return 2;
    }

    g_Subject = files[0];

    CPageXmlValidatorProvider provider(programFolder);
    CMsXmlDocLayoutReader reader(&provider);
    std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(files[0]));
    CMessages& messages = reader.GetMessages();
    for (int i = 0; i < messages.GetSize(); ++i)
        std::fprintf(stderr, "%s: %s\n", messages.GetMessage(i)->GetCaption().toUtf8().constData(),
                     messages.GetMessage(i)->GetDescription().toUtf8().constData());
    if (!layout) {
        if (reader.RanOutOfMemory())
            return NotEnoughMemory();
        std::fprintf(stderr, "%s: no layout could be read\n", files[0]);
        return 1;
    }

    std::unique_ptr<COpenCvImage> image;
    COpenCvBiLevelImage* blackAndWhite = nullptr;
    if (files.size() == 2) {
        std::string reason;
        image.reset(LoadPageImage(CUniString(FileNameFromBytes(files[1])), 1, nullptr, &reason));
        blackAndWhite = dynamic_cast<COpenCvBiLevelImage*>(image.get());
        if (!image && IsMemoryRefusal(reason))
            return NotEnoughMemory();
        if (blackAndWhite == nullptr) {
            std::fprintf(stderr, "%s: %s\n", files[1],
                         image ? "not a black-and-white image" : "the image cannot be read");
            return 1;
        }
    }

    std::unique_ptr<CTextFilter> textFilter;
    if (textFilterFile != nullptr) {
        CMsXmlParameterReader parameterReader;
        CParameterMap* rules = parameterReader.ReadParameters(textFilterFile);
        if (rules == nullptr && parameterReader.RanOutOfMemory())
            return NotEnoughMemory();
        if (rules == nullptr) {
            std::fprintf(stderr, "%s: no replacement rules could be read\n", textFilterFile);
            return 1;
        }
        textFilter = std::make_unique<CTextFilter>(rules);
    }

    CDocLayoutValidator validator(layout.get(), blackAndWhite, checks, filter, textFilter.get());
    try {
        validator.Run();
    } catch (const std::exception& exception) {
        if (!IsThreadStartFailure(exception))
            throw;
        // The same work on this thread alone gives the same result.
        RunImageWorkOnCallingThread();
        validator.Run();
    }
    const CValidationMessageTree result(validator.TakeResult());
    Print(result.get(), 0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    CStandardOutput output;
    int result = 0;
    try {
        result =
            WithMemoryFailuresAsBadAlloc([&] { return Run(argc, argv); }, IsImageMemoryFailure);
    } catch (const std::bad_alloc&) {
        return NotEnoughMemory();
    }
    if (output.Finish())
        return result;
    std::fprintf(stderr, "layoutvalidate: the output could not be written: %s\n",
                 output.Reason().c_str());
    return EXIT_NOT_WRITTEN;
}
