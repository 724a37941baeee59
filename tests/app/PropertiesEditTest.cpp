// Attributes edited in the properties window of the program as a user edits them: on a page with
// every region type and every text level, the object is clicked in the view, the value typed or
// chosen in the window's row and applied with OK, and the page saved with Ctrl+S. The saved file
// must differ from what was read by exactly that attribute; undo gives back what was read, redo
// the edit, and the saved file opens to the edit.

#include "DocumentFixture.h"
#include "support/CaseNames.h"
#include "support/PageLines.h"
#include "support/Screens.h"

#include "dialogs/objects/RegionPropertiesDialog.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include <string>

using namespace Ostrel;
using TestSupport::LineDifference;

namespace {

// Where an object of the page is clicked, and the key of its level.
struct Target
{
    Qt::Key level;
    int x;
    int y;
};

constexpr Target TEXT_REGION{Qt::Key_F6, 250, 195};
constexpr Target OTHER_TEXT_REGION{Qt::Key_F6, 750, 110};
constexpr Target IMAGE{Qt::Key_F6, 125, 300};
constexpr Target LINE_DRAWING{Qt::Key_F6, 365, 300};
constexpr Target GRAPHIC{Qt::Key_F6, 625, 300};
constexpr Target TABLE{Qt::Key_F6, 865, 300};
constexpr Target CHART{Qt::Key_F6, 125, 480};
constexpr Target SEPARATOR{Qt::Key_F6, 365, 480};
constexpr Target MATHS{Qt::Key_F6, 625, 480};
constexpr Target CHEM{Qt::Key_F6, 865, 480};
constexpr Target MUSIC{Qt::Key_F6, 125, 660};
constexpr Target ADVERT{Qt::Key_F6, 365, 660};
constexpr Target TEXT_LINE{Qt::Key_F7, 250, 150};
constexpr Target WORD{Qt::Key_F8, 330, 60};
constexpr Target GERMAN_WORD{Qt::Key_F8, 150, 60};
constexpr Target GLYPH{Qt::Key_F9, 70, 60};

// The page: a text region with lines, words and a glyph, some attributes set, and one region of
// each other type; objects of every kind carry another tool's "UserDefined" element.
QString PageBody()
{
    const auto box = TestSupport::PageFiles::Box;
    QString body =
        QStringLiteral("<TextRegion id=\"t1\" leading=\"5\" indented=\"true\" custom=\"kept\">%1"
                       "<UserDefined><UserAttribute name=\"of\" value=\"t1\"/></UserDefined>"
                       "<TextLine id=\"tl1\">%2"
                       "<Word id=\"tw1\" language=\"German\">%3"
                       "<Glyph id=\"tg1\">%4<TextEquiv><Unicode>E</Unicode></TextEquiv>"
                       "<UserDefined><UserAttribute name=\"of\" value=\"tg1\"/></UserDefined>"
                       "</Glyph><TextEquiv><Unicode>Ein</Unicode></TextEquiv>"
                       "<UserDefined><UserAttribute name=\"of\" value=\"tw1\"/></UserDefined>"
                       "</Word>"
                       "<Word id=\"tw2\">%5<TextEquiv><Unicode>two</Unicode></TextEquiv></Word>"
                       "<TextEquiv><Unicode>Ein two</Unicode></TextEquiv>"
                       "<TextStyle fontSize=\"11.50000\"/>"
                       "<UserDefined><UserAttribute name=\"of\" value=\"tl1\"/></UserDefined>"
                       "</TextLine>"
                       "<TextLine id=\"tl2\">%6"
                       "<Word id=\"tw3\">%7<TextEquiv><Unicode>three</Unicode></TextEquiv></Word>"
                       "<TextEquiv><Unicode>three</Unicode></TextEquiv></TextLine>"
                       "<TextEquiv><Unicode>Ein two\nthree</Unicode></TextEquiv></TextRegion>")
            .arg(box(20, 20, 480, 200), box(30, 30, 470, 90), box(40, 40, 200, 80),
                 box(50, 45, 90, 75), box(220, 40, 460, 80), box(30, 110, 470, 180),
                 box(40, 120, 460, 170));
    body += QStringLiteral("<TextRegion id=\"t2\">%1</TextRegion>").arg(box(520, 20, 980, 200));
    const char* types[] = {"ImageRegion", "LineDrawingRegion", "GraphicRegion", "TableRegion",
                           "ChartRegion", "SeparatorRegion",   "MathsRegion",   "ChemRegion",
                           "MusicRegion", "AdvertRegion",      "NoiseRegion",   "UnknownRegion"};
    for (int i = 0; i < 12; ++i) {
        const int x = 20 + (i % 4) * 240;
        const int y = 220 + (i / 4) * 180;
        body += QStringLiteral("<%1 id=\"r%2\">%3<UserDefined><UserAttribute name=\"of\" "
                               "value=\"r%2\"/></UserDefined></%1>")
                    .arg(QLatin1String(types[i]))
                    .arg(i)
                    .arg(box(x, y, x + 210, y + 160));
    }
    return body;
}

std::string Printed(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

// How the user puts the value into the row: typed into its box (an empty text clears it) or
// chosen from its list (NOT_SET clears it).
enum class Input { Type, Choose };

struct Edit
{
    const char* name;
    Target target;
    const char* attribute;
    Input input;
    const char* value;
    // The attribute as written: its value, or null when the edit clears it.
    const char* written;
};

void PrintTo(const Edit& edit, std::ostream* out)
{
    *out << edit.name;
}

class PropertiesEdit : public DocumentFixture, public ::testing::WithParamInterface<Edit>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartApp());
        InstallToolWindows();
    }

    bool OpenFixture()
    {
        if (!OpenPage(QStringLiteral("page"), 1000, 800, PageBody()))
            return false;
        return Ready();
    }
    bool OpenSaved()
    {
        m_Prompts.ExpectChoice(0); // continue without a colour image
        if (!m_App->OpenLayoutDocument(CUniString(PagePath())) || !WaitReady(ActiveView()))
            return false;
        return Ready();
    }
    bool Ready()
    {
        if (!Idle(10000))
            return false;
        ShownForEditing(ActiveView());
        return true;
    }
    QString PagePath() const { return Path(QStringLiteral("page.xml")); }

    void Save() { Key(Qt::Key_S, Qt::ControlModifier); }
    void Undo() { Key(Qt::Key_Z, Qt::ControlModifier); }
    void Redo() { Key(Qt::Key_Y, Qt::ControlModifier); }
    QPoint At(int x, int y) const { return ActiveView()->PageToClient(QPoint(x, y)); }
    // The object clicked at its level; the pointer comes from beside the point, as a real mouse.
    void Select(const Target& target, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Key(target.level);
        QWidget* viewport = ActiveView()->viewport();
        QTest::mouseMove(viewport, At(target.x, target.y) + QPoint(1, 1));
        QTest::mouseMove(viewport, At(target.x, target.y));
        QTest::mouseClick(viewport, Qt::LeftButton, modifiers, At(target.x, target.y));
    }
    CRegionPropertiesDialog* Properties() const
    {
        return Window()->findChild<CRegionPropertiesDialog*>();
    }
    void ShowProperties()
    {
        Key(Qt::Key_F10);
        ASSERT_NE(Properties(), nullptr);
        ASSERT_TRUE(Properties()->isVisible());
    }
    // The visible value control of the attribute's row.
    QWidget* Row(const char* attribute) const
    {
        for (auto* control : Properties()->findChildren<QWidget*>())
            if (control->accessibleName() == QLatin1String(attribute) && control->isVisible())
                return control;
        for (auto* control : Properties()->findChildren<QWidget*>())
            if (control->accessibleName() == QLatin1String(attribute))
                return control;
        return nullptr;
    }
    // Types the text over the row's value (all of it selected first), or picks the entry of its
    // list with the arrow keys.
    void Enter(const char* attribute, Input input, const QString& value)
    {
        QWidget* control = Row(attribute);
        ASSERT_NE(control, nullptr) << attribute;
        ASSERT_TRUE(control->isEnabled()) << attribute;
        control->setFocus(Qt::TabFocusReason);
        if (input == Input::Choose) {
            auto* list = qobject_cast<QComboBox*>(control);
            ASSERT_NE(list, nullptr) << attribute;
            const int entry = list->findText(value, Qt::MatchFixedString | Qt::MatchCaseSensitive);
            ASSERT_GE(entry, 0) << value.toStdString();
            while (list->currentIndex() < entry)
                QTest::keyClick(list, Qt::Key_Down);
            while (list->currentIndex() > entry)
                QTest::keyClick(list, Qt::Key_Up);
            return;
        }
        if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
            QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
            if (value.isEmpty())
                QTest::keyClick(text, Qt::Key_Delete);
            QTest::keyClicks(text, value);
            return;
        }
        auto* line = qobject_cast<QLineEdit*>(control);
        ASSERT_NE(line, nullptr) << attribute;
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        if (value.isEmpty())
            QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClicks(line, value);
    }
    void ClickOk()
    {
        QTest::mouseClick(Properties()->findChild<QPushButton*>("ok"), Qt::LeftButton);
    }

    // Undoes every step (one), saves and expects what was read; redoes it, saves and expects the
    // edited file; then the saved file opens to the edit.
    void ExpectUndoRedoAndReopen(const QStringList& original, const QStringList& edited)
    {
        int steps = 0;
        for (; steps < 20 && ActiveView()->GetDocument()->IsUndoAllowed(); ++steps)
            Undo();
        EXPECT_EQ(steps, 1);
        Save();
        EXPECT_EQ(Printed(LineDifference(Saved(), original)), "") << "after undo";
        for (int i = 0; i < steps; ++i)
            Redo();
        Save();
        EXPECT_EQ(Printed(LineDifference(Saved(), edited)), "") << "after redo";
        ActiveChild()->close();
        QTest::qWait(20);
        ASSERT_EQ(WindowCount(), 0);
        ASSERT_TRUE(OpenSaved());
        ActiveView()->GetDocument()->SetModifiedFlag(true);
        Save();
        EXPECT_EQ(Printed(LineDifference(Saved(), edited)), "") << "opened again";
    }
};

// Removes the attribute from an element line.
QString Without(QString line, const char* attribute)
{
    return line.remove(
        QRegularExpression(QStringLiteral(" %1=\"[^\"]*\"").arg(QLatin1String(attribute))));
}

const Edit EDITS[] = {
    // Text region: enumerations, booleans, numbers, colours, languages, scripts, font.
    {"text type", TEXT_REGION, "type", Input::Choose, "heading", "heading"},
    {"reading direction", TEXT_REGION, "readingDirection", Input::Choose, "right-to-left",
     "right-to-left"},
    {"align", TEXT_REGION, "align", Input::Choose, "justify", "justify"},
    {"indented to false", TEXT_REGION, "indented", Input::Choose, "False", "false"},
    {"indented cleared", TEXT_REGION, "indented", Input::Choose, CPropertiesGrid::NOT_SET, nullptr},
    {"reverse video", TEXT_REGION, "reverseVideo", Input::Choose, "True", "true"},
    {"leading changed", TEXT_REGION, "leading", Input::Type, "12", "12"},
    {"leading cleared", TEXT_REGION, "leading", Input::Type, "", nullptr},
    {"negative orientation", TEXT_REGION, "orientation", Input::Type, "-12.5", "-12.50000"},
    {"reading orientation", TEXT_REGION, "readingOrientation", Input::Type, "90", "90.00000"},
    {"region font size", TEXT_REGION, "fontSize", Input::Type, "9.5", "9.50000"},
    {"region kerning", TEXT_REGION, "kerning", Input::Type, "3", "3"},
    {"text colour", TEXT_REGION, "textColour", Input::Choose, "red", "red"},
    {"region background colour", TEXT_REGION, "bgColour", Input::Choose, "yellow", "yellow"},
    {"primary language", TEXT_REGION, "primaryLanguage", Input::Choose, "French", "French"},
    {"secondary language", TEXT_REGION, "secondaryLanguage", Input::Choose, "Latin", "Latin"},
    {"primary script", TEXT_REGION, "primaryScript", Input::Choose, "Cyrl - Cyrillic",
     "Cyrl - Cyrillic"},
    {"production", TEXT_REGION, "production", Input::Choose, "typewritten", "typewritten"},
    // The other region types.
    {"image colour depth", IMAGE, "colourDepth", Input::Choose, "greyscale", "greyscale"},
    {"image embedded text", IMAGE, "embText", Input::Choose, "True", "true"},
    {"image orientation", IMAGE, "orientation", Input::Type, "1.5", "1.50000"},
    {"line drawing pen colour", LINE_DRAWING, "penColour", Input::Choose, "blue", "blue"},
    {"graphic type", GRAPHIC, "type", Input::Choose, "stamp", "stamp"},
    {"graphic colours", GRAPHIC, "numColours", Input::Type, "4", "4"},
    {"table rows", TABLE, "rows", Input::Type, "3", "3"},
    {"table columns", TABLE, "columns", Input::Type, "2", "2"},
    {"table line separators", TABLE, "lineSeparators", Input::Choose, "True", "true"},
    {"table line colour", TABLE, "lineColour", Input::Choose, "green", "green"},
    {"chart type", CHART, "type", Input::Choose, "pie", "pie"},
    {"chart colours", CHART, "numColours", Input::Type, "6", "6"},
    {"separator colour", SEPARATOR, "colour", Input::Choose, "red", "red"},
    {"maths background", MATHS, "bgColour", Input::Choose, "grey", "grey"},
    {"chem orientation", CHEM, "orientation", Input::Type, "3", "3.00000"},
    {"music background", MUSIC, "bgColour", Input::Choose, "black", "black"},
    {"advert orientation", ADVERT, "orientation", Input::Type, "0.25", "0.25000"},
    // Text lines.
    {"line language", TEXT_LINE, "primaryLanguage", Input::Choose, "Welsh", "Welsh"},
    // Words.
    {"word language", WORD, "language", Input::Choose, "Dutch", "Dutch"},
    {"word language cleared", GERMAN_WORD, "language", Input::Choose, CPropertiesGrid::NOT_SET,
     nullptr},
    // Glyphs.
    {"glyph ligature", GLYPH, "ligature", Input::Choose, "True", "true"},
    {"glyph symbol", GLYPH, "symbol", Input::Choose, "False", "false"},
};

} // namespace

TEST_P(PropertiesEdit, WritesExactlyTheAttributeAndIsUndoneRedoneAndReadBack)
{
    const Edit& edit = GetParam();
    ASSERT_TRUE(OpenFixture());
    const QStringList original = TestSupport::PageLines(PagePath());
    Select(edit.target);
    ASSERT_NO_FATAL_FAILURE(ShowProperties());
    ASSERT_NO_FATAL_FAILURE(Enter(edit.attribute, edit.input, QString::fromUtf8(edit.value)));
    ClickOk();
    EXPECT_FALSE(Properties()->isVisible());
    EXPECT_TRUE(ActiveView()->GetDocument()->IsModified());
    Save();
    const QStringList edited = Saved();

    // One element line differs, by the attribute; an element made for it holds only it.
    const QStringList diff = LineDifference(edited, original);
    const QStringList added = diff.filter(QRegularExpression(QStringLiteral("^\\+ ")));
    const QStringList removed = diff.filter(QRegularExpression(QStringLiteral("^- ")));
    const QString attribute = QLatin1Char(' ') + QLatin1String(edit.attribute) + QLatin1Char('=');
    if (edit.written) {
        const QString written =
            QStringLiteral(" %1=\"%2\"")
                .arg(QLatin1String(edit.attribute), QString::fromUtf8(edit.written));
        ASSERT_EQ(added.size(), 1) << Printed(diff);
        EXPECT_TRUE(added[0].contains(written)) << Printed(diff);
        if (removed.isEmpty())
            EXPECT_TRUE(added[0].endsWith(QStringLiteral("TextStyle") + written)) << Printed(diff);
        else
            EXPECT_EQ(Without(removed[0].mid(2), edit.attribute),
                      Without(added[0].mid(2), edit.attribute))
                << Printed(diff);
        EXPECT_LE(removed.size(), 1) << Printed(diff);
    } else {
        ASSERT_EQ(removed.size(), 1) << Printed(diff);
        EXPECT_TRUE(removed[0].contains(attribute)) << Printed(diff);
        ASSERT_EQ(added.size(), 1) << Printed(diff);
        EXPECT_EQ(added[0].mid(2), Without(removed[0].mid(2), edit.attribute)) << Printed(diff);
    }
    ExpectUndoRedoAndReopen(original, edited);
}

INSTANTIATE_TEST_SUITE_P(Attributes, PropertiesEdit, ::testing::ValuesIn(EDITS),
                         [](const ::testing::TestParamInfo<Edit>& info) {
                             return TestSupport::CamelCaseName(info.param.name);
                         });

// Two regions edited at once: the chosen value reaches both, the rows whose values differ ("[...]")
// are left as they are in each, and one undo takes both back.
TEST_F(PropertiesEdit, TwoSelectedRegionsChangeTogetherAndOneUndoRestoresBoth)
{
    ASSERT_TRUE(OpenFixture());
    const QStringList original = TestSupport::PageLines(PagePath());
    Select(TEXT_REGION);
    Select(OTHER_TEXT_REGION, Qt::ShiftModifier);
    ASSERT_NO_FATAL_FAILURE(ShowProperties());
    EXPECT_EQ(qobject_cast<QLineEdit*>(Row("leading"))->text(), CPropertiesGrid::DIFFERING);
    EXPECT_EQ(qobject_cast<QComboBox*>(Row("indented"))->currentText(), CPropertiesGrid::DIFFERING);
    ASSERT_NO_FATAL_FAILURE(Enter("type", Input::Choose, QStringLiteral("caption")));
    ASSERT_NO_FATAL_FAILURE(Enter("orientation", Input::Type, QStringLiteral("2")));
    ClickOk();
    Save();
    const QStringList edited = Saved();
    EXPECT_EQ(Printed(LineDifference(edited, original)),
              "+ PcGts/Page/TextRegion custom=\"kept\" id=\"t1\" indented=\"true\" leading=\"5\" "
              "orientation=\"2.00000\" type=\"caption\"\n"
              "+ PcGts/Page/TextRegion id=\"t2\" orientation=\"2.00000\" type=\"caption\"\n"
              "- PcGts/Page/TextRegion custom=\"kept\" id=\"t1\" indented=\"true\" leading=\"5\"\n"
              "- PcGts/Page/TextRegion id=\"t2\"");
    ExpectUndoRedoAndReopen(original, edited);
}

// A number that does not read as one is refused with a message naming it, the window stays open
// with the typed text, and nothing changes.
TEST_F(PropertiesEdit, AMalformedNumberIsRefusedAndChangesNothing)
{
    ASSERT_TRUE(OpenFixture());
    const QStringList original = TestSupport::PageLines(PagePath());
    Select(TEXT_REGION);
    ASSERT_NO_FATAL_FAILURE(ShowProperties());
    for (const char* typed : {"1-2", "-", "99999999999"}) {
        SCOPED_TRACE(typed);
        ASSERT_NO_FATAL_FAILURE(Enter("leading", Input::Type, QString::fromLatin1(typed)));
        ASSERT_NO_FATAL_FAILURE(Enter("type", Input::Choose, QStringLiteral("heading")));
        m_Prompts.ExpectMessage();
        ClickOk();
        ASSERT_FALSE(m_Prompts.Asked().empty());
        EXPECT_EQ(
            m_Prompts.Asked().back().text,
            QStringLiteral("Some values are not valid:\n\n\"%1\" is not a number (Leading).\n")
                .arg(QLatin1String(typed)));
        EXPECT_TRUE(Properties()->isVisible());
        EXPECT_EQ(qobject_cast<QLineEdit*>(Row("leading"))->text(), typed);
        EXPECT_FALSE(ActiveView()->GetDocument()->IsModified());
        EXPECT_FALSE(ActiveView()->GetDocument()->IsUndoAllowed());
    }
    m_Prompts.ExpectMessage(PromptAnswer::No); // apply changes?
    QTest::mouseClick(Properties()->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    EXPECT_FALSE(Properties()->isVisible());
    ActiveView()->GetDocument()->SetModifiedFlag(true);
    Save();
    EXPECT_EQ(Printed(LineDifference(Saved(), original)), "");
}

// The page's meta data: the creator and comments typed (with characters that XML escapes and two
// lines) are saved and read back; comments cleared are written absent.
TEST_F(PropertiesEdit, MetaDataEditedIsSavedAndReadBack)
{
    ASSERT_TRUE(OpenFixture());
    const QStringList original = TestSupport::PageLines(PagePath());
    const auto edit = [this](const char* creator, const QString& comments) {
        m_Frame->UpdateCommands();
        m_Frame->GetCommands()->Get(32775)->trigger();
        auto* window = Window()->findChild<QWidget*>(QStringLiteral("metaData"));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        QWidget* rows[2] = {};
        for (auto* control : window->findChildren<QWidget*>())
            for (int i = 0; i < 2; ++i)
                if (control->accessibleName() == QLatin1String(i ? "Comments" : "Creator"))
                    rows[i] = control;
        ASSERT_TRUE(rows[0] && rows[1]);
        const QString values[2] = {QString::fromUtf8(creator), comments};
        for (int i = 0; i < 2; ++i) {
            rows[i]->setFocus(Qt::TabFocusReason);
            QTest::keyClick(rows[i], Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(rows[i], Qt::Key_Delete);
            const QStringList lines = values[i].split(QLatin1Char('\n'));
            for (int line = 0; line < lines.size(); ++line) {
                if (line > 0)
                    QTest::keyClick(rows[i], Qt::Key_Return);
                QTest::keyClicks(rows[i], lines[line]);
            }
        }
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(ActiveView()->GetDocument()->IsModified());
        Save();
    };
    ASSERT_NO_FATAL_FAILURE(
        edit("Anna & Bo <ed>", QStringLiteral("checked \"twice\" & <fixed>\nline two")));
    QStringList edited = Saved();
    EXPECT_EQ(Printed(LineDifference(edited, original)),
              "+   text Anna & Bo <ed>\n"
              "+ PcGts/Metadata/Comments \n"
              "+   text checked \"twice\" & <fixed>\nline two\n"
              "-   text test");
    ActiveChild()->close();
    QTest::qWait(20);
    ASSERT_TRUE(OpenSaved());
    ActiveView()->GetDocument()->SetModifiedFlag(true);
    Save();
    EXPECT_EQ(Printed(LineDifference(Saved(), edited)), "") << "opened again";

    ASSERT_NO_FATAL_FAILURE(edit("test", QString()));
    EXPECT_EQ(Printed(LineDifference(Saved(), original)), "");
}

// The region type chosen from its list with the keyboard, as the other lists: the region takes
// the new type (the list that reported the choice went with the rows it rebuilt, which crashed
// the program), and one undo gives the text region back.
TEST_F(PropertiesEdit, ARegionTypeChosenWithTheKeyboardChangesTheRegion)
{
    ASSERT_TRUE(OpenFixture());
    const QStringList original = TestSupport::PageLines(PagePath());
    Select(OTHER_TEXT_REGION);
    ASSERT_NO_FATAL_FAILURE(ShowProperties());
    QPointer<QComboBox> types = Properties()->findChild<QComboBox*>(QStringLiteral("value1"));
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->currentText(), "Text region");
    // The list reports a choice by two signals; the second must find it still there.
    bool reported = false;
    QObject::connect(types, &QComboBox::textActivated, [&reported] { reported = true; });
    types->setFocus(Qt::TabFocusReason);
    QTest::keyClick(types, Qt::Key_Down);
    EXPECT_TRUE(reported);
    ASSERT_TRUE(QTest::qWaitFor(
        [this, &types] {
            auto* list = Properties()->findChild<QComboBox*>(QStringLiteral("value1"));
            return !types && list && list->currentText() == QLatin1String("Image region");
        },
        3000));
    Save();
    const QStringList edited = Saved();
    EXPECT_EQ(Printed(LineDifference(edited, original)),
              "+ PcGts/Page/ImageRegion id=\"t2\"\n"
              "+ PcGts/Page/ImageRegion/Coords points=\"520,20 980,20 980,200 520,200\"\n"
              "- PcGts/Page/TextRegion id=\"t2\"\n"
              "- PcGts/Page/TextRegion/Coords points=\"520,20 980,20 980,200 520,200\"");
    ExpectUndoRedoAndReopen(original, edited);
}

// Comments that their box gives back otherwise (no-break spaces and a paragraph separator) are
// written back as they were read when the user edits another row: the box turned them into plain
// spaces and a line end.
TEST_F(PropertiesEdit, MetaDataTextsLeftAloneAreSavedAsTheyWereRead)
{
    WriteBiLevelImage(QStringLiteral("page.tif"), 1000, 800);
    WritePage(QStringLiteral("page.xml"), QStringLiteral("page.tif"), 1000, 800, PageBody());
    QFile file(PagePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    text.replace(QStringLiteral("</LastChange>"),
                 QStringLiteral("</LastChange><Comments>M.\u00a0Dupont\u2029p.\u00a03</Comments>"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();
    ASSERT_TRUE(OpenSaved());
    const QStringList original = Saved();

    m_Frame->UpdateCommands();
    m_Frame->GetCommands()->Get(32775)->trigger();
    auto* window = Window()->findChild<QWidget*>(QStringLiteral("metaData"));
    ASSERT_NE(window, nullptr);
    QLineEdit* id = nullptr;
    for (auto* control : window->findChildren<QLineEdit*>())
        if (control->accessibleName() == QLatin1String("GtsId"))
            id = control;
    ASSERT_NE(id, nullptr);
    id->setFocus(Qt::TabFocusReason);
    QTest::keyClick(id, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(id, QStringLiteral("page1"));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    Save();
    EXPECT_EQ(Printed(LineDifference(Saved(), original)), "+ PcGts pcGtsId=\"page1\"\n"
                                                          "- PcGts pcGtsId=\"p\"");
}

// An edit still open in the window reaches the object it was typed for, and no other, when the
// user saves, changes the level, selects another region or closes the document; No leaves the
// objects as they were and Cancel keeps the document open with the edit.
TEST_F(PropertiesEdit, AnEditLeftOpenReachesItsObjectWhenTheUserMovesOn)
{
    ASSERT_TRUE(OpenFixture());
    const QStringList original = Saved();
    const QString before = QStringLiteral(
        "- PcGts/Page/TextRegion custom=\"kept\" id=\"t1\" indented=\"true\" leading=\"5\"");
    const QString after = QStringLiteral(
        "+ PcGts/Page/TextRegion custom=\"kept\" id=\"t1\" indented=\"true\" leading=\"12\"");
    const QString applied = after + QLatin1Char('\n') + before;
    const auto typeLeading = [this] {
        Select(TEXT_REGION);
        ASSERT_NO_FATAL_FAILURE(ShowProperties());
        ASSERT_NO_FATAL_FAILURE(Enter("leading", Input::Type, QStringLiteral("12")));
    };
    const auto savedDiff = [this, &original] {
        ActiveView()->GetDocument()->SetModifiedFlag(true);
        Save();
        return QString::fromStdString(Printed(LineDifference(Saved(), original)));
    };

    // Ctrl+S in the window saves with the edit, as one undo step.
    ASSERT_NO_FATAL_FAILURE(typeLeading());
    TestSupport::SaveGrab(Properties(), QStringLiteral("PropertiesEditLeftOpen"));
    QTest::keyClick(Row("leading"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(QString::fromStdString(Printed(LineDifference(Saved(), original))), applied);
    EXPECT_FALSE(Properties()->IsModified());
    Undo();
    EXPECT_EQ(savedDiff(), QString());

    // Another level, then another region: Yes applies to the region the edit was typed for.
    for (const Target& next : {TEXT_LINE, OTHER_TEXT_REGION}) {
        ASSERT_NO_FATAL_FAILURE(typeLeading());
        m_Prompts.ExpectMessage(PromptAnswer::Yes);
        Select(next);
        ASSERT_FALSE(m_Prompts.Asked().empty());
        EXPECT_EQ(m_Prompts.Asked().back().text, QStringLiteral("Apply changes?"));
        EXPECT_EQ(savedDiff(), applied);
        Undo();
        ASSERT_NO_FATAL_FAILURE(typeLeading());
        m_Prompts.ExpectMessage(PromptAnswer::No);
        Select(next);
        EXPECT_EQ(savedDiff(), QString());
    }

    // Closing the document: Cancel keeps it open with the edit; Yes applies it and the save
    // question writes it.
    ASSERT_NO_FATAL_FAILURE(typeLeading());
    ActiveView()->GetDocument()->SetModifiedFlag(false);
    m_Prompts.ExpectMessage(PromptAnswer::Cancel);
    ActiveChild()->close();
    QTest::qWait(20);
    ASSERT_EQ(WindowCount(), 1);
    EXPECT_TRUE(Properties()->IsModified());
    m_Prompts.ExpectMessage(PromptAnswer::Yes); // apply changes?
    m_Prompts.ExpectMessage(PromptAnswer::Yes); // save changes?
    ActiveChild()->close();
    QTest::qWait(20);
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(QString::fromStdString(Printed(LineDifference(Saved(), original))), applied);
}
