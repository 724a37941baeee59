/*
 * Fills a ribbon with tabs, panels and menus from a command table and keeps the chosen tab and the
 * view's display level in step. Build makes the application menu, the quick access commands and
 * then one category per row of CATEGORIES, whose panels a CPanelBuilder lays out. Afterwards
 * control runs both ways: OnCategoryChanged passes a tab's level to the view, and
 * ActivateRibbonCategoryForDisplayMode selects the tab for a level. A switching flag keeps the
 * second from setting off the first.
 */
#include "app/RibbonWithoutMinimize.h"

#include "app/Commands.h"
#include "document/DisplayMode.h"
#include "document/QuilloraView.h"
#include "platform/gui/LetterIcon.h"
#include "platform/gui/RibbonCategory.h"
#include "platform/gui/RibbonPanel.h"

#include <QAction>
#include <QMenu>

#include <initializer_list>

namespace Ostrel {

namespace {

// Must stay the index of the "Home" row in CATEGORIES; CategoryIndexOf falls back to it.
constexpr int CATEGORY_HOME = 0;

// The categories in tab order: name, key tip and the display level the tab stands for (null:
// none, the view keeps its level).
struct CCategoryInfo
{
    const char* name;
    char keyTip;
    // Compared by address, not by value, so it has to point at one of the shared CDisplayMode
    // objects; a copy of a mode would match no row.
    const CDisplayMode* mode;
};

// A row's position is also its tab index, because BuildCategories adds the tabs in this order.
// Moving a row means adapting CATEGORY_HOME and the fixed index for the print space in
// CategoryIndexOf. A new row also needs its own branch in BuildCategories, whose last branch takes
// every mode not named before it.
const CCategoryInfo CATEGORIES[] = {
    {"Home", 'H', nullptr},
    {"Image", 'I', &CDisplayMode::IMAGE},
    {"Bounds", 'B', &CDisplayMode::BORDER},
    {"Regions (F6)", 'R', &CDisplayMode::REGIONS},
    {"Text Lines (F7)", 'L', &CDisplayMode::TEXTLINES},
    {"Words (F8)", 'W', &CDisplayMode::WORDS},
    {"Glyphs (F9)", 'G', &CDisplayMode::GLYPHS},
};

// Chooses the variant of a panel in CPanelBuilder. It is separate from CDisplayMode, and
// BuildCategories maps one to the other.
enum class Level { Regions, Lines, Words, Glyphs };

// A command id with the label for one place. The label belongs to the button or menu item, so one
// command can be named differently from tab to tab: 33450 is "Analyse Page" under regions and
// "Analyse Word" under glyphs.
struct CElement
{
    int id;
    const char* label;
};

// Fills the panels of one category from the command table's actions.
class CPanelBuilder
{
public:
    // Keeps the command table by reference and the category as a borrowed pointer, so both must
    // outlive the builder. BuildCategories makes a new builder for each tab.
    CPanelBuilder(const CCommands& commands, CRibbonCategory* category)
        : m_Commands(commands), m_Category(category)
    {
    }

    // Each call adds another panel to the category, so the order of calls is the order of adding,
    // and a second call with the same name does not fetch the first panel.
    CRibbonPanel* Panel(const char* name) { return m_Category->AddPanel(QString::fromUtf8(name)); }
    QAction* Command(int id) const { return m_Commands.Get(id); }
    // The "Switch Windows" drop-down's menu, made by Home.
    QMenu* GetSwitchWindows() const { return m_SwitchWindows; }

    void Large(CRibbonPanel* panel, std::initializer_list<CElement> elements)
    {
        for (const CElement& element : elements)
            panel->AddLargeButton(Command(element.id), QString::fromUtf8(element.label));
    }
    void Small(CRibbonPanel* panel, std::initializer_list<CElement> elements)
    {
        for (const CElement& element : elements)
            panel->AddSmallButton(Command(element.id), QString::fromUtf8(element.label));
    }
    // Gives the panel a launch button for command id and fills the menu that comes with it. The
    // items mostly repeat the panel's buttons under longer labels.
    void Launch(CRibbonPanel* panel, int id, std::initializer_list<CElement> items)
    {
        QMenu* menu = panel->SetLaunchButton(Command(id));
        for (const CElement& item : items)
            CRibbonPanel::AddMenuItem(menu, Command(item.id), QString::fromUtf8(item.label));
    }

    void ZoomFull()
    {
        CRibbonPanel* panel = Panel("Zoom");
        Large(panel, {{32779, "Zoom in"}, {32815, "Zoom out"}});
        Small(panel,
              {{33230, "Full Page"}, {33231, "Page Width"}, {32816, "100%"}, {33240, "Select"}});
        // The same launch menu as in ZoomShort, so the tabs with the short panel still reach "Page
        // Width", "100%" and the zoom tool through it.
        ZoomLaunch(panel);
    }
    void ZoomShort()
    {
        CRibbonPanel* panel = Panel("Zoom");
        Small(panel, {{32779, "Zoom in"}, {32815, "Zoom out"}, {33230, "Full Page"}});
        ZoomLaunch(panel);
    }
    void ZoomLaunch(CRibbonPanel* panel)
    {
        Launch(panel, 33460,
               {{32779, "Zoom in"},
                {32815, "Zoom out"},
                {33230, "Full Page"},
                {33231, "Page Width"},
                {32816, "100%"},
                {33240, "Select Zoom Tool"}});
    }
    // Only the switch between the two images. Loading and saving them is offered by ImageFull,
    // which the Image tab uses.
    void ImageShort() { Large(Panel("Image"), {{32802, "Colour"}, {32803, "B/W"}}); }
    void ImageFull()
    {
        CRibbonPanel* panel = Panel("Image");
        Large(panel, {{32802, "Colour"}, {32803, "B/W"}});
        Small(panel, {{33272, "Load Colour"}, {33273, "Load B/W"}, {33274, "Save B/W"}});
        Launch(panel, 33461,
               {{32802, "Show Colour Image"},
                {32803, "Show B/W Image"},
                {33272, "Load Colour Image"},
                {33273, "Load B/W Image"},
                {33274, "Save B/W Image"}});
    }
    void BasicTools()
    {
        Large(Panel("Basic Tools"), {{33330, "Hand"}, {32829, "Select"}, {32830, "Edit"}});
    }
    void ActionsFull()
    {
        CRibbonPanel* panel = Panel("Actions");
        Large(panel, {{33130, "Select all"}, {32795, "Delete"}});
        panel->AddSeparator();
        Small(panel, {{33121, "Prev. Object"}, {33120, "Next Object"}});
    }
    // Regions have their own rectangle and polygon commands (32837 and 32831). The three lower
    // levels share 33470 and 33471 and differ only in the create command at the end.
    void FineContour(Level level)
    {
        CRibbonPanel* panel = Panel("Fine Contour");
        if (level == Level::Regions) {
            Large(panel, {{32837, "Rectangle"},
                          {32831, "Polygon"},
                          {33001, "Select Components"},
                          {33150, "Create Region"}});
            Launch(panel, 33462,
                   {{32837, "Rectangle Tool"},
                    {32831, "Polygon Tool"},
                    {33001, "Select Components"},
                    {33150, "Create Region"}});
            return;
        }
        // Regions have returned by now, so the last branch stands for glyphs. The chosen element
        // is used twice below, which keeps the button and the menu item on the same command and
        // label.
        const CElement create = level == Level::Lines   ? CElement{32849, "Create Line"}
                                : level == Level::Words ? CElement{32848, "Create Word"}
                                                        : CElement{33004, "Create Glyph"};
        Large(panel,
              {{33470, "Rectangle"}, {33471, "Polygon"}, {33001, "Select Components"}, create});
        Launch(panel, 33462,
               {{33470, "Rectangle Tool"},
                {33471, "Polygon Tool"},
                {33001, "Select Components"},
                create});
    }
    // The labels are the same at every level but the commands are not: "Polygon" is 32833 for
    // regions, 33113 for lines, 33114 for words and 33115 for glyphs. A mixed-up id would
    // therefore not show in the ribbon's text.
    void DrawContour(Level level)
    {
        CRibbonPanel* panel = Panel("Draw Contour");
        switch (level) {
        case Level::Regions:
            Large(panel, {{32834, "Rectangle"}, {32833, "Polygon"}, {32832, "Isothetic"}});
            break;
        case Level::Lines:
            Large(panel, {{33430, "Rectangle"}, {33113, "Polygon"}, {33433, "Isothetic"}});
            break;
        case Level::Words:
            Large(panel, {{33431, "Rectangle"}, {33114, "Polygon"}, {33434, "Isothetic"}});
            break;
        case Level::Glyphs:
            Large(panel, {{33432, "Rectangle"}, {33115, "Polygon"}, {33435, "Isothetic"}});
            break;
        }
    }
    // Merging and the two outline conversions exist at all four levels, splitting here only for
    // regions, and "Adjust..." only for regions and lines. Each level has its own launch command,
    // 33463 to 33466, so a button added to one case needs its menu item in the same case.
    void Correction(Level level)
    {
        CRibbonPanel* panel = Panel("Correction");
        switch (level) {
        case Level::Regions:
            Large(panel, {{33211, "Adjust to Lines"}, {33235, "Split"}, {33236, "Merge"}});
            Small(panel, {{32787, "Adjust..."}, {33142, "To Box"}, {33141, "To Isothetic"}});
            Launch(panel, 33463,
                   {{33211, "Adjust Outline to Lines"},
                    {33235, "Split Region Tool"},
                    {33236, "Merge Selected Regions"},
                    {32787, "Adjust Outline..."},
                    {33142, "Convert Outline to Box"},
                    {33141, "Convert Outline to Isothetic"}});
            break;
        case Level::Lines:
            Large(panel, {{33237, "Merge Lines"}, {33214, "Adjust to Words"}});
            Small(panel, {{32787, "Adjust..."}, {33142, "To Box"}, {33141, "To Isothetic"}});
            Launch(panel, 33464,
                   {{33237, "Merge Selected Lines"},
                    {33214, "Adjust Outline to Words"},
                    {32787, "Adjust Outline..."},
                    {33142, "Convert Outline to Box"},
                    {33141, "Convert Outline to Isothetic"}});
            break;
        case Level::Words:
            Large(panel, {{33238, "Merge Words"}, {33215, "Adjust to Glyphs"}});
            Small(panel, {{33142, "To Box"}, {33141, "To Isothetic"}});
            Launch(panel, 33465,
                   {{33238, "Merge Selected Words"},
                    {33215, "Adjust Outline to Glyphs"},
                    {33142, "Convert outline to Box"},
                    {33141, "Convert Outline to Isothetic"}});
            break;
        case Level::Glyphs:
            Large(panel, {{33239, "Merge Glyphs"}});
            Small(panel, {{33142, "To Box"}, {33141, "To Isothetic"}});
            Launch(panel, 33466,
                   {{33239, "Merge Selected Glyphs"},
                    {33142, "Convert Outline to Box"},
                    {33141, "Convert Outline to Isothetic"}});
            break;
        }
    }
    // Commands 33450 and 33451 serve all levels and only their labels change. "Analyse" names the
    // level above, whose content is analysed, and "OCR" the level itself: the words tab has
    // "Analyse Line" and "OCR Word". Lines and words add a detect command of their own.
    void Auto(Level level)
    {
        CRibbonPanel* panel = Panel("Auto");
        switch (level) {
        case Level::Regions:
            Large(panel, {{33450, "Analyse Page"}, {33451, "OCR Region"}});
            break;
        case Level::Lines:
            Large(panel,
                  {{33390, "Detect Lines"}, {33450, "Analyse Region"}, {33451, "OCR Text Line"}});
            break;
        case Level::Words:
            Large(panel, {{33391, "Detect Words"}, {33450, "Analyse Line"}, {33451, "OCR Word"}});
            break;
        case Level::Glyphs:
            Large(panel, {{33450, "Analyse Word"}, {33451, "OCR Glyph"}});
            break;
        }
    }
    // Not meant for regions: the last branch takes every level other than lines and words, so
    // Level::Regions would get the glyph buttons. LevelCategory calls it for the lower three only.
    void TopDown(Level level)
    {
        CRibbonPanel* panel = Panel("Top-Down");
        if (level == Level::Lines)
            Large(panel, {{32824, "Initial Line"}, {32860, "Split"}, {32839, "Split (cut)"}});
        else if (level == Level::Words)
            Large(panel, {{32826, "Initial Word(s)"}, {32861, "Split"}, {32840, "Split (cut)"}});
        else
            Large(panel, {{33002, "Initial Glyph(s)"}, {33116, "Split"}, {33003, "Split (cut)"}});
    }
    // Offers to create the object one level up: a region from lines, a text line from words, a
    // word from glyphs. As in TopDown, the last branch would also catch regions, which
    // LevelCategory keeps away.
    void BottomUp(Level level)
    {
        CRibbonPanel* panel = Panel("Bottom-up");
        if (level == Level::Lines)
            Large(panel, {{33210, "Create Region"}});
        else if (level == Level::Words)
            Large(panel, {{33212, "Create Text Line"}});
        else
            Large(panel, {{33213, "Create Word"}});
    }
    void Properties(Level level)
    {
        CRibbonPanel* panel = Panel("Properties");
        const char* label = level == Level::Regions ? "Region Data"
                            : level == Level::Lines ? "Text Line Data"
                            : level == Level::Words ? "Word Data"
                                                    : "Glyph Data";
        // One command for all levels; only the label follows the tab.
        panel->AddLargeButton(Command(33100), QString::fromUtf8(label));
        if (level == Level::Regions) {
            // Command 33327 lends the drop-down its icon and tool tip and is not itself an item.
            // Its action is dereferenced here, so the command table must hold it.
            QMenu* labels =
                panel->AddDropDown(QStringLiteral("Labels"), Command(33327)->icon(), false);
            labels->setToolTip(Command(33327)->toolTip());
            CRibbonPanel::AddMenuCheckBox(labels, Command(33325), QStringLiteral("Type"));
            CRibbonPanel::AddMenuCheckBox(labels, Command(33326), QStringLiteral("IDs"));
        } else {
            // Below regions there is no choice of type, so the command behind "IDs" in the regions
            // menu appears directly as "Labels". Both check boxes stand for the same action.
            panel->AddCheckBox(Command(33326), QStringLiteral("Labels"));
        }
    }
    void Text(bool withPropagate)
    {
        CRibbonPanel* panel = Panel("Text");
        Large(panel, {{33101, "Text Content"}});
        // A separate call puts "Propagate" between "Text Content" and "Export Text". LevelCategory
        // leaves it out for glyphs.
        if (withPropagate)
            Small(panel, {{33264, "Propagate"}});
        Small(panel, {{33385, "Export Text"}});
        panel->AddCheckBox(Command(33360), QStringLiteral("Text Overlay"));
    }
    // The highlight options follow the hierarchy: regions offer only their children, glyphs only
    // their parent, and lines and words both, gathered in a drop-down.
    void Structure(Level level)
    {
        CRibbonPanel* panel = Panel("Structure");
        switch (level) {
        case Level::Regions:
            Large(panel, {{32806, "Reading Order"}});
            Small(panel, {{32808, "Layers"}, {32807, "All Regions"}});
            panel->AddCheckBox(Command(32809), QStringLiteral("Highlight Children"));
            break;
        case Level::Lines:
        // The braces limit the scope of the highlight variable; without them the jump to the
        // glyphs case would cross its initialisation, which C++ does not allow.
        case Level::Words: {
            Small(panel, {{32807, "All Regions"}, {33140, "Reassign"}});
            // The menu borrows the icon of 32809, so that action must exist in the command table,
            // as must 33327 in Properties.
            QMenu* highlight =
                panel->AddDropDown(QStringLiteral("Highlight"), Command(32809)->icon(), false);
            CRibbonPanel::AddMenuCheckBox(highlight, Command(32809),
                                          QStringLiteral("Highlight Children"));
            CRibbonPanel::AddMenuCheckBox(highlight, Command(33220),
                                          QStringLiteral("Highlight Parent"));
            break;
        }
        case Level::Glyphs:
            Small(panel, {{32807, "All Regions"}, {33140, "Reassign"}});
            panel->AddCheckBox(Command(33220), QStringLiteral("Highlight Parent"));
            break;
        }
    }

    // The categories of the four text levels share their sequence of panels.
    void LevelCategory(Level level)
    {
        ZoomShort();
        ImageShort();
        BasicTools();
        // Regions start with the contour tools and have no level above them to build, so they get
        // neither TopDown nor BottomUp. The lower levels put the two around the contour,
        // correction and automatic panels.
        if (level == Level::Regions) {
            FineContour(level);
            CRibbonPanel* coarse = Panel("Coarse Contour");
            Large(coarse, {{32836, "Rectangle"}, {32835, "Polygon"}});
            DrawContour(level);
            Correction(level);
            Auto(level);
        } else {
            TopDown(level);
            FineContour(level);
            DrawContour(level);
            Correction(level);
            // Baselines belong to text lines only, so words and glyphs go straight on to Auto.
            if (level == Level::Lines) {
                CRibbonPanel* baselines = Panel("Baselines");
                Small(baselines, {{33475, "Edit"}, {33476, "Delete"}});
                baselines->AddCheckBox(Command(33477), QStringLiteral("Show"));
            }
            Auto(level);
            BottomUp(level);
        }
        Properties(level);
        // True for regions, lines and words, which therefore get "Propagate"; false for glyphs.
        Text(level != Level::Glyphs);
        Structure(level);
        ActionsFull();
    }

    void Home()
    {
        Large(Panel("Page"), {{32775, "Meta Data"}, {33265, "Statistics"}});
        Small(Panel("Edit"), {{57643, "Undo"}, {57644, "Redo"}, {33130, "Select all"}});
        ZoomFull();
        ImageShort();
        // The same command as "Analyse Page" in the regions tab, offered here without its OCR
        // companion.
        Large(Panel("Auto"), {{33450, "Analyse Page"}});
        Large(Panel("Quality"), {{32780, "Validation"}});
        CRibbonPanel* customisation = Panel("Customisation");
        Large(customisation, {{33180, "Settings"}});
        Small(customisation, {{32778, "Region Outlines"}});
        customisation->AddCheckBox(Command(32804), QStringLiteral("Bounding Boxes"));
        CRibbonPanel* window = Panel("Window");
        Small(window, {{57650, "Cascade"},
                       {57651, "Tile"},
                       {57649, "Icons"},
                       {33190, "Reset Dialogs"},
                       {33310, "Welcome Window"}});
        // Kept in the member so that BuildCategories can fetch the menu after this call. Only "New
        // Window" is put in here.
        m_SwitchWindows =
            window->AddDropDown(QStringLiteral("Switch Windows"), Command(131)->icon(), true);
        CRibbonPanel::AddMenuItem(m_SwitchWindows, Command(57648), QStringLiteral("&New Window"));
        Small(Panel("Quillora"),
              {{32785, "User Guide"}, {33335, "Introduction"}, {33355, "Updates"}});
    }

    void Image()
    {
        ZoomShort();
        ImageFull();
        Large(Panel("Binarisation"), {{33276, "Threshold"}, {33277, "Otsu"}, {33278, "Sauvola"}});
        Large(Panel("Enhancement"), {{33280, "Remove Noise"},
                                     {33001, "Select Components"},
                                     {33281, "Remove Components"},
                                     {33480, "Erase Border"}});
        Large(Panel("Drawing"), {{33282, "Pencil"}, {33283, "Eraser"}});
    }

    // Serves both the border and the print space, which is why CategoryIndexOf sends the print
    // space to this tab although its row names only BORDER.
    void Bounds()
    {
        ZoomShort();
        ImageShort();
        Large(Panel("Type"), {{32796, "Border"}, {32801, "Print Space"}});
        BasicTools();
        Large(Panel("Tools"), {{33425, "Polygon"}, {33428, "Rectangle"}});
        Large(Panel("Auto"), {{32811, "Detect Border"}});
        Large(Panel("Actions"), {{33130, "Select all"}, {32795, "Delete"}});
    }

private:
    const CCommands& m_Commands;
    CRibbonCategory* m_Category;
    // Stays null unless Home has run, which is how BuildCategories tells the one builder with a
    // window menu from the others.
    QMenu* m_SwitchWindows = nullptr;
};

// Finds the tab for a mode. The null pointer in the Home row never equals the address of a mode,
// so Home is reached only through the fallback at the end.
int CategoryIndexOf(const CDisplayMode& mode)
{
    for (int i = 0; i < static_cast<int>(std::size(CATEGORIES)); ++i)
        if (CATEGORIES[i].mode == &mode)
            return i;
    // The print space has no row of its own and shares tab 2, "Bounds". The number is the position
    // of that row in CATEGORIES.
    if (&mode == &CDisplayMode::PRINTSPACE)
        return 2;
    return CATEGORY_HOME;
}

} // namespace

// Only stores its arguments and connects the signal; the ribbon stays without content until Build
// is called. The command table is used again in Build, so it must still exist then. activeView is
// asked anew at each tab change and must hold a callable, since calling an empty std::function
// throws.
CRibbonWithoutMinimize::CRibbonWithoutMinimize(const CCommands& commands,
                                               std::function<CQuilloraView*()> activeView,
                                               QWidget* parent)
    : CRibbonBar(parent), m_Commands(commands), m_ActiveView(std::move(activeView))
{
    connect(this, &CRibbonBar::CategoryActivated, this, &CRibbonWithoutMinimize::OnCategoryChanged);
}

// Meant to run once: nothing here clears earlier content, so a second run would add the categories
// again and shift the tab indices away from CATEGORIES.
void CRibbonWithoutMinimize::Build()
{
    BuildApplicationMenu();
    QList<QAction*> offered;
    for (int id : {57600, 57601, 1053, 57603, 57604, 32775, 57602, 57643, 57644, 57664})
        offered.append(m_Commands.Get(id));
    SetQuickAccessCandidates(offered);
    // The five commands set here are all among the ten offered above; keep it so when changing
    // either list.
    SetQuickAccessCommands({m_Commands.Get(57600), m_Commands.Get(57601), m_Commands.Get(57603),
                            m_Commands.Get(57643), m_Commands.Get(57644)});
    AddTabRowButton(m_Commands.Get(57664), QStringLiteral("About"), QLatin1Char('a'));
    BuildCategories();
}

void CRibbonWithoutMinimize::BuildApplicationMenu()
{
    QMenu* menu =
        SetApplicationButton(QStringLiteral("File"), QLatin1Char('f'), QStringLiteral("File"),
                             MakeLetterIcon(QStringLiteral("Quillora")));
    // These items reuse ids that also appear elsewhere, such as 32775, which is "Meta Data" on the
    // Home tab. An '&' in a label marks the letter for keyboard access.
    const CElement items[] = {{57600, "&New"},  {57601, "&Open..."},    {1053, "Quick Open"},
                              {57603, "&Save"}, {57604, "Save &As..."}, {32775, "Metadata..."},
                              {57602, "&Close"}};
    for (const CElement& item : items)
        CRibbonPanel::AddMenuItem(menu, m_Commands.Get(item.id), QString::fromUtf8(item.label));
    menu->addSeparator();
    QMenu* edit = menu->addMenu(QStringLiteral("Edit"));
    CRibbonPanel::AddMenuItem(edit, m_Commands.Get(57643), QStringLiteral("Undo"));
    CRibbonPanel::AddMenuItem(edit, m_Commands.Get(57644), QStringLiteral("Redo"));
    QMenu* logging = menu->addMenu(QStringLiteral("Logging"));
    CRibbonPanel::AddMenuCheckBox(logging, m_Commands.Get(33285), QStringLiteral("Logging"));
    CRibbonPanel::AddMenuItem(logging, m_Commands.Get(33286), QStringLiteral("Open Log Folder"));
    CRibbonPanel::AddMenuItem(menu, m_Commands.Get(57664), QStringLiteral("About Quillora"));
    menu->addSeparator();
    CRibbonPanel::AddMenuItem(menu, m_Commands.Get(57665), QStringLiteral("E&xit"));
}

void CRibbonWithoutMinimize::BuildCategories()
{
    for (const CCategoryInfo& info : CATEGORIES) {
        CRibbonCategory* category =
            AddCategory(QString::fromUtf8(info.name), QLatin1Char(info.keyTip));
        CPanelBuilder builder(m_Commands, category);
        // A null mode means Home, so a further row without a mode would get Home's panels as well
        // and its window menu would replace the first one in m_WindowListMenu.
        if (info.mode == nullptr)
            builder.Home();
        else if (info.mode == &CDisplayMode::IMAGE)
            builder.Image();
        else if (info.mode == &CDisplayMode::BORDER)
            builder.Bounds();
        else if (info.mode == &CDisplayMode::REGIONS)
            builder.LevelCategory(Level::Regions);
        else if (info.mode == &CDisplayMode::TEXTLINES)
            builder.LevelCategory(Level::Lines);
        else if (info.mode == &CDisplayMode::WORDS)
            builder.LevelCategory(Level::Words);
        else
            builder.LevelCategory(Level::Glyphs);
        // Without this test the tabs after Home would overwrite the stored menu with null.
        if (QMenu* windowList = builder.GetSwitchWindows())
            m_WindowListMenu = windowList;
    }
}

void CRibbonWithoutMinimize::OnCategoryChanged()
{
    // Set while the tab is changed to follow the view, which already has its mode then.
    if (m_Switching)
        return;
    CQuilloraView* view = m_ActiveView();
    const int index = GetActiveCategoryIndex();
    // Without an open view there is nothing to set. The index is tested before it is used on
    // CATEGORIES, as -1 or a tab beyond the table would read outside the array.
    if (!view || index < 0 || index >= static_cast<int>(std::size(CATEGORIES)))
        return;
    // Tab 3 gives REGIONS, for example. Home has no mode, so going there leaves the view as it is.
    if (const CDisplayMode* mode = CATEGORIES[index].mode)
        view->SetDisplayMode(*mode);
}

// The way back from the view to the ribbon. A null ribbon is accepted, and nothing happens when
// the right tab is already active.
void ActivateRibbonCategoryForDisplayMode(const CDisplayMode& mode, CRibbonWithoutMinimize* ribbon)
{
    const int index = CategoryIndexOf(mode);
    if (!ribbon || ribbon->GetActiveCategoryIndex() == index)
        return;
    // The flag must surround the change of tab. For the print space, tab 2 is chosen, whose row
    // holds BORDER; without the flag OnCategoryChanged would answer by switching the view from
    // print space to border. It has to be cleared afterwards, or the user's own tab changes would
    // no longer reach the view.
    ribbon->SetSwitching(true);
    ribbon->SetActiveCategory(index);
    ribbon->SetSwitching(false);
}

} // namespace Ostrel
