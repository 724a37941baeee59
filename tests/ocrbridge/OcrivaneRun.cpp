#include "OcrivaneRun.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>

#include <libxml/xpath.h>

#include <allheaders.h>
#include <arrayaccess.h>

namespace OcrivaneTest {

namespace {

const char* const kSchema = OSTREL_PROGRAM_DIR "/schema/2013-07-15/pagecontent.xsd";
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// Fonts need a GUI application; one lives for the rest of the test program.
void EnsureGuiApplication()
{
    if (QGuiApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "test_ocrbridge";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

} // namespace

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
    EnsureGuiApplication();
    const int fontId = QFontDatabase::addApplicationFont(QString::fromUtf8(kFont));
    if (fontId < 0)
        return false;
    QImage page(TestPage::kWidth, TestPage::kHeight, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        QFont font(QFontDatabase::applicationFontFamilies(fontId).value(0));
        font.setPixelSize(48);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const int baselines[] = {150, 230, 700, 780};
        for (std::size_t i = 0; i < TestPage::Lines().size(); ++i)
            painter.drawText(120, baselines[i], TestPage::Lines()[i].join(u' '));
    }
    // Written through the engine's image library, which reads every format the bridge gets.
    Pix* pix = pixCreate(page.width(), page.height(), grey ? 8 : 1);
    if (pix == nullptr)
        return false;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* source = page.constScanLine(y);
        l_uint32* row = pixGetData(pix) + std::ptrdiff_t(y) * pixGetWpl(pix);
        for (int x = 0; x < page.width(); ++x) {
            if (grey)
                SET_DATA_BYTE(row, x, source[x]);
            else if (source[x] < 128)
                SET_DATA_BIT(row, x);
        }
    }
    const bool tiff = path.endsWith(QStringLiteral(".tif"));
    const l_int32 format = !tiff ? IFF_PNG : grey ? IFF_TIFF_LZW : IFF_TIFF_G4;
    const bool written = pixWrite(path.toUtf8().constData(), pix, format) == 0;
    pixDestroy(&pix);
    return written;
}

Outcome RunOcrivane(const QStringList& arguments, const QString& tempFolder)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The engine's worker threads only slow it down while the tests run side by side.
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    if (!tempFolder.isEmpty())
        environment.insert(QStringLiteral("TMPDIR"), tempFolder);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(OSTREL_PROGRAM_DIR "/ocrivane"), arguments);
    process.closeWriteChannel();
    Outcome outcome;
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit)
        return outcome;
    outcome.exitCode = process.exitCode();
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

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
    return DocPtr(
        xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET));
}

std::vector<xmlNode*> Elements(xmlDoc* doc, const char* localName)
{
    std::vector<xmlNode*> nodes;
    if (doc == nullptr)
        return nodes;
    xmlXPathContext* context = xmlXPathNewContext(doc);
    const std::string query = std::string("//*[local-name()='") + localName + "']";
    xmlXPathObject* result =
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(query.c_str()), context);
    if (result != nullptr && result->nodesetval != nullptr)
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            nodes.push_back(result->nodesetval->nodeTab[i]);
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return nodes;
}

std::vector<xmlNode*> Children(xmlNode* node, const char* localName)
{
    std::vector<xmlNode*> children;
    for (xmlNode* child = node->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE
            && xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>(localName)) == 0)
            children.push_back(child);
    return children;
}

QString Attribute(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    const QString text =
        value != nullptr ? QString::fromUtf8(reinterpret_cast<char*>(value)) : QString();
    xmlFree(value);
    return text;
}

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

Box CoordsBox(xmlNode* node)
{
    Box box;
    for (xmlNode* coords : Children(node, "Coords")) {
        const QStringList points = Attribute(coords, "points").split(u' ', Qt::SkipEmptyParts);
        for (const QString& point : points) {
            const int x = point.section(u',', 0, 0).toInt();
            const int y = point.section(u',', 1, 1).toInt();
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
