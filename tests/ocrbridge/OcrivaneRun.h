#pragma once
// Test support for the bridge: a rendered page with known words, running the program with an
// argument list, and reading its PAGE result (checked against the 2013-07-15 schema).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OcrivaneTest {

// The rendered test page: two blocks of two lines each, far apart.
struct TestPage
{
    static constexpr int kWidth = 1400;
    static constexpr int kHeight = 1100;
    // Top left of each line's text box, and the lines' words.
    static const std::vector<QStringList>& Lines();
    // The first block lies above this row, the second below it.
    static constexpr int kBlockGap = 500;
};

// Renders the page into path: TIFF for ".tif", PNG otherwise. grey: 8-bit grey, otherwise one
// bit per pixel.
bool RenderTestPage(const QString& path, bool grey = false);

// A line of text cut by the page's right and bottom edges.
struct EdgePage
{
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 100;
};
bool RenderEdgePage(const QString& path);

// A page of one line of text.
struct LinePage
{
    static constexpr int kWidth = 1800;
    static constexpr int kHeight = 200;
};
bool RenderLinePage(const QString& path, const QString& text);

// Lines of text with a title running down their left side, turned a quarter to the right.
struct VerticalPage
{
    static constexpr int kWidth = 1400;
    static constexpr int kHeight = 1400;
    // The title lies left of this column, the body right of it.
    static constexpr int kTitleRight = 250;
};
bool RenderVerticalPage(const QString& path);

// The rendered table page: a paragraph above a ruled table of words and numbers.
struct TablePage
{
    static constexpr int kWidth = 1700;
    static constexpr int kHeight = 1300;
    // The words of the table's cells, row by row.
    static const std::vector<QStringList>& Rows();
};
bool RenderTablePage(const QString& path);

// A PNG file whose header declares the size, with one row of pixel data: the size check must
// refuse it before any decoder would allocate the declared pixels.
bool WritePngHeader(const QString& path, std::uint32_t width, std::uint32_t height);
// A page of 40000 x 30 pixels: within the image limits, but wider than the engine takes.
bool RenderWidePage(const QString& path);

struct Outcome
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program from the program folder with the arguments; the temporary folder of the
// run is tempFolder when given (the self-tests write below it). The engine runs one thread
// unless engineThreads is more.
Outcome RunOcrivane(const QStringList& arguments, const QString& tempFolder = QString(),
                    int engineThreads = 1);

// A run measured by the kernel: its exit code, wall time, the peak memory of its process and
// what it wrote to the standard error stream.
struct MeasuredOutcome
{
    int exitCode = -1;
    double seconds = 0;
    long peakKilobytes = 0;
    QByteArray err;
};
MeasuredOutcome RunOcrivaneMeasured(const QStringList& arguments);

// What the layout reader says of the result file and what the validator's page boundary rule
// finds in it, one line each; empty when there is nothing.
std::string LayoutFindings(const QString& file);

// xmllint's complaint about the file against the 2013-07-15 schema; empty when it is valid.
std::string SchemaErrors(const QString& file);

struct DocDeleter
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocDeleter>;

DocPtr ParseFile(const QString& file);
// The elements of the document with the local name, in document order.
std::vector<xmlNode*> Elements(xmlDoc* doc, const char* localName);
// The child elements of node with the local name.
std::vector<xmlNode*> Children(xmlNode* node, const char* localName);
QString Attribute(xmlNode* node, const char* name);
// The text of the element's own TextEquiv/Unicode; empty when it has none.
QString TextOf(xmlNode* node);

struct Box
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int points = 0;
};
// The bounding box of the element's own Coords points.
Box CoordsBox(xmlNode* node);

} // namespace OcrivaneTest
