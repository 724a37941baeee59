#pragma once
// The benchmarks' page of the editor: a rendered page with its PAGE file (lines x words x glyphs
// glyph boxes in one text region), and the editor's main frame and application object that open
// it into a view of 1920x1080 client pixels. The editor runs from a program folder of the
// benchmark's own (the build's schemas, data files and default settings, and a fresh settings
// folder), so that it opens and paints alike wherever the benchmark is started from and no
// user's settings change what is measured.

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/QuilloraApp.h"
#include "document/QuilloraDoc.h"
#include "platform/gui/PromptService.h"
#include "view/DocumentView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace Ostrel;

// Answers every question as cancelled (the pages here raise none), but the deletion's choice
// that a benchmark of deleting sets.
class SilentPrompts : public CPromptService
{
public:
    int deleteChoice = 0;

protected:
    PromptAnswer DoShowMessage(const CPromptMessage&) override { return PromptAnswer::Cancel; }
    QString DoAskText(const QString&, const QString&, const QString& text) override { return text; }
    int DoAskDeleteChoice(const QString&, const QString&, const QString&, const QString&) override
    {
        return deleteChoice;
    }
    void DoShowLongMessage(const QString&, const QString&) override {}
    void DoShowAutoSaveFiles(const QString&) override {}
    int DoAskChoice(const QString&, const QString&, const QStringList&) override { return -1; }
    int DoAskImageChoice(const CImageQuestion&) override { return -1; }
    QStringList DoAskOpenFiles(const QString&, const QString&, bool) override { return {}; }
    QString DoAskSaveFile(const QString&, const QString&, const QString&) override { return {}; }
};

inline std::string Points(int x1, int y1, int x2, int y2)
{
    std::ostringstream text;
    text << "<Coords points=\"" << x1 << ',' << y1 << ' ' << x2 << ',' << y1 << ' ' << x2 << ','
         << y2 << ' ' << x1 << ',' << y2 << "\"/>";
    return text.str();
}

// The page's colour image (page.png), its black-and-white image (pageb.png) and its PAGE file
// (page.xml) with the regions given as PAGE XML.
inline void WritePageFiles(const QString& folder, const cv::Mat& colour, const std::string& regions)
{
    cv::Mat grey;
    cv::Mat bilevel;
    cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, bilevel, 128, 255, cv::THRESH_BINARY);
    cv::imwrite((folder + QStringLiteral("/page.png")).toStdString(), colour);
    cv::imwrite((folder + QStringLiteral("/pageb.png")).toStdString(), bilevel);
    std::ofstream xml((folder + QStringLiteral("/page.xml")).toStdString());
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<PcGts xmlns=\"http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15\" "
           "pcGtsId=\"bench\">"
        << "<Metadata><Creator>bench</Creator><Created>2026-01-01T00:00:00</Created>"
        << "<LastChange>2026-01-01T00:00:00</LastChange></Metadata>"
        << "<Page imageFilename=\"page.png\" imageWidth=\"" << colour.cols << "\" imageHeight=\""
        << colour.rows << "\">" << regions << "</Page></PcGts>\n";
}

// A page of width x height with lines x words x glyphs little glyph boxes, drawn into the
// colour and black-and-white images and described in the PAGE file.
inline void WritePage(const QString& folder, int width, int height, int lines, int words,
                      int glyphs)
{
    cv::Mat colour(height, width, CV_8UC3, cv::Scalar(225, 240, 248));
    std::ostringstream regions;
    const int left = width / 20;
    const int lineHeight = (height - 2 * left) / lines;
    const int wordWidth = (width - 2 * left) / words;
    const int glyphWidth = (wordWidth * 4 / 5) / glyphs;
    regions << "<TextRegion id=\"r\">" << Points(left, left, width - left, height - left);
    int id = 0;
    for (int l = 0; l < lines; ++l) {
        const int top = left + l * lineHeight;
        const int bottom = top + lineHeight * 2 / 3;
        regions << "<TextLine id=\"l" << l << "\">" << Points(left, top, width - left, bottom);
        for (int w = 0; w < words; ++w) {
            const int x = left + w * wordWidth;
            regions << "<Word id=\"w" << l << '_' << w << "\">"
                    << Points(x, top, x + glyphs * glyphWidth, bottom);
            for (int g = 0; g < glyphs; ++g) {
                const int gx = x + g * glyphWidth;
                cv::rectangle(colour, {gx + 1, top + 2}, {gx + glyphWidth - 2, bottom - 2},
                              cv::Scalar(40, 30, 30), cv::FILLED);
                regions << "<Glyph id=\"g" << ++id << "\">"
                        << Points(gx, top, gx + glyphWidth - 1, bottom) << "</Glyph>";
            }
            regions << "</Word>";
        }
        regions << "</TextLine>";
    }
    regions << "</TextRegion>";
    WritePageFiles(folder, colour, regions.str());
}

// A program folder holding the build's shipped files, with the settings in a folder of its own.
class BenchProgramFolder
{
public:
    BenchProgramFolder()
    {
        const QString shipped = QStringLiteral(OSTREL_PROGRAM_DIR "/");
        QDir().mkpath(Settings());
        for (const char* name : {"schema", "data"})
            QFile::link(shipped + QLatin1String(name), Program() + QLatin1String(name));
        QFile::copy(shipped + QStringLiteral("default_settings.xml"),
                    Program() + QStringLiteral("default_settings.xml"));
        QFile ini(Program() + QStringLiteral("quillora.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write(QStringLiteral("[main]\nsettingsFilePath=%1\n").arg(Settings()).toUtf8());
    }

    // With a trailing '/'.
    QString Program() const { return m_Root.path() + QLatin1Char('/'); }
    QString Settings() const { return m_Root.path() + QStringLiteral("/settings/"); }

private:
    QTemporaryDir m_Root;
};

struct Editor
{
    SilentPrompts prompts;
    BenchProgramFolder folder;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<CQuilloraApp> app;
    // The size of a page's window whose view is 1920x1080, once found.
    QSize childSize;

    Editor() : frame(std::make_unique<CMainFrame>(prompts, CUniString(folder.Program())))
    {
        frame->Create();
        app = std::make_unique<CQuilloraApp>(*frame);
    }
    ~Editor()
    {
        Close();
        app.reset();
        frame.reset();
    }

    // Closes every open page.
    void Close()
    {
        for (QMdiSubWindow* window : frame->GetMdiArea()->subWindowList())
            delete window;
    }

    // Opens the page and waits for its first painted frame of 1920x1080; null on failure.
    CDocumentView* Open(const QString& folder, QImage& frameImage)
    {
        app->OpenLayoutDocumentWithImages(CUniString(folder + QStringLiteral("/page.xml")),
                                          CUniString(folder + QStringLiteral("/page.png")),
                                          CUniString(folder + QStringLiteral("/pageb.png")));
        auto* view = dynamic_cast<CDocumentView*>(frame->GetActiveChildFrame()->GetView());
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The page's window is sized until its view has the frame's size (a render lays it
        // out); later pages take the size found.
        const QSize client(1920, 1080);
        QWidget* child = frame->GetActiveChildFrame();
        if (childSize.isValid()) {
            child->resize(childSize);
        } else {
            for (int i = 0; i < 3 && view->viewport()->size() != client; ++i) {
                child->resize(child->size() + client - view->viewport()->size());
                view->viewport()->render(&frameImage);
            }
            childSize = child->size();
        }
        // Woken by every event, so that the wait ends as soon as the view is ready (a poll
        // would add its own interval to the figure).
        const QDeadlineTimer deadline(60000);
        while (!view->IsReady() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!view->IsReady())
            return nullptr;
        view->viewport()->render(&frameImage);
        if (view->viewport()->size() != client)
            return nullptr;
        return view;
    }

    // Opens the page into a 1920x1080 frame, waits for its loading to end and shows the regions;
    // null when it does not open or load in time.
    CDocumentView* OpenShowingRegions(const QString& folder)
    {
        QImage frameImage(1920, 1080, QImage::Format_RGB32);
        CDocumentView* view = Open(folder, frameImage);
        if (!view)
            return nullptr;
        CQuilloraDoc* document = view->GetDocument();
        if (!QTest::qWaitFor([document] { return !document->IsAlgorithmRunning(); }, 60000))
            return nullptr;
        view->SetDisplayMode(CDisplayMode::REGIONS);
        return view;
    }
};

} // namespace
