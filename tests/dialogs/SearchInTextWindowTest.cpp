// The regions window's text search shown in the real text window: the search counts in the
// object's text as the model holds it, the box shows it in its own form, and every match must
// select exactly the found characters there, whatever comes before them; the caret's line and
// column, typing and the character panel's keys then work on exactly that selection.

#include "dialogs/objects/CharacterPanel.h"
#include "dialogs/objects/KeyboardLayoutStore.h"
#include "dialogs/objects/PictureBox.h"
#include "dialogs/objects/RegionsWindow.h"
#include "dialogs/objects/TextBox.h"
#include "dialogs/objects/TextContentWindow.h"
#include "foundation/ParameterMap.h"
#include "layout/TextRegionInfo.h"
#include "platform/gui/TextEdit.h"
#include "support/RecordingDialogHost.h"
#include "support/Screens.h"
#include "support/TempFolder.h"

#include "ObjectWindowFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>

#include <memory>
#include <string_view>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;

namespace {

// Every line break as the box shows it: one line feed.
QString Shown(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

class SearchInTextWindowTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        CKeyboardLayoutStore::SetFolders(CUniString(OSTREL_PROGRAM_DIR "/"),
                                         CUniString(m_Settings.QPath("settings/")));
        m_Region = AddRegion(Layout(), "t1", 0, 0, 400, 100);
        AddRegion(Layout(), "t2", 0, 200, 400, 300);
        m_Text = std::make_unique<CTextContentWindow>(m_Host, m_Dialogs, nullptr);
        m_Dialogs.textWindow = m_Text.get();
        m_Regions = std::make_unique<CRegionsWindow>(&m_Frame, m_Host, m_Dialogs, nullptr);
        m_Host.regions = m_Regions.get();
        m_Regions->show();
        m_Regions->Init(m_Document);
        m_Regions->SelectTab(1);
        m_Regions->findChild<QRadioButton*>(QStringLiteral("33380"))->setChecked(true);
        m_Text->show();
        QApplication::setActiveWindow(m_Text.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_Text.get()));
        m_Text->Init(m_Document, false);
    }
    void TearDown() override
    {
        m_Host.regions = nullptr;
        m_Regions.reset();
        m_Text.reset();
        CKeyboardLayoutStore::DeleteInstance();
        ObjectWindowFixture::TearDown();
    }

    QString RegionText() const { return TextRegionInfoOf(m_Region)->GetTextUnicode(); }
    // The region gets the text and the search starts afresh at the page's first region.
    void Start(const QString& text, const QString& query)
    {
        TextRegionInfoOf(m_Region)->SetTextUnicode(CUniString(text));
        Select({m_Region});
        m_Text->Init(m_Document, true);
        m_Regions->findChild<QLineEdit*>(QStringLiteral("searchBox"))->setText(query);
    }
    void FindNext()
    {
        QTest::keyClick(m_Regions->findChild<QLineEdit*>(QStringLiteral("searchBox")),
                        Qt::Key_Return);
    }

    TestSupport::TempFolder m_Settings;
    TestSupport::RecordingDialogHost m_Dialogs;
    CLayoutRegion* m_Region = nullptr;
    std::unique_ptr<CTextContentWindow> m_Text;
    std::unique_ptr<CRegionsWindow> m_Regions;
};

} // namespace

TEST_F(SearchInTextWindowTest, EveryMatchSelectsExactlyTheFoundTextAndTypingReplacesJustThat)
{
    const struct
    {
        const char* name;
        QString text;
        QString query;
    } cases[] = {
        {"line feeds", QStringLiteral("Die\nLeitung\neines\nLeitungsnetzes"),
         QStringLiteral("leitung")},
        {"CR LF", QStringLiteral("Die\r\nLeitung\r\neines\r\nLeitungsnetzes"),
         QStringLiteral("leitung")},
        {"line separators", QStringLiteral("Die\u2028Leitung\u2028eines\u2028Leitungsnetzes"),
         QStringLiteral("leitung")},
        {"surrogate pairs", QStringLiteral("𝔇𝔦𝔢 Leitung\r\n🙂 eines\r\n🙂 Eines"),
         QStringLiteral("🙂 e")},
        {"combining marks", QStringLiteral("Stra\u0308sse\r\nLe\u0301itung Leitung\r\nLeitung"),
         QStringLiteral("leitung")},
        {"a combining mark in the query", QStringLiteral("ba\u0301\r\nA\u0301b\r\nza\u0301"),
         QStringLiteral("a\u0301")},
        {"lone CR and empty lines", QStringLiteral("a\rb\r\n\r\nLeitung\n\r\nLeitung"),
         QStringLiteral("leitung")},
    };
    CTextBox* box = m_Text->GetTextBox();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.text, c.query);
        qsizetype hit = -1;
        for (;;) {
            hit = c.text.indexOf(c.query, hit + 1, Qt::CaseInsensitive);
            FindNext();
            const QTextCursor cursor = box->textCursor();
            EXPECT_EQ(cursor.selectedText().toStdString(),
                      c.text.mid(hit, c.query.size()).toStdString());
            // Right there, not at an equal text elsewhere.
            const QString before = Shown(c.text.left(hit));
            EXPECT_EQ(TypedText(*box).left(cursor.selectionStart()).toStdString(),
                      before.toStdString());
            const qsizetype lineStart = before.lastIndexOf(QLatin1Char('\n')) + 1;
            EXPECT_EQ(m_Text->GetStatusText().toStdString(),
                      QStringLiteral("Line %1, Col %2")
                          .arg(before.count(QLatin1Char('\n')) + 1)
                          .arg(before.size() + c.query.size() - lineStart + 1)
                          .toStdString());
            if (c.text.indexOf(c.query, hit + 1, Qt::CaseInsensitive) < 0)
                break;
        }
        if (std::string_view(c.name) == "CR LF")
            TestSupport::SaveGrab(m_Text.get(), QStringLiteral("TextWindowSearchMatch"));
        // The last match, after the most line breaks, is replaced and applied: typed over, or
        // by a key of the character panel.
        QString typed = QStringLiteral("X");
        if ((&c - cases) % 2 == 1) {
            CCharacterPanel* panel = m_Text->GetCharacterPanel();
            CPictureBox* key = panel->GetKeyButton(panel->GetKeyboardLayout()->Get(0)->GetId());
            typed = key->GetCharacter();
            key->click();
        } else {
            QTest::keyClicks(box, typed);
        }
        m_Text->ApplyChanges();
        const QString expected = c.text.left(hit) + typed + c.text.mid(hit + c.query.size());
        EXPECT_EQ(RegionText().toStdString(),
                  Shown(expected).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString());
    }
}
