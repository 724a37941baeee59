// File names as users' files have them, through opening, saving and opening again: a save writes
// the file that was opened, nothing beside it, and the image reference as it was read.

#include "DocumentFixture.h"

#include "app/RecentDocumentEntry.h"
#include "app/RecentDocuments.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "platform/FileNameBytes.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Ostrel;

class FileNames : public DocumentFixture
{
protected:
    // The first button while no partner image was found.
    static constexpr int CONTINUE_WITHOUT_PARTNER = 0;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartApp()); }

    // The page's image reference as the file holds it, entities decoded.
    static QString ImageReferenceIn(const QString& page)
    {
        QFile file(page);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<unreadable>");
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("imageFilename=\"([^\"]*)\""))
                .match(QString::fromUtf8(file.readAll()));
        if (!match.hasMatch())
            return QStringLiteral("<none>");
        return match.captured(1)
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
    }

    // Opens the page, marks it changed and saves it; false when it did not load or save.
    bool OpenAndSave(const QString& page)
    {
        m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
        if (!m_App->OpenLayoutDocument(CUniString(page)) || !WaitReady(ActiveView()))
            return false;
        CQuilloraDoc* document = ActiveView()->GetDocument();
        document->SetModifiedFlag(true);
        return document->Save() == SaveResult::Saved;
    }
    void CloseAll()
    {
        for (QMdiSubWindow* window : m_Frame->GetMdiArea()->subWindowList())
            delete window;
    }
};

TEST_F(FileNames, AnyNameIsSavedInPlaceWithItsImageReferenceAndOpensAgain)
{
    const QString names[] = {
        QStringLiteral("page 0001 final"),
        QStringLiteral("Ünïcödé café"),
        QStringLiteral("漢字ページ"),
        QString::fromUtf8("outside the plane \xF0\x9F\x93\x9C \xF0\x9D\x90\x80"),
        QStringLiteral("#1 50% a&b %41"),
        QStringLiteral("it's \"quoted\" <x>"),
        QStringLiteral("-leading dash"),
        QStringLiteral("back\\slash"),
        QString(251, QLatin1Char('n')), // with ".xml" the longest name a folder holds
    };
    int folderNumber = 0;
    for (const QString& name : names) {
        // Deep folders with blanks and letters beyond ASCII.
        const QString folder = QStringLiteral("f%1/a b/ü/深/%2").arg(folderNumber++).arg(name);
        ASSERT_TRUE(QDir(m_Pages.path()).mkpath(folder));
        const QString image = name + QStringLiteral(".tif");
        WriteBiLevelImage(folder + QLatin1Char('/') + image, 40, 30);
        const QString page = WritePage(folder + QLatin1Char('/') + name + QStringLiteral(".xml"),
                                       image.toHtmlEscaped(), 40, 30, QString());
        ASSERT_TRUE(OpenAndSave(page)) << name.toStdString();
        EXPECT_EQ(QDir(Path(folder)).entryList(QDir::Files | QDir::Hidden).size(), 2)
            << name.toStdString();
        EXPECT_EQ(ImageReferenceIn(page).toStdString(), image.toStdString());
        CloseAll();
        // Opened again, the reference finds the image: only the partner question is asked.
        const size_t asked = m_Prompts.Asked().size();
        m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
        ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(page))) << name.toStdString();
        ASSERT_TRUE(WaitReady(ActiveView())) << name.toStdString();
        EXPECT_EQ(m_Prompts.Asked().size(), asked + 1) << name.toStdString();
        CloseAll();
    }
}

// Image references as other tools write them: from another folder, and as a full path.
TEST_F(FileNames, AReferenceToAnotherFolderOrAFullPathFindsTheImageAndIsWrittenBack)
{
    ASSERT_TRUE(QDir(m_Pages.path()).mkpath(QStringLiteral("images")));
    ASSERT_TRUE(QDir(m_Pages.path()).mkpath(QStringLiteral("pages")));
    WriteBiLevelImage(QStringLiteral("images/scan 1.tif"), 40, 30);
    const QString references[] = {
        QStringLiteral("../images/scan 1.tif"),
        Path(QStringLiteral("images/scan 1.tif")),
    };
    for (const QString& reference : references) {
        const QString page =
            WritePage(QStringLiteral("pages/p.xml"), reference.toHtmlEscaped(), 40, 30, QString());
        const size_t asked = m_Prompts.Asked().size();
        ASSERT_TRUE(OpenAndSave(page)) << reference.toStdString();
        // No "File not found" before the partner question.
        EXPECT_EQ(m_Prompts.Asked().size(), asked + 1) << reference.toStdString();
        EXPECT_EQ(ImageReferenceIn(page).toStdString(), reference.toStdString());
        EXPECT_EQ(QDir(Path(QStringLiteral("pages"))).entryList(QDir::Files),
                  QStringList{QStringLiteral("p.xml")});
        CloseAll();
    }
}

// References as a page made on another system holds them: backslashes between folders, letters
// in other case than the files have here, accented letters composed otherwise than in the names
// of the files (one character, or a letter and its accent). The page opens with its image,
// unasked, and a save writes the reference as it was read.
TEST_F(FileNames, AReferenceWithBackslashesOrInOtherCaseFindsTheImageAndIsWrittenBack)
{
    ASSERT_TRUE(QDir(m_Pages.path()).mkpath(QStringLiteral("Images")));
    WriteBiLevelImage(QStringLiteral("Scan 1.TIF"), 40, 30);
    WriteBiLevelImage(QStringLiteral("Images/scan 2.tif"), 40, 30);
    WriteBiLevelImage(QString::fromUtf8("Cafe\xCC\x81 3.tif"), 40, 30);
    ASSERT_TRUE(QDir(m_Pages.path())
                    .mkpath(QString::fromUtf8("Se\xCC\x81"
                                              "ance")));
    WriteBiLevelImage(QString::fromUtf8("Se\xCC\x81"
                                        "ance/4.tif"),
                      40, 30);
    WriteBiLevelImage(QString::fromUtf8("R\xC3\xA9sum\xC3\xA9 5.tif"), 40, 30);
    const QString references[] = {
        QStringLiteral("scan 1.tif"),
        QStringLiteral("Images\\scan 2.tif"),
        QStringLiteral("IMAGES\\Scan 2.tif"),
        QStringLiteral("images/scan 2.TIF"),
        QString::fromUtf8("Caf\xC3\xA9 3.tif"),
        QString::fromUtf8("S\xC3\xA9"
                          "ance\\4.tif"),
        QString::fromUtf8("re\xCC\x81sume\xCC\x81 5.tif"),
    };
    for (const QString& reference : references) {
        const QString page =
            WritePage(QStringLiteral("p.xml"), reference.toHtmlEscaped(), 40, 30, QString());
        const size_t asked = m_Prompts.Asked().size();
        ASSERT_TRUE(OpenAndSave(page)) << reference.toStdString();
        // No "File not found" before the partner question.
        EXPECT_EQ(m_Prompts.Asked().size(), asked + 1) << reference.toStdString();
        EXPECT_EQ(ImageReferenceIn(page).toStdString(), reference.toStdString());
        CloseAll();
    }
}

// A file named on the command line relative to the folder the program started in: what the
// document and its recent-documents entry keep must name it from anywhere.
TEST_F(FileNames, ARelativeCommandLineFileIsRememberedByItsFullPath)
{
    WriteBiLevelImage(QStringLiteral("scan 7.tif"), 40, 30);
    WritePage(QStringLiteral("page 7.xml"), QStringLiteral("scan 7.tif"), 40, 30, QString());
    struct StartedIn
    {
        const QString folder = QDir::currentPath();
        ~StartedIn() { QDir::setCurrent(folder); }
    } started;
    ASSERT_TRUE(QDir::setCurrent(m_Pages.path()));
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    m_App->OpenCommandLineFile(CUniString(QStringLiteral("page 7.xml")));
    ASSERT_TRUE(WaitReady(ActiveView()));
    CQuilloraDoc* document = ActiveView()->GetDocument();
    document->SetModifiedFlag(true);
    ASSERT_EQ(document->Save(), SaveResult::Saved);
    CRecentDocumentEntry* entry = m_Frame->GetRecentDocuments()->GetEntry(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(QString(entry->GetFilePath()).toStdString(),
              Path(QStringLiteral("page 7.xml")).toStdString());
    EXPECT_EQ(QString(entry->GetBilevelImage()).toStdString(),
              Path(QStringLiteral("scan 7.tif")).toStdString());
    EXPECT_EQ(QDir(m_Pages.path()).entryList(QDir::Files),
              QStringList({QStringLiteral("page 7.xml"), QStringLiteral("scan 7.tif")}));
}

// A page in a folder and under a name written in Latin-1, as older systems wrote them: the bytes
// are no UTF-8. Named on the command line, it opens with the image beside it, and a save goes
// back to that very file, with nothing left beside it.
TEST_F(FileNames, ANameThatIsNoUtf8OpensFromTheCommandLineAndIsSavedInPlace)
{
    const QByteArray folder = QFile::encodeName(m_Pages.path()) + "/caf\xe9";
    const QByteArray page = folder + "/p\xe2ge \xbd.xml";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    WriteBiLevelImage(QStringLiteral("scan.tif"), 40, 30);
    WritePage(QStringLiteral("page.xml"), QStringLiteral("scan.tif"), 40, 30,
              QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion>").arg(Box(2, 2, 30, 20)));
    ASSERT_EQ(::rename(QFile::encodeName(Path(QStringLiteral("scan.tif"))).constData(),
                       (folder + "/scan.tif").constData()),
              0);
    ASSERT_EQ(::rename(QFile::encodeName(Path(QStringLiteral("page.xml"))).constData(),
                       page.constData()),
              0);
    struct stat before
    {
    };
    ASSERT_EQ(::stat(page.constData(), &before), 0);

    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    m_App->OpenCommandLineFile(CUniString(FileNameFromBytes(page)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    CQuilloraDoc* document = ActiveView()->GetDocument();
    ASSERT_EQ(document->GetDocumentLayout()->GetRegionCount(), 1);
    ASSERT_NE(document->GetBiLevelImage(), nullptr);
    EXPECT_EQ(FileNameToBytes(document->GetPathToLoad()), page);

    document->GetDocumentLayout()->GetRegion(0)->SetId(CUniString(QStringLiteral("renamed")), true);
    document->SetModifiedFlag(true);
    ASSERT_EQ(document->Save(), SaveResult::Saved);
    QFile saved;
    const int descriptor = ::open(page.constData(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    ASSERT_TRUE(saved.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_TRUE(saved.readAll().contains("id=\"renamed\""));
    // Only the page and its image: no file under a name with U+FFFD or '?' beside them.
    const auto entries = [](const QByteArray& where) {
        std::vector<QByteArray> names;
        if (DIR* listing = ::opendir(where.constData())) {
            while (const dirent* entry = ::readdir(listing))
                if (entry->d_name[0] != '.')
                    names.emplace_back(entry->d_name);
            ::closedir(listing);
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(entries(QFile::encodeName(m_Pages.path())), std::vector<QByteArray>{"caf\xe9"});
    const std::vector<QByteArray> inFolder = entries(folder);
    EXPECT_EQ(inFolder, (std::vector<QByteArray>{"p\xe2ge \xbd.xml", "scan.tif"}));
    // The test folder's own removal finds no name it cannot spell.
    CloseAll();
    for (const QByteArray& name : inFolder)
        ::unlink((folder + '/' + name).constData());
    ::rmdir(folder.constData());
}

// Every file the layout reader reads opens by its name: hOCR files end in .hocr or as HTML. The
// Open dialog offers them beside the layout files named .xml, which stay its first filter.
TEST_F(FileNames, HocrFilesOpenByNameAndTheOpenDialogOffersThem)
{
    WriteColourImage(QStringLiteral("scan.png"), 60, 40);
    const QByteArray hocr =
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title></title></head><body>"
        "<div class='ocr_page' title='image \"scan.png\"; bbox 0 0 60 40'>"
        "<div class='ocr_carea' title='bbox 2 2 50 30'><p class='ocr_par' title='bbox 2 2 50 30'>"
        "<span class='ocr_line' title='bbox 2 2 50 30'><span class='ocrx_word' "
        "title='bbox 2 2 50 30'>word</span></span></p></div></div></body></html>\n";
    for (const char* name : {"page.hocr", "page.html", "page.HTM", "page.xhtml"}) {
        SCOPED_TRACE(name);
        const QString path = ProgramFolder::WriteAt(Path(QLatin1String(name)), hocr);
        const std::size_t before = m_Prompts.Asked().size();
        m_Prompts.ExpectMessage(); // the notice that the format is only read
        m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
        m_App->OpenCommandLineFile(CUniString(path));
        ASSERT_TRUE(WaitReady(ActiveView()));
        EXPECT_EQ(ActiveView()->GetDocument()->GetDocumentLayout()->GetRegionCount(), 1);
        const auto asked = m_Prompts.Asked();
        ASSERT_GT(asked.size(), before);
        EXPECT_NE(asked[before].caption, QStringLiteral("File Type not Supported"));
        CloseAll();
    }

    m_Prompts.ExpectOpenFiles({});
    m_App->OnFileOpen();
    const auto asked = m_Prompts.Asked();
    ASSERT_FALSE(asked.empty());
    const QStringList filters = asked.back().text.split(QStringLiteral(";;"));
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0], QStringLiteral("Document Layout Files (*.xml)"));
    EXPECT_TRUE(filters[1].contains(QStringLiteral("*.hocr")) && filters[1].contains(QStringLiteral("*.html")));
}

// A page linked into a working folder from where it lies with its image, or reached through a
// linked folder: it opens with that image, named from the folder the page really lies in, and a
// save updates the file linked to, whose reference and permissions stay as they were, while the
// link stays a link and nothing is left beside the page.
TEST_F(FileNames, APageOpenedThroughALinkFindsItsImageAndTheSaveGoesWhereTheLinkLeads)
{
    ASSERT_TRUE(QDir(m_Pages.path()).mkpath(QStringLiteral("store/pages")));
    ASSERT_TRUE(QDir(m_Pages.path()).mkpath(QStringLiteral("store/images")));
    ASSERT_TRUE(QDir(m_Pages.path()).mkpath(QStringLiteral("work")));
    WriteBiLevelImage(QStringLiteral("store/images/scan.tif"), 40, 30);
    const QString page = WritePage(QStringLiteral("store/pages/page.xml"),
                                   QStringLiteral("../images/scan.tif"), 40, 30, QString());
    ASSERT_TRUE(
        QFile::setPermissions(page, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const struct
    {
        QString link;
        QString target;
        QString opened;
    } links[] = {
        {QStringLiteral("work/relative.xml"), QStringLiteral("../store/pages/page.xml"),
         QStringLiteral("work/relative.xml")},
        {QStringLiteral("work/absolute.xml"), page, QStringLiteral("work/absolute.xml")},
        {QStringLiteral("work/pages"), QStringLiteral("../store/pages"),
         QStringLiteral("work/pages/page.xml")},
    };
    for (const auto& link : links) {
        ASSERT_EQ(::symlink(QFile::encodeName(link.target).constData(),
                            QFile::encodeName(Path(link.link)).constData()),
                  0);
        const size_t asked = m_Prompts.Asked().size();
        m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
        ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(Path(link.opened))));
        ASSERT_TRUE(WaitReady(ActiveView()));
        // No "File not found" before the partner question.
        EXPECT_EQ(m_Prompts.Asked().size(), asked + 1) << link.link.toStdString();
        CQuilloraDoc* document = ActiveView()->GetDocument();
        document->GetDocumentLayout()->SetCreator(CUniString(link.link));
        document->SetModifiedFlag(true);
        ASSERT_EQ(document->Save(), SaveResult::Saved);
        EXPECT_TRUE(QFileInfo(Path(link.link)).isSymLink());
        EXPECT_TRUE(TestSupport::ReadFile(page).contains(link.link.toUtf8()));
        EXPECT_EQ(ImageReferenceIn(page).toStdString(), "../images/scan.tif");
        struct stat status
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(page).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0640u);
        EXPECT_EQ(QDir(Path(QStringLiteral("store/pages"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QStringLiteral("page.xml")}));
        CloseAll();
    }
}

// The page's folder renamed while the page is open: the save to where it was fails and leaves the
// moved file as it was; saved again into the folder under its new name, the page keeps the image
// reference it was read with rather than a full path to where the image no longer is. Deleted
// while open, the file is written anew by the next save.
TEST_F(FileNames, APageMovedOrDeletedWhileOpenIsSavedWithItsReferenceAsRead)
{
    ASSERT_TRUE(QDir(m_Pages.path()).mkpath(QStringLiteral("before")));
    WriteBiLevelImage(QStringLiteral("before/scan.tif"), 40, 30);
    WritePage(QStringLiteral("before/page.xml"), QStringLiteral("scan.tif"), 40, 30, QString());
    m_Prompts.ExpectChoice(CONTINUE_WITHOUT_PARTNER);
    ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(Path(QStringLiteral("before/page.xml")))));
    ASSERT_TRUE(WaitReady(ActiveView()));
    CQuilloraDoc* document = ActiveView()->GetDocument();

    ASSERT_TRUE(QDir(m_Pages.path()).rename(QStringLiteral("before"), QStringLiteral("after")));
    const QString moved = Path(QStringLiteral("after/page.xml"));
    const QByteArray file = TestSupport::ReadFile(moved);
    document->GetDocumentLayout()->SetCreator(CUniString("edited"));
    document->SetModifiedFlag(true);
    m_Prompts.ExpectMessage(); // the failure with its reason
    EXPECT_EQ(document->Save(), SaveResult::Failed);
    EXPECT_EQ(TestSupport::ReadFile(moved), file);
    EXPECT_TRUE(document->IsModified());

    m_Prompts.ExpectSaveFile(moved);
    ASSERT_EQ(document->SaveAs(), SaveResult::Saved);
    EXPECT_TRUE(TestSupport::ReadFile(moved).contains("edited"));
    EXPECT_EQ(ImageReferenceIn(moved).toStdString(), "scan.tif");

    ASSERT_TRUE(QFile::remove(moved));
    document->SetModifiedFlag(true);
    ASSERT_EQ(document->Save(), SaveResult::Saved);
    EXPECT_EQ(ImageReferenceIn(moved).toStdString(), "scan.tif");
    EXPECT_EQ(QDir(Path(QStringLiteral("after"))).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("page.xml"), QStringLiteral("scan.tif")}));
}
