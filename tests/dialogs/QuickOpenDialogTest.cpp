// Quick open: splitting names, the proposals of each lookup method, and the dialog: its folder
// scan, an unsaved document, opening before closing and the two remembered settings.

#include "dialogs/document/QuickOpenDialog.h"
#include "document/QuilloraDoc.h"
#include "platform/FileReplacement.h"
#include "support/Screens.h"
#include "support/StandInHost.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

namespace {

using Ostrel::CQuickOpenDialog;
using Ostrel::CUniString;

// The extension .xml or .XML is dropped before the split, while another spelling stays in the
// rest: scan7.Xml gives scan, 7 and .Xml. Only the first digits count, so a1b2 gives a, 1 and b2.
// Zeros in front are kept as text, and a name without digits leaves even the prefix empty.
TEST(QuickOpenNames, SplitAtTheFirstRunOfDigits)
{
    const struct
    {
        const char* name;
        const char* prefix;
        const char* digits;
        const char* rest;
    } cases[] = {
        {"img0012_a.xml", "img", "0012", "_a"},
        {"12.xml", "", "12", ""},
        {"page10.XML", "page", "10", ""},
        {"a1b2.xml", "a", "1", "b2"},
        {"cover.xml", "", "", ""},
        {"scan7.Xml", "scan", "7", ".Xml"},
    };
    for (const auto& c : cases) {
        const CQuickOpenDialog::CNameParts parts =
            CQuickOpenDialog::SplitFileName(QString::fromUtf8(c.name));
        EXPECT_EQ(parts.prefix, QString::fromUtf8(c.prefix)) << c.name;
        EXPECT_EQ(parts.digits, QString::fromUtf8(c.digits)) << c.name;
        EXPECT_EQ(parts.rest, QString::fromUtf8(c.rest)) << c.name;
    }
}

// The three methods differ on the same files. From page10.xml, method 1 goes by number and finds
// page9 before and page11 after. Method 2 sorts the names as text, page10, page11, page9, so
// nothing comes before and page9 comes after page11. From scan_0010.xml, method 1 takes
// scan_0011_b.xml as the next page, while method 0 passes it over for scan_0020.xml, because its
// rest _b differs from the current name's.
TEST(QuickOpenProposals, EachMethodProposesItsNeighbours)
{
    const QString none;
    const struct
    {
        std::vector<const char*> files;
        const char* current;
        // The same number as the row of the dialog's method list, combo_1023, and the value stored
        // under PARAM_METHOD, so reordering the list would change what a remembered setting means.
        int method;
        const char* previous;
        const char* next;
        const char* afterNext;
    } cases[] = {
        {{"page9.xml", "page10.xml", "page11.xml"}, "page10.xml", 1, "page9.xml", "page11.xml", ""},
        {{"page9.xml", "page10.xml", "page11.xml"}, "page10.xml", 2, "", "page11.xml", "page9.xml"},
        {{"page9.xml", "page10.xml", "page11.xml"}, "page10.xml", 0, "page9.xml", "page11.xml", ""},
        {{"scan_0010.xml", "scan_0020.xml", "scan_0011_b.xml"},
         "scan_0010.xml",
         0,
         "",
         "scan_0020.xml",
         ""},
        {{"scan_0010.xml", "scan_0020.xml", "scan_0011_b.xml"},
         "scan_0010.xml",
         1,
         "",
         "scan_0011_b.xml",
         "scan_0020.xml"},
        // The active number under another spelling is never proposed.
        {{"p0010.xml", "p10.xml", "p9.xml", "p0011.xml"}, "p10.xml", 1, "p9.xml", "p0011.xml", ""},
        // Numbers beyond any integer are compared as digits.
        {{"b99999999999999999999.xml", "b100000000000000000000.xml", "b100000000000000000001.xml"},
         "b100000000000000000000.xml",
         1,
         "b99999999999999999999.xml",
         "b100000000000000000001.xml",
         ""},
        // A name without digits has the number 0.
        {{"cover.xml", "p1.xml", "p2.xml"}, "p1.xml", 1, "cover.xml", "p2.xml", ""},
        // Not in the list: "Alphabetical" proposes the first two.
        {{"b.xml", "a.xml", "c.xml"}, "x.xml", 2, "", "a.xml", "b.xml"},
        {{"a.xml"}, "", 1, "", "", ""},
    };
    for (const auto& c : cases) {
        std::vector<QString> names;
        // The order of the table is kept: the proposals are positions in this vector, not in a
        // sorted copy.
        for (const char* file : c.files)
            names.push_back(QString::fromUtf8(file));
        const auto proposals =
            CQuickOpenDialog::ComputeProposals(names, QString::fromUtf8(c.current), c.method);
        // A negative position means that there is no such neighbour. It must be caught before the
        // vector is indexed.
        const auto name = [&](int k) { return proposals[k] < 0 ? none : names[proposals[k]]; };
        SCOPED_TRACE(std::string(c.current) + " method " + std::to_string(c.method));
        EXPECT_EQ(name(0), QString::fromUtf8(c.previous));
        EXPECT_EQ(name(1), QString::fromUtf8(c.next));
        EXPECT_EQ(name(2), QString::fromUtf8(c.afterNext));
    }
}

// Stands in for the program around the dialog. The calls that change something go into one list,
// so a test can check their order as well as their number; the question whether a page is open
// leaves no entry.
class RecordingOpener : public Ostrel::CQuickOpenHost
{
public:
    std::vector<QString> calls;
    // Whether opening begins to load the page; pages open before.
    bool loads = true;
    // Compared as whole paths, so a test must spell a page here just as the dialog passes it.
    std::vector<QString> openPages;
    bool OpenLayoutDocument(const CUniString& path) override
    {
        // Noted before the answer is given, so an opening that fails leaves an entry too.
        calls.push_back(QStringLiteral("open ") + path);
        return loads;
    }
    bool IsDocumentOpen(const CUniString& path, const Ostrel::CQuilloraDoc*) const override
    {
        return std::find(openPages.begin(), openPages.end(), path) != openPages.end();
    }
    void SetImageFolder(const CUniString& folder) override
    {
        calls.push_back(QStringLiteral("images ") + folder);
    }
    void CloseDocument(Ostrel::CQuilloraDoc*) override { calls.push_back(QStringLiteral("close")); }
};

// The dialogs and documents are locals of the test bodies and hold pointers to these members,
// which outlive them. Each test gets a new fixture, so no setting remembered by one test reaches
// another.
class QuickOpenDialogTest : public ::testing::Test
{
protected:
    template <class T>
    static T* Child(QWidget& dialog, const char* name)
    {
        // The controls are found by object name. A name that no longer matches gives null, which
        // the tests dereference at once, so renaming a control in the dialog means changing it
        // here too.
        return dialog.findChild<T*>(QString::fromUtf8(name));
    }

    TestSupport::TempFolder m_Folder;
    TestSupport::StandInHost m_Host;
    RecordingOpener m_Opener;
};

// A new document has no path, hence no folder to scan and no name to look up neighbours for; the
// three buttons that would open a page must then be disabled.
TEST_F(QuickOpenDialogTest, UnsavedDocumentProposesNothing)
{
    Ostrel::CQuilloraDoc document(&m_Host);
    document.OnNewDocument();
    CQuickOpenDialog dialog(&document, &m_Host, &m_Opener, nullptr);
    EXPECT_EQ(Child<QLabel>(dialog, "static_1019")->text(), QStringLiteral("Document not saved"));
    EXPECT_TRUE(Child<QLineEdit>(dialog, "edit_1028")->text().isEmpty());
    for (const char* button : {"button_1007", "button_1010", "button_1011"})
        EXPECT_FALSE(Child<QPushButton>(dialog, button)->isEnabled()) << button;
    EXPECT_EQ(Child<QLabel>(dialog, "static_1020")->text(), QStringLiteral("No file found"));
}

TEST_F(QuickOpenDialogTest, OpensTheNextThenClosesTheOldAndRemembersItsSettings)
{
    // page12.tif has the number right after page11, so it would show up as the page after the next
    // if the scan took in other extensions.
    for (const char* file : {"page9.xml", "page10.xml", "page11.xml", "page12.tif"})
        m_Folder.Write(file, "x");
    ASSERT_TRUE(QDir().mkpath(m_Folder.QPath("page13.xml")));
    Ostrel::CQuilloraDoc document(&m_Host);
    document.SetPathToLoad(CUniString(m_Folder.QPath("page10.xml")));
    document.SetXmlFileName(CUniString(m_Folder.QPath("page10.xml")));
    {
        // This dialog is gone before the second one is built, so the second can know the choices
        // only through the settings in m_Host.
        CQuickOpenDialog dialog(&document, &m_Host, &m_Opener, nullptr);
        Child<QComboBox>(dialog, "combo_1023")->setCurrentIndex(1);
        TestSupport::SaveGrab(&dialog, QStringLiteral("QuickOpenDialog"));
        EXPECT_EQ(Child<QLabel>(dialog, "static_1018")->text(), QStringLiteral("page9.xml"));
        EXPECT_EQ(Child<QLabel>(dialog, "static_1019")->text(), QStringLiteral("page10.xml"));
        EXPECT_EQ(Child<QLabel>(dialog, "static_1020")->text(), QStringLiteral("page11.xml"));
        // The folder named like a document is no proposal.
        EXPECT_EQ(Child<QLabel>(dialog, "static_1021")->text(), QStringLiteral("No file found"));
        EXPECT_FALSE(Child<QPushButton>(dialog, "button_1011")->isEnabled());
        // Nothing has been stored for this box yet: checked is the default, and the click below
        // therefore also closes the current document.
        EXPECT_TRUE(Child<QCheckBox>(dialog, "check_1022")->isChecked());
        Child<QPushButton>(dialog, "button_1010")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // The entries are indexed below, so a wrong count has to end the test here. The first entry is
    // the image folder being set; opening must come before closing, or a failed opening would
    // leave the user with neither page.
    ASSERT_EQ(m_Opener.calls.size(), 3u);
    EXPECT_EQ(m_Opener.calls[1], QStringLiteral("open ") + m_Folder.QPath("page11.xml"));
    EXPECT_EQ(m_Opener.calls[2], QStringLiteral("close"));
    EXPECT_EQ(m_Host.GetIntGuiParam(CQuickOpenDialog::PARAM_METHOD), 1);

    // Set in the host and not by a click, to show that a new dialog reads the box from the
    // settings.
    m_Host.SetBoolGuiParam(CQuickOpenDialog::PARAM_CLOSE_CURRENT, false);
    m_Opener.calls.clear();
    CQuickOpenDialog again(&document, &m_Host, &m_Opener, nullptr);
    EXPECT_EQ(Child<QComboBox>(again, "combo_1023")->currentIndex(), 1);
    EXPECT_FALSE(Child<QCheckBox>(again, "check_1022")->isChecked());
    Child<QPushButton>(again, "button_1007")->click();
    EXPECT_EQ(m_Opener.calls.back(), QStringLiteral("open ") + m_Folder.QPath("page9.xml"));
    EXPECT_FALSE(m_Host.GetBoolGuiParam(CQuickOpenDialog::PARAM_CLOSE_CURRENT));
}

// The current document is closed only when the chosen page is open afterwards: loading, or open
// before. A page that could not be opened (gone since the scan) leaves the user at the current one.
TEST_F(QuickOpenDialogTest, TheCurrentDocumentIsClosedOnlyWhenTheChosenPageIsOpen)
{
    for (const char* file : {"page1.xml", "page2.xml"})
        m_Folder.Write(file, "x");
    Ostrel::CQuilloraDoc document(&m_Host);
    document.SetPathToLoad(CUniString(m_Folder.QPath("page1.xml")));
    document.SetXmlFileName(CUniString(m_Folder.QPath("page1.xml")));
    const struct
    {
        bool loads;
        bool openBefore;
        // In the second case the opening reports no loading, but the page is among the open ones,
        // so the current document may still be closed. In the third neither holds and it must
        // stay.
        bool closed;
    } cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
    for (const auto& c : cases) {
        m_Opener.calls.clear();
        m_Opener.loads = c.loads;
        m_Opener.openPages.clear();
        if (c.openBefore)
            m_Opener.openPages.push_back(m_Folder.QPath("page2.xml"));
        CQuickOpenDialog dialog(&document, &m_Host, &m_Opener, nullptr);
        // page2 follows page1 by number and by text alike, so this button opens it whichever
        // lookup method is set.
        Child<QPushButton>(dialog, "button_1010")->click();
        // Compared with the expected flag, so a missing close and an unwanted one both fail.
        EXPECT_EQ(m_Opener.calls.back() == QStringLiteral("close"), c.closed)
            << c.loads << c.openBefore;
    }
}

// Entries named like pages that no open could read are no proposals: a link to itself and a link
// to nothing.
TEST_F(QuickOpenDialogTest, EntriesThatCannotBeOpenedAreNoProposals)
{
    // The two links take the names page2 and page3, between these pages. If the scan let either
    // through, it would be proposed ahead of page5 by every method.
    for (const char* file : {"page1.xml", "page5.xml"})
        m_Folder.Write(file, "x");
    // symlink takes bytes in the file system's encoding, not a QString. The names are appended as
    // they are, so the folder must end in its separator.
    const QByteArray folder = QFile::encodeName(m_Folder.QPath(""));
    ASSERT_EQ(::symlink("page2.xml", (folder + "page2.xml").constData()), 0);
    ASSERT_EQ(::symlink("gone.xml", (folder + "page3.xml").constData()), 0);
    Ostrel::CQuilloraDoc document(&m_Host);
    document.SetPathToLoad(CUniString(m_Folder.QPath("page1.xml")));
    document.SetXmlFileName(CUniString(m_Folder.QPath("page1.xml")));
    for (int method = 0; method < 3; ++method) {
        CQuickOpenDialog dialog(&document, &m_Host, &m_Opener, nullptr);
        // The labels are read right after this without running the event loop, so the dialog has
        // to work out its proposals within the change of the list.
        Child<QComboBox>(dialog, "combo_1023")->setCurrentIndex(method);
        EXPECT_EQ(Child<QLabel>(dialog, "static_1020")->text(), QStringLiteral("page5.xml"))
            << "method " << method;
        EXPECT_EQ(Child<QLabel>(dialog, "static_1021")->text(), QStringLiteral("No file found"))
            << "method " << method;
    }
}

// Enter presses the button that has the focus: on Cancel it opened the next page and closed the
// current document, as the default button does.
TEST_F(QuickOpenDialogTest, EnterPressesTheFocusedButton)
{
    for (const char* file : {"page9.xml", "page10.xml", "page11.xml"})
        m_Folder.Write(file, "x");
    Ostrel::CQuilloraDoc document(&m_Host);
    document.SetPathToLoad(CUniString(m_Folder.QPath("page10.xml")));
    document.SetXmlFileName(CUniString(m_Folder.QPath("page10.xml")));
    // The cases for button_1014 and button_1007 tell the focused button from the default one. For
    // button_1010 both lead to page11.
    const struct
    {
        const char* button;
        QDialog::DialogCode result;
        std::vector<QString> calls;
    } cases[] = {
        {"button_1014", QDialog::Rejected, {}},
        {"button_1007",
         QDialog::Accepted,
         {QStringLiteral("open ") + m_Folder.QPath("page9.xml"), QStringLiteral("close")}},
        {"button_1010",
         QDialog::Accepted,
         {QStringLiteral("open ") + m_Folder.QPath("page11.xml"), QStringLiteral("close")}},
    };
    for (const auto& step : cases) {
        m_Opener.calls.clear();
        CQuickOpenDialog dialog(&document, &m_Host, &m_Opener, nullptr);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // A widget gets the keyboard focus only in the active window, so the dialog is shown and
        // made active before setFocus.
        QApplication::setActiveWindow(&dialog);
        auto* button = Child<QPushButton>(dialog, step.button);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        // A new QDialog already has the result Rejected, so for Cancel only the hidden window
        // proves that the key did anything.
        EXPECT_FALSE(dialog.isVisible()) << step.button;
        EXPECT_EQ(dialog.result(), step.result) << step.button;
        // Opening also points the image folder at the page's: only what opens and closes counts.
        std::vector<QString> calls;
        for (const QString& call : m_Opener.calls)
            if (!call.startsWith(QLatin1String("images ")))
                calls.push_back(call);
        EXPECT_EQ(calls, step.calls) << step.button;
    }
}

// A save of page11 that was cut short (the editor was killed before the rename) leaves its whole
// temporary beside the pages; no lookup method offers it as a page.
TEST_F(QuickOpenDialogTest, ATemporaryOfACutShortSaveIsNoProposal)
{
    for (const char* file : {"page9.xml", "page10.xml"})
        m_Folder.Write(file, "x");
    const QString stray = Ostrel::CreateTemporaryBeside(m_Folder.QPath("page11.xml"));
    // Without a temporary there would be no name to look for, and the comparisons below would pass
    // without testing anything.
    ASSERT_FALSE(stray.isEmpty());
    Ostrel::CQuilloraDoc document(&m_Host);
    document.SetPathToLoad(CUniString(m_Folder.QPath("page10.xml")));
    document.SetXmlFileName(CUniString(m_Folder.QPath("page10.xml")));
    for (int method = 0; method < 3; ++method) {
        CQuickOpenDialog dialog(&document, &m_Host, &m_Opener, nullptr);
        Child<QComboBox>(dialog, "combo_1023")->setCurrentIndex(method);
        // static_1019 is left out because it shows the current page, not a proposal. The labels
        // show names without their folder, hence the comparison with fileName.
        for (const char* label : {"static_1018", "static_1020", "static_1021"})
            EXPECT_NE(Child<QLabel>(dialog, label)->text(), QFileInfo(stray).fileName())
                << "method " << method << ", " << label;
    }
}

} // namespace
