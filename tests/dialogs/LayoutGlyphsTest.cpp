// Every character of every shipped keyboard layout has a glyph in the fonts that show it: the text
// window's box and its character panel, the keyboard editor's keys, the regions window's palette
// and search field. A face counts only as itself: where none of a font's faces has a character,
// it shows as an empty box.

#include "TextWindowFixture.h"

#include "dialogs/objects/CharacterPanel.h"
#include "dialogs/objects/PictureBox.h"
#include "dialogs/objects/RegionsWindow.h"
#include "dialogs/objects/TextBox.h"
#include "dialogs/objects/VirtualKeyboardEditor.h"
#include "foundation/ParameterMap.h"
#include "platform/gui/FontCache.h"
#include "support/Screens.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace Ostrel;

namespace {

// The characters of a layout's keys, as code points.
std::vector<char32_t> Characters(const CParameterMap& layout)
{
    std::vector<char32_t> characters;
    for (int i = 0; i < layout.GetSize(); ++i)
        for (char32_t c : CKeyboardLayoutStore::GetKeyCharacter(layout.Get(i)).toUcs4())
            characters.push_back(c);
    return characters;
}

// The characters that none of the font's installed faces has, as "U+XXXX" each.
QStringList Unshown(const QFont& font, const std::vector<char32_t>& characters)
{
    std::vector<QRawFont> faces;
    for (const QString& family : font.families()) {
        QFont single(font);
        single.setFamilies({family});
        const QRawFont face = QRawFont::fromFont(single);
        // A face that is not installed comes back as another one.
        if (face.isValid() && face.familyName().compare(family, Qt::CaseInsensitive) == 0)
            faces.push_back(face);
    }
    QStringList unshown;
    for (char32_t c : characters)
        if (std::none_of(faces.begin(), faces.end(),
                         [c](const QRawFont& face) { return face.supportsCharacter(c); }))
            unshown << QStringLiteral("U+%1").arg(static_cast<unsigned>(c), 4, 16, QChar(u'0'));
    return unshown;
}

class LayoutGlyphsTest : public TextWindowFixture
{
protected:
    void SetUp() override
    {
        TextWindowFixture::SetUp();
        // The UI face comes first, as the program adds it at its start.
        ASSERT_TRUE(CFontCache::AddPrivateFontFile(m_UiFace));
    }
    void TearDown() override
    {
        CFontCache::RemovePrivateFontFile(m_UiFace);
        TextWindowFixture::TearDown();
    }

    const CUniString m_UiFace{OSTREL_PROGRAM_DIR "/data/QuilloraSans.ttf"};
};

} // namespace

TEST_F(LayoutGlyphsTest, EveryLayoutCharacterHasAGlyphInEveryFontThatShowsIt)
{
    CKeyboardLayoutStore* store = CKeyboardLayoutStore::GetInstance();
    ASSERT_GE(store->GetLayoutCount(), 4) << "the default layout and the three shipped ones";
    Select(CDisplayMode::REGIONS, {"r1"});
    CTextContentWindow& window = Window();
    window.Init(Document(), false);
    window.show();
    CCharacterPanel* panel = window.GetCharacterPanel();
    CRegionsWindow regions(nullptr, m_Host, m_DialogHost, store);
    for (int index = 0; index < store->GetLayoutCount(); ++index) {
        CParameterMap* layout = store->GetLayout(index);
        SCOPED_TRACE(QString(layout->GetName()).toStdString());
        const std::vector<char32_t> characters = Characters(*layout);
        ASSERT_FALSE(characters.empty());
        panel->SetKeyboardLayout(layout);
        CVirtualKeyboardEditor editor(*store, layout, CKeyboardEditorEnvironment(), nullptr);
        const int key = layout->Get(0)->GetId();
        const struct
        {
            const char* widget;
            const QFont* font;
        } fonts[] = {
            {"text box", &window.GetTextBox()->font()},
            {"panel key", panel->GetKeyButton(key)->GetFont()},
            {"panel insert button",
             &panel->findChild<QPushButton*>(QStringLiteral("insert"))->font()},
            {"keyboard editor key", editor.GetKeyButton(key)->GetFont()},
            {"regions palette", regions.GetCharacterButtons().front()->GetFont()},
            {"regions search field",
             &regions.findChild<QLineEdit*>(QStringLiteral("searchBox"))->font()},
        };
        for (const auto& shown : fonts) {
            ASSERT_NE(shown.font, nullptr) << shown.widget;
            EXPECT_EQ(Unshown(*shown.font, characters).join(u' ').toStdString(), "")
                << shown.widget;
        }
        if (QString(layout->GetName()) == QStringLiteral("Medieval Latin")) {
            QString text;
            for (char32_t c : characters)
                text += QString::fromUcs4(&c, 1);
            window.GetTextBox()->setPlainText(text);
            TestSupport::SaveGrab(&window, QStringLiteral("TextWindowMedievalLatin"));
            editor.show();
            TestSupport::SaveGrab(&editor, QStringLiteral("KeyboardEditorMedievalLatin"));
        }
    }
}
