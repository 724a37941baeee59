// An editor that is killed on purpose: it opens the page named on its command line with the
// program folder given, adds a region "recovered", hands the document to the backup engine,
// prints "backed-up" once the backup file exists, and then runs until it is killed.
// With "save-loop" it instead saves the page and hands it to the backup engine over and over,
// its creator "state <n>" at the n-th save, and prints "saving" once its first backup exists,
// so that a kill lands anywhere in a save or a backup. With "die-in-save" or "die-in-backup" it
// sets its creator to "dying", limits the size of the files it writes to BYTES, and saves the
// page or backs it up: the system ends it inside that write.
//
// Usage: backup_crash_editor PROGRAM_FOLDER PAGE [save-loop | die-in-save BYTES |
//                                                 die-in-backup BYTES]

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/QuilloraApp.h"
#include "document/BackupEngine.h"
#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "platform/gui/PromptService.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <csignal>
#include <cstdio>

#include <sys/resource.h>

namespace {

// Takes every default: Continue without a partner image, Cancel otherwise.
class DefaultPrompts : public Ostrel::CPromptService
{
protected:
    Ostrel::PromptAnswer DoShowMessage(const Ostrel::CPromptMessage&) override
    {
        return Ostrel::PromptAnswer::Cancel;
    }
    QString DoAskText(const QString&, const QString&, const QString& text) override { return text; }
    int DoAskDeleteChoice(const QString&, const QString&, const QString&, const QString&) override
    {
        return 0;
    }
    void DoShowLongMessage(const QString&, const QString&) override {}
    void DoShowAutoSaveFiles(const QString&) override {}
    int DoAskChoice(const QString&, const QString&, const QStringList&) override { return 0; }
    int DoAskImageChoice(const Ostrel::CImageQuestion& question) override
    {
        for (int i = 0; i < question.choices.size(); ++i)
            if (question.choices[i].startsWith(QStringLiteral("Continue without")))
                return i;
        return -1;
    }
    QStringList DoAskOpenFiles(const QString&, const QString&, bool) override { return {}; }
    QString DoAskSaveFile(const QString&, const QString&, const QString&) override { return {}; }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 3)
        return 2;
    DefaultPrompts prompts;
    Ostrel::CMainFrame frame(prompts, Ostrel::CUniString(QString::fromLocal8Bit(argv[1])));
    if (!frame.Create())
        return 1;
    Ostrel::CQuilloraApp app(frame);
    app.OpenLayoutDocument(Ostrel::CUniString(QString::fromLocal8Bit(argv[2])));
    if (!QTest::qWaitFor(
            [&frame] { return frame.GetActiveView() && frame.GetActiveView()->IsReady(); }, 20000))
        return 3;
    Ostrel::CQuilloraDoc* document = frame.GetActiveDocument();
    Ostrel::CDocumentLayout* layout = document->GetDocumentLayout();
    const QByteArray mode = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    if ((mode == "die-in-save" || mode == "die-in-backup") && argc > 4) {
        layout->SetCreator(Ostrel::CUniString("dying"));
        document->SetModifiedFlag(true);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(QByteArray(argv[4]).toLongLong());
        std::signal(SIGXFSZ, SIG_DFL);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 7;
        if (mode == "die-in-save") {
            document->Save();
        } else {
            Ostrel::CBackupEngine* engine = frame.GetBackupEngine();
            engine->RegisterDocument(document);
            if (!QTest::qWaitFor([engine] { return engine->GetQueueSize() == 0; }, 20000))
                return 8;
            QTest::qWait(2000);
        }
        return 6;
    }
    if (mode == "save-loop") {
        Ostrel::CBackupEngine* engine = frame.GetBackupEngine();
        for (int n = 0;; ++n) {
            layout->SetCreator(Ostrel::CUniString(QStringLiteral("state %1").arg(n)));
            document->SetModifiedFlag(true);
            if (document->Save() != Ostrel::SaveResult::Saved)
                return 5;
            engine->RegisterDocument(document);
            if (n == 0) {
                const QString backup =
                    frame.GetBackupFolder() + engine->GetBackupFileName(document);
                if (!QTest::qWaitFor([&backup] { return QFileInfo::exists(backup); }, 20000))
                    return 4;
                std::printf("saving\n");
                std::fflush(stdout);
            }
            QCoreApplication::processEvents();
        }
    }
    layout->AddRegion(true);
    Ostrel::CLayoutRegion* region = layout->GetRegion(layout->GetRegionCount() - 1);
    region->SetId(Ostrel::CUniString("recovered"), true);
    auto* outline = new Ostrel::CRegionPointList();
    outline->AddPoint(5, 5);
    outline->AddPoint(25, 5);
    outline->AddPoint(25, 20);
    outline->AddPoint(5, 20);
    region->SetCoords(outline);
    document->SetModifiedFlag(true);
    frame.GetBackupEngine()->RegisterDocument(document);
    const QString backup =
        frame.GetBackupFolder() + frame.GetBackupEngine()->GetBackupFileName(document);
    if (!QTest::qWaitFor([&backup] { return QFileInfo::exists(backup); }, 20000))
        return 4;
    std::printf("backed-up\n");
    std::fflush(stdout);
    return QApplication::exec();
}
