/*
 * Draws small test pages, runs the ocrivane program on page files in a child process and reads its
 * XML results back for the tests to judge. The pages are painted with Qt, or set directly in a
 * bitmap, and saved through the engine's image library; one PNG is put together byte by byte. A
 * run hands back its exit code and error text. The result file can then go to the project's own
 * reader and validator, to xmllint, or to libxml2 as a document that the small lookup functions
 * walk. Failures come back as false, null or a text rather than as exceptions.
 */
#include "OcrivaneRun.h"
#include "support/MeasuredRun.h"

#include "layout/DocumentLayout.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "validation/DocLayoutValidator.h"
#include "validation/ValidationMessage.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>

#include <QTemporaryFile>

#include <libxml/xpath.h>

#include <allheaders.h>
#include <arrayaccess.h>

#include <memory>

namespace OcrivaneTest {

namespace {

const char* const kSchema = OSTREL_PROGRAM_DIR "/schema/2013-07-15/pagecontent.xsd";
// An absolute path: where this font is not installed, FontFamily() is empty and the pages with
// text are not rendered.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// Fonts need a GUI application; one lives for the rest of the test program.
void EnsureGuiApplication()
{
    // An application the test program already made is kept, since Qt allows one instance at a
    // time.
    if (QGuiApplication::instance() != nullptr)
        return;
    // QGuiApplication keeps references to argc and argv for as long as it lives, so they are
    // static rather than locals of this call.
    static int argc = 1;
    static char name[] = "test_ocrbridge";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

// The family of the test font, added to the application once; empty when it cannot be.
QString FontFamily()
{
    EnsureGuiApplication();
    // The lambda runs once, so a font that fails to load stays failed for the rest of the process.
    static const QString family = [] {
        const int fontId = QFontDatabase::addApplicationFont(QString::fromUtf8(kFont));
        return fontId < 0 ? QString() : QFontDatabase::applicationFontFamilies(fontId).value(0);
    }();
    return family;
}

// Writes the grey page through the engine's image library, which reads every format the bridge
// gets: TIFF for ".tif", PNG otherwise; grey keeps 8 bits, otherwise one bit per pixel.
bool WritePage(const QImage& page, const QString& path, bool grey)
{
    // pixCreate clears the pixels. In a 1-bit image 0 is white, so the loop below has to set the
    // black pixels and nothing else.
    Pix* pix = pixCreate(page.width(), page.height(), grey ? 8 : 1);
    if (pix == nullptr)
        return false;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* source = page.constScanLine(y);
        // pixGetWpl counts 32-bit words per row, which matches the pointer's type; a row's padding
        // is included.
        l_uint32* row = pixGetData(pix) + std::ptrdiff_t(y) * pixGetWpl(pix);
        for (int x = 0; x < page.width(); ++x) {
            // The macros place bytes and bits as the library orders them within its 32-bit words,
            // which a plain byte copy would get wrong on a little-endian machine. For one bit, a
            // grey of 127 turns black and 128 stays white.
            if (grey)
                SET_DATA_BYTE(row, x, source[x]);
            else if (source[x] < 128)
                SET_DATA_BIT(row, x);
        }
    }
    const bool tiff = path.endsWith(QStringLiteral(".tif"));
    // Group 4 fax coding holds 1-bit images only, so a grey TIFF takes LZW, which is lossless too.
    const l_int32 format = !tiff ? IFF_PNG : grey ? IFF_TIFF_LZW : IFF_TIFF_G4;
    // pixWrite returns 0 on success. The result is kept in a variable so that the image is freed
    // whether or not the write worked.
    const bool written = pixWrite(path.toUtf8().constData(), pix, format) == 0;
    pixDestroy(&pix);
    return written;
}

// Renders a white page of the size with draw(painter), black text in the test font of the
// size set, and writes it as WritePage does.
template <typename Draw>
bool RenderPage(const QString& path, int width, int height, int fontPixels, bool grey, Draw draw)
{
    // Without the test font nothing is drawn, rather than drawn in whatever font Qt would
    // substitute.
    if (FontFamily().isEmpty())
        return false;
    QImage page(width, height, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    {
        // The inner block ends the painter before WritePage reads the image's pixels.
        QPainter painter(&page);
        QFont font(FontFamily());
        font.setPixelSize(fontPixels);
        painter.setFont(font);
        painter.setPen(Qt::black);
        draw(painter);
    }
    return WritePage(page, path, grey);
}

} // namespace

// The words drawn on the test page, one list per line. The list is built at the first call and
// lives to the end of the program, so the reference stays valid.
const std::vector<QStringList>& TestPage::Lines()
{
    static const std::vector<QStringList> lines = {
        {"The", "quick", "brown", "fox", "jumps"},
        {"over", "the", "lazy", "sleeping", "dog"},
        {"Seven", "wizards", "quietly", "hexed"},
        {"the", "jovial", "brown", "boxer"},
    };
    return lines;
}

bool RenderTestPage(const QString& path, bool grey)
{
    return RenderPage(path, TestPage::kWidth, TestPage::kHeight, 48, grey, [](QPainter& painter) {
        // One baseline for each entry of TestPage::Lines(), so a line added there needs one here.
        // Lines of a pair are 80 pixels apart and the pairs 470 (230 to 700), which leaves two
        // separate blocks of text.
        const int baselines[] = {150, 230, 700, 780};
        for (std::size_t i = 0; i < TestPage::Lines().size(); ++i)
            painter.drawText(120, baselines[i], TestPage::Lines()[i].join(u' '));
    });
}

bool RenderEdgePage(const QString& path)
{
    // The text starts 30 pixels from the left edge, where the test page leaves 120.
    return RenderPage(path, EdgePage::kWidth, EdgePage::kHeight, 48, false, [](QPainter& painter) {
        painter.drawText(30, 90, QStringLiteral("The quick brown fox jumps over the lazy dog"));
    });
}

bool RenderLinePage(const QString& path, const QString& text)
{
    return RenderPage(path, LinePage::kWidth, LinePage::kHeight, 48, false,
                      [&text](QPainter& painter) { painter.drawText(60, 120, text); });
}

bool RenderVerticalPage(const QString& path)
{
    return RenderPage(
        path, VerticalPage::kWidth, VerticalPage::kHeight, 40, false, [](QPainter& painter) {
            // Baselines run from 140 to 560 in steps of 60. The body comes before the spine title
            // because the transformation set below stays on the painter.
            for (int line = 0; line < 8; ++line)
                painter.drawText(
                    300, 140 + line * 60,
                    QStringLiteral("Horizontal text line number %1 of the body").arg(line));
            // Moving the origin before turning puts the title's start at (140, 80), from where it
            // runs down the page. Turned first, the axes would carry the same move to (-80, 140),
            // off the page.
            painter.translate(140, 80);
            painter.rotate(90);
            painter.drawText(0, 0, QStringLiteral("A VERTICAL SPINE TITLE READS DOWN"));
        });
}

const std::vector<QStringList>& TablePage::Rows()
{
    static const std::vector<QStringList> rows = {
        {"Harbour", "Cargo", "Tonnes", "Ships"}, {"Aberdeen", "timber", "1250", "14"},
        {"Bristol", "copper", "3410", "27"},     {"Cardiff", "coal", "9875", "63"},
        {"Dundee", "linen", "2290", "18"},       {"Falmouth", "tin", "1175", "9"},
        {"Glasgow", "iron", "8040", "51"},       {"Hull", "wool", "4460", "33"},
    };
    return rows;
}

bool RenderTablePage(const QString& path)
{
    return RenderPage(
        path, TablePage::kWidth, TablePage::kHeight, 40, false, [](QPainter& painter) {
            painter.drawText(150, 140, QStringLiteral("Shipping returns of the northern harbours"));
            painter.drawText(150, 200, QStringLiteral("for the winter quarter, as printed below."));
            constexpr int left = 150;
            constexpr int top = 300;
            constexpr int rowHeight = 100;
            // Five line positions bound four columns; the last is the table's right border.
            const int columns[] = {left, 550, 950, 1250, 1550};
            const int rows = int(TablePage::Rows().size());
            painter.setPen(QPen(Qt::black, 4));
            // One line more than there are rows closes the table: 8 rows give 9 lines, from y =
            // 300 to y = 1100.
            for (int row = 0; row <= rows; ++row)
                painter.drawLine(left, top + row * rowHeight, columns[4], top + row * rowHeight);
            for (const int x : columns)
                painter.drawLine(x, top, x, top + rows * rowHeight);
            // Each word starts 30 pixels right of its column's line, with its baseline 66 below
            // the row's top: 366 in the first row, 1066 in the last.
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < 4; ++column)
                    painter.drawText(columns[column] + 30, top + row * rowHeight + 66,
                                     TablePage::Rows()[std::size_t(row)][column]);
        });
}

// Runs the program to its end and collects its exit code and both output streams. An empty
// tempFolder leaves TMPDIR as the tests inherited it.
Outcome RunOcrivane(const QStringList& arguments, const QString& tempFolder, int engineThreads)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The engine's worker threads only slow it down while the tests run side by side; where they
    // run, they wait without spinning for the same reason.
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QString::number(engineThreads));
    if (engineThreads > 1)
        environment.insert(QStringLiteral("OMP_WAIT_POLICY"), QStringLiteral("passive"));
    if (!tempFolder.isEmpty())
        environment.insert(QStringLiteral("TMPDIR"), tempFolder);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(OSTREL_PROGRAM_DIR "/ocrivane"), arguments);
    // Closing the program's standard input gives it an end of file, should it read there, instead
    // of a wait.
    process.closeWriteChannel();
    Outcome outcome;
    // A program that does not start, crashes or runs beyond five minutes leaves the outcome as it
    // was constructed, without the output. QProcess kills a program still running when it is
    // destroyed on return.
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit)
        return outcome;
    outcome.exitCode = process.exitCode();
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

namespace {

// PNG stores its numbers with the high byte first: 2500 (0x9c4) becomes 00 00 09 c4.
void AppendBigEndian(QByteArray& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xff));
}

// A PNG chunk: length, type, data and the CRC-32 of type and data.
QByteArray PngChunk(const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type) + data;
    std::uint32_t crc = 0xffffffffu;
    for (const char byte : typed) {
        crc ^= std::uint8_t(byte);
        // The bracket is a mask without a branch: a low bit of 1 gives all ones and applies the
        // polynomial, 0 gives zero and leaves the shift alone.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    QByteArray chunk;
    // The length counts the data alone, without the four bytes of the type, although the checksum
    // covers both.
    AppendBigEndian(chunk, std::uint32_t(data.size()));
    chunk += typed;
    AppendBigEndian(chunk, ~crc);
    return chunk;
}

} // namespace

// Writes a PNG that declares the given size but holds one row of pixels at most, so a huge page
// costs a tiny file. The row stops at 4096 pixels, and the chunks' checksums match their contents.
bool WritePngHeader(const QString& path, std::uint32_t width, std::uint32_t height)
{
    QByteArray header;
    AppendBigEndian(header, width);
    AppendBigEndian(header, height);
    // The length is given because the bytes include zeros, at which a plain C string would end.
    header.append("\x08\x00\x00\x00\x00", 5); // 8-bit grey, no interlace
    // One compressed row of white: filter byte 0 and width bytes of 255 (zlib, stored).
    QByteArray data =
        qCompress(QByteArray(1, '\0') + QByteArray(int(std::min(width, 4096u)), '\xff'));
    data.remove(0, 4); // qCompress puts the length first; the rest is a zlib stream
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header)
                           + PngChunk("IDAT", data) + PngChunk("IEND", QByteArray());
    return file.write(png) == png.size();
}

// Draws 100 black squares of 20 x 20 pixels, 400 apart from x = 100 to x = 39700, on a 1-bit page
// of 40000 x 30. No font is needed.
bool RenderWidePage(const QString& path)
{
    Pix* pix = pixCreate(40000, 30, 1);
    if (pix == nullptr)
        return false;
    for (int x = 100; x + 20 < 40000; x += 400)
        pixRasterop(pix, x, 5, 20, 20, PIX_SET, nullptr, 0, 0);
    const bool written = pixWrite(path.toUtf8().constData(), pix, IFF_PNG) == 0;
    pixDestroy(&pix);
    return written;
}

// Runs the program through RunMeasured for its time and peak memory, with the error text caught in
// a temporary file. It passes on none of the environment settings that RunOcrivane makes.
MeasuredOutcome RunOcrivaneMeasured(const QStringList& arguments)
{
    MeasuredOutcome outcome;
    QTemporaryFile err;
    if (!err.open())
        return outcome;
    std::vector<std::string> command = {OSTREL_PROGRAM_DIR "/ocrivane"};
    for (const QString& argument : arguments)
        command.push_back(argument.toStdString());
    const TestSupport::MeasuredRun run = TestSupport::RunMeasured(command, err.handle());
    outcome.exitCode = run.exitCode;
    outcome.seconds = run.wallSeconds;
    outcome.peakKilobytes = run.peakKilobytes;
    // Reading starts at the beginning, wherever writing through the shared handle left the file's
    // position.
    err.seek(0);
    outcome.err = err.readAll();
    return outcome;
}

// Lists what the project's reader and validator say of a result file, one finding a line; an empty
// string means that neither reported anything.
std::string LayoutFindings(const QString& file)
{
    using Ostrel::CDocLayoutValidator;
    Ostrel::CMsXmlDocLayoutReader reader(nullptr);
    // The layout is declared before the validator, which is given a bare pointer to it, and so is
    // destroyed after it.
    std::unique_ptr<Ostrel::CDocumentLayout> layout(
        reader.ReadDocLayout(file.toUtf8().constData()));
    std::string findings;
    Ostrel::CMessages& messages = reader.GetMessages();
    // The reader's messages are gathered before the layout is tested, so a file that gives no
    // layout still tells why.
    for (int i = 0; i < messages.GetSize(); ++i)
        findings += "reader: " + messages.GetMessage(i)->GetCaption().toStdString() + "\n";
    if (!layout)
        return findings + "no layout\n";
    CDocLayoutValidator validator(layout.get(), nullptr,
                                  CDocLayoutValidator::VALIDATE_REGIONS_WITHIN_DOCUMENT_BOUNDARIES,
                                  CDocLayoutValidator::FILTER_ALL_REGIONS, nullptr);
    validator.Run();
    // Root, groups, rule messages, objects.
    const Ostrel::CValidationMessage* root = validator.GetResult();
    for (int g = 0; root != nullptr && g < root->GetChildCount(); ++g) {
        const Ostrel::CValidationMessage* group = root->GetChild(g);
        for (int r = 0; r < group->GetChildCount(); ++r)
            findings += "validator: " + group->GetChild(r)->GetCaption().toStdString() + " ("
                        + std::to_string(group->GetChild(r)->GetChildCount()) + " objects)\n";
    }
    return findings;
}

// Checks a file against the page schema with xmllint. Empty means valid; otherwise the text says
// what xmllint reported or why it did not finish within a minute.
std::string SchemaErrors(const QString& file)
{
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"),
                  {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                   QString::fromUtf8(kSchema), file});
    if (!xmllint.waitForFinished(60000))
        return "xmllint did not run: " + xmllint.errorString().toStdString();
    if (xmllint.exitStatus() == QProcess::NormalExit && xmllint.exitCode() == 0)
        return std::string();
    return "xmllint: " + QString::fromUtf8(xmllint.readAllStandardError()).toStdString();
}

DocPtr ParseFile(const QString& file)
{
    // Read from memory: the library's loader refuses every file libxml2 would open itself.
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = input.readAll();
    // Null as well when the bytes cannot be parsed as XML; Elements() accepts that and finds
    // nothing.
    return DocPtr(
        xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET));
}

// Finds the elements of a name at any depth. The nodes belong to the document, so the pointers
// hold only while it lives.
std::vector<xmlNode*> Elements(xmlDoc* doc, const char* localName)
{
    std::vector<xmlNode*> nodes;
    if (doc == nullptr)
        return nodes;
    xmlXPathContext* context = xmlXPathNewContext(doc);
    // local-name() ignores the namespace, which spares registering a prefix for the schema's. The
    // name goes between single quotes, so it must contain none.
    const std::string query = std::string("//*[local-name()='") + localName + "']";
    xmlXPathObject* result =
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(query.c_str()), context);
    if (result != nullptr && result->nodesetval != nullptr)
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            nodes.push_back(result->nodesetval->nodeTab[i]);
    // Frees the result and its node list, not the document's nodes that were copied out as
    // pointers.
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return nodes;
}

// Direct children only, by name without regard to namespace; text and comments between them are
// skipped. The node must not be null.
std::vector<xmlNode*> Children(xmlNode* node, const char* localName)
{
    std::vector<xmlNode*> children;
    for (xmlNode* child = node->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE
            && xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>(localName)) == 0)
            children.push_back(child);
    return children;
}

// A missing attribute gives a null string, one present without a value an empty string that is not
// null.
QString Attribute(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    const QString text =
        value != nullptr ? QString::fromUtf8(reinterpret_cast<char*>(value)) : QString();
    // xmlGetProp returns a copy that the caller has to free.
    xmlFree(value);
    return text;
}

// The first Unicode text found in the node's own TextEquiv children. Text of nested elements is
// not looked for, so a region without its own gives a null string even when its lines have some.
QString TextOf(xmlNode* node)
{
    for (xmlNode* equiv : Children(node, "TextEquiv"))
        for (xmlNode* unicode : Children(equiv, "Unicode")) {
            xmlChar* content = xmlNodeGetContent(unicode);
            const QString text = QString::fromUtf8(reinterpret_cast<char*>(content));
            xmlFree(content);
            return text;
        }
    return QString();
}

// The smallest box around the outline points of a node. "10,20 50,20 50,80 10,80" gives left 10,
// top 20, right 50, bottom 80 and 4 points.
Box CoordsBox(xmlNode* node)
{
    Box box;
    for (xmlNode* coords : Children(node, "Coords")) {
        const QStringList points = Attribute(coords, "points").split(u' ', Qt::SkipEmptyParts);
        for (const QString& point : points) {
            const int x = point.section(u',', 0, 0).toInt();
            const int y = point.section(u',', 1, 1).toInt();
            // The first point sets all four sides; compared with starting zeros instead, left and
            // top would stay 0 for a shape away from the corner.
            if (box.points == 0) {
                box = {x, y, x, y, 0};
            } else {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
            ++box.points;
        }
    }
    return box;
}

} // namespace OcrivaneTest
