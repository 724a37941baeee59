// layoutdump: reads layout files (PAGE XML of any version and the other formats the layout
// reader knows) as the editor opens them, and prints for each the reader's messages and a
// summary of what was read: page, objects per level, region types, reading order, layers and
// relations.
//
//   layoutdump [--all-pages] [--program-folder DIR] FILE...
//
// --all-pages prints every layout of a file instead of the first one only. The schemas are
// taken from the program folder, by default the folder of this program. The exit code is 0 when
// every file gave a layout, 1 otherwise and 2 for a wrong command line. When memory runs out (or
// a thread cannot be started) the run stops with exit code 1 and "FILE: there is not enough
// memory to read it" on the standard error stream, FILE the file being read (or "layoutdump"
// before any), whatever it printed for the files before. When the output cannot be written (a
// full disk, a device such as /dev/full, a closed stream) the run stops at the first file whose
// summary did not reach it, with exit code 3 and "layoutdump: the output could not be written:
// REASON" on the standard error stream; an output file the shell opened for it (> FILE) is cut
// back to where the program began (platform/StandardOutput.h).

#include "foundation/MemoryFailure.h"
#include "foundation/PageXmlValidatorProvider.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
#include "layout/Relation.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "platform/StandardOutput.h"
#include "platform/StartUpRoom.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace Ostrel;

namespace {

// Before the libraries' initialisers (platform/StartUpRoom.h). Measured, their start-up takes
// about 130 KB beyond the address space mapped then; with less, the OpenMP runtime ends the
// process.
constexpr std::uint64_t START_UP_ROOM = std::uint64_t(256) << 10;

OSTREL_REFUSE_START_UP_WITHOUT_ROOM(START_UP_ROOM,
                                    "layoutdump: there is not enough memory to read it\n", 1);

constexpr int EXIT_NOT_WRITTEN = 3;

std::string Text(const QString& text)
{
    return text.toStdString();
}

struct Counts
{
    int regions = 0;
    int nested = 0;
    int lines = 0;
    int words = 0;
    int glyphs = 0;
    std::map<std::string, int> types;
};

void Count(CLayoutRegion* region, bool nested, Counts& counts)
{
    ++counts.regions;
    if (nested)
        ++counts.nested;
    ++counts.types[Text(region->GetTypeName())];
    if (auto* info = dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo())) {
        for (int l = 0; l < info->GetTextLineCount(); ++l) {
            CTextLine* line = info->GetTextLine(l);
            ++counts.lines;
            for (int w = 0; w < line->GetWordCount(); ++w) {
                ++counts.words;
                counts.glyphs += line->GetWord(w)->GetGlyphCount();
            }
        }
    }
    for (int i = 0; i < region->GetRegionCount(); ++i)
        Count(region->GetRegion(i), true, counts);
}

std::string Group(CReadingOrderGroup* group)
{
    std::string text = group->IsSorted() ? "ordered" : "unordered";
    if (!group->GetCaption().isEmpty())
        text += " \"" + Text(group->GetCaption()) + "\"";
    text += " [";
    for (int i = 0; i < group->GetSize(); ++i) {
        CReadingOrderElement* element = group->GetElement(i);
        if (i > 0)
            text += ", ";
        if (element->GetType() == CReadingOrderElement::TYPE_GROUP)
            text += Text(element->GetId()) + " " + Group(static_cast<CReadingOrderGroup*>(element));
        else
            text += Text(element->GetId());
    }
    return text + "]";
}

void PrintMessages(CMessages& messages)
{
    static const char* const TYPES[] = {"", "INFO", "WARNING", "ERROR"};
    std::printf("messages: %d\n", messages.GetSize());
    for (int i = 0; i < messages.GetSize(); ++i) {
        CMessage* message = messages.GetMessage(i);
        const int type = message->m_Type >= 1 && message->m_Type <= 3 ? message->m_Type : 0;
        std::printf("  %d %s %s\n", message->m_Id, TYPES[type],
                    Text(message->GetCaption()).c_str());
        for (const QString& line : message->GetDescription().split(QLatin1Char('\n'))) {
            if (line.isEmpty())
                std::printf("\n");
            else
                std::printf("    %s\n", Text(line).c_str());
        }
    }
}

void PrintLayout(CDocumentLayout* layout, int number)
{
    std::printf("layout %d\n", number);
    std::printf("  page: %d x %d, image %s, id %s\n", layout->GetWidth(), layout->GetHeight(),
                layout->GetImageFileNameCol() ? layout->GetImageFileNameCol() : "(none)",
                Text(layout->GetGTSID()).c_str());
    Counts counts;
    for (int i = 0; i < layout->GetRegionCount(); ++i)
        Count(layout->GetRegion(i), false, counts);
    std::printf("  regions: %d (nested %d)\n", counts.regions, counts.nested);
    std::string types;
    for (const auto& [name, count] : counts.types)
        types += (types.empty() ? "" : ", ") + name + " " + std::to_string(count);
    std::printf("  region types: %s\n", types.c_str());
    std::printf("  text lines: %d\n  words: %d\n  glyphs: %d\n", counts.lines, counts.words,
                counts.glyphs);
    std::printf("  reading order: %s\n", Group(layout->GetReadingOrder()->GetRoot()).c_str());
    std::string layers;
    for (int i = 0; i < layout->GetLayerCount(); ++i) {
        CLayer* layer = layout->GetLayer(i);
        layers += (layers.empty() ? "" : "; ") + Text(layer->GetId())
                  + " z=" + std::to_string(layer->GetZIndex()) + " [";
        for (int r = 0; r < layer->GetRegionRefCount(); ++r)
            layers += (r > 0 ? ", " : "") + Text(layer->GetRegionRef(r));
        layers += "]";
    }
    std::printf("  layers: %s\n", layers.empty() ? "none" : layers.c_str());
    CRelations* relations = layout->GetRelations();
    std::printf("  relations: %d\n", relations ? relations->GetSize() : 0);
}

// The name the memory message gives: the file being read once there is one.
const char* g_Subject = "layoutdump";

int NotEnoughMemory()
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s: there is not enough memory to read it\n", g_Subject);
    return 1;
}

int OutputNotWritten(const CStandardOutput& output)
{
    std::fprintf(stderr, "layoutdump: the output could not be written: %s\n",
                 output.Reason().c_str());
    return EXIT_NOT_WRITTEN;
}

int Run(int argc, char** argv, CStandardOutput& output)
{
    // No event loop runs here: without the GLib one, no allocation of that library (which ends
    // the process when it fails) is made.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication application(argc, argv);
    QString programFolder = QCoreApplication::applicationDirPath();
    bool allPages = false;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--all-pages") {
            allPages = true;
        } else if (argument == "--program-folder" && i + 1 < argc) {
            programFolder = QString::fromUtf8(argv[++i]);
        } else if (argument.rfind("--", 0) == 0) {
            files.clear();
            break;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: layoutdump [--all-pages] [--program-folder DIR] FILE...\n");
        return 2;
    }

    CPageXmlValidatorProvider provider(programFolder);
    CMsXmlDocLayoutReader reader(&provider);
    int result = 0;
    for (const char* file : files) {
        g_Subject = file;
        std::printf("file: %s\n", file);
        std::vector<CDocumentLayout*> layouts;
        if (allPages) {
            layouts = reader.ReadDocLayouts(file);
        } else if (CDocumentLayout* layout = reader.ReadDocLayout(file)) {
            layouts.push_back(layout);
        }
        if (reader.RanOutOfMemory())
            return NotEnoughMemory();
        PrintMessages(reader.GetMessages());
        std::printf("layouts: %d\n", static_cast<int>(layouts.size()));
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            PrintLayout(layouts[i], static_cast<int>(i) + 1);
            delete layouts[i];
        }
        if (layouts.empty())
            result = 1;
        // The files after one whose summary was lost would be read for nothing.
        if (!output.Check())
            return EXIT_NOT_WRITTEN;
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    CStandardOutput output;
    int result = 0;
    try {
        result = WithMemoryFailuresAsBadAlloc([&] { return Run(argc, argv, output); });
    } catch (const std::bad_alloc&) {
        return NotEnoughMemory();
    }
    if (!output.Finish() || result == EXIT_NOT_WRITTEN)
        return OutputNotWritten(output);
    return result;
}
