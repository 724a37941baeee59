/*
 * Lets the user pick layout checks, runs them on the open document and shows the findings as a
 * tree whose entries lead to the page object concerned. Validate turns the ticks into a check word
 * and a level filter and hands a validator to the document; ShowResults later takes over the
 * finished message tree and mirrors it in tree items that hold raw pointers into it. The window
 * listens to every region a finding names, so a deleted region leaves an identifier behind instead
 * of a dangling pointer. m_ResultsLock guards this bookkeeping, and helpers that expect it held
 * must not be mixed up with those that take it. The last ticks live in file-level variables,
 * shared by all windows of the program run.
 */
#include "dialogs/document/ValidationWindow.h"

#include "document/DisplayMode.h"
#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "document/ToolModes.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"
#include "platform/gui/FramedOnScreen.h"
#include "platform/gui/KeyboardHandOver.h"
#include "platform/gui/TextFieldKeys.h"
#include "validation/DocLayoutValidator.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <new>

namespace Ostrel {

namespace {

// Holds the address of the item's CValidationMessage as an integer. It is valid only while
// m_Results lives, so the tree is emptied before the results are dropped.
constexpr int MESSAGE_ROLE = Qt::UserRole;
// Holds the rule's bit in the check word; 0 on the root and the group items, which therefore add
// nothing when the word is collected.
constexpr int BIT_ROLE = Qt::UserRole + 1;
const char* const INITIAL_STATUS = "Select which points to check and press 'Validate'.";
const char* const FAILED_STATUS = "Could not validate (possibly out of memory)";
const char* const GONE_STATUS =
    "The object %1 no longer exists. Validate again for findings of the page as it is now.";

// One check the user can tick. The pointers refer to string literals, so a Rule can be copied
// freely.
struct Rule
{
    const char* caption;
    const char* description;
    // A single bit, distinct for each rule, because the ticked ones are combined with OR into one
    // word.
    int bit;
};

struct RuleGroup
{
    const char* caption;
    // An initializer_list only refers to its elements. They last here because the table is a
    // namespace-level constant; a RuleGroup copied out of a local one would be left with a
    // dangling list.
    std::initializer_list<Rule> rules;
};

// The order here is the order in the rule tree, and the first group is the one shown opened.
// BuildRuleTree finds the region group by its caption, so that text cannot be changed here alone.
const RuleGroup RULE_GROUPS[] = {
    {"General Checks",
     {{"Check if GTS ID defined",
       "Checks if the Ground-Truth and Storage ID is defined in the meta data.", 0x100},
      {"Check Layers", "Checks if the region layers are complete", 0x8000}}},
    {"Reading Order",
     {{"Check if reading order defined", "Checks if the reading order is defined.", 0x20},
      {"Check for regions that shouldn't be in reading order",
       "Check for regions usually not belonging to the reading order (e.g. page number)", 0x2},
      {"Check if reading order complete",
       "Checks if all (appropriate) text regions are in the reading order", 0x400}}},
    {"Region Specific Checks",
     {{"Check polygons against image boundaries",
       "Checks whether all polygon points are within the image boundaries (0,0, width,height)",
       0x1},
      {"Check polygons against border",
       "Checks whether all region polygons are completely within the defined document border.",
       0x8},
      {"Check if regions overlap",
       "Checks if regions on the same level overlap. E.g. there would be a warning if the "
       "polygon of a glyph overlaps the polygon of another glyph.",
       0x4},
      {"Check if regions within their parent",
       "Checks if the polygons of child regions are completely inside the polygon of their "
       "parent region.",
       0x10},
      {"Check print space",
       "Print space related checks (e.g. if there are no page-number regions within the print "
       "psace)",
       0x2000},
      {"Check for intersecting polygon lines",
       "Checks for each polygon if there are intersecting lines. Intersecting polygon lines "
       "indicate a loop.",
       0x1000},
      {"Find pending regions",
       "Checks if there are regions without parent (e.g. words without text lines).", 0x800},
      {"Check for missing child elements",
       "Checks if child elements are missing for some text elements.", 0x200000}}},
    {"Text Related Checks",
     {{"Plain text defined instead of Unicode",
       "Checks if there are text regions without Unicode text.", 0x40},
      {"Check if text defined", "Checks if the text is defined for all text regions.", 0x200},
      {"Check for deprecated characters", "Checks text elements for deprecated Unicode characters",
       0x4000},
      {"Check for replacement character",
       "Looks for text elements containing the replacement character (U+FFFD)", 0x10000},
      {"Check for pending character",
       "Looks for text elements containing one or more pending characters", 0x80000},
      {"Check the content of text elements",
       "Checks for inconsistencies in the content of text elements", 0x20000}}},
};
// Kept apart from the table because it is offered only when the document has a black-and-white
// image, and because, unlike the others, it starts unticked.
const Rule COMPONENTS = {
    "Check if components completely inside region",
    "Checks if the connected components of a region are completely inside its outline.",
    CValidationWindow::COMPONENTS_RULE};

// Caption and tooltip for each level. The index is shared with LEVEL_BOX_IDS, g_LastLevels and
// m_Levels and is also the bit number in the level filter, so all of them must keep the same
// order.
const char* const LEVEL_BOXES[4][2] = {
    {"Regions", "Include/exclude layout blocks for region specific checks."},
    {"Text lines", "Include/exclude text lines for region specific checks."},
    {"Words", "Include/exclude words for region specific checks."},
    {"Glyphs", "Include/exclude glyphs for region specific checks."},
};
constexpr int LEVEL_BOX_IDS[4] = {1033, 1034, 1035, 1036};

// What the last validation of the program run chose.
int g_LastCheckWord = 0;
// Read when a window is built and written when it validates; a window already open does not follow
// a change made by another.
bool g_LastLevels[4] = {true, true, true, true};

// The result tree's six pictures, in the order the image index names them: invalid document,
// warning, error, object, valid document, note.
QIcon ResultIcon(int index)
{
    // Drawn in code on a transparent 16 by 16 square, the size the result tree sets for its icons.
    // The index must be 0 to 5, as it picks the colour without a check.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    const QColor colours[6] = {QColor(200, 40, 40),   QColor(240, 190, 30), QColor(220, 30, 30),
                               QColor(150, 150, 150), QColor(40, 160, 60),  QColor(50, 110, 210)};
    painter.setBrush(colours[index]);
    if (index == 1) {
        QPainterPath triangle;
        triangle.moveTo(8, 1.5);
        triangle.lineTo(14.5, 14.5);
        triangle.lineTo(1.5, 14.5);
        triangle.closeSubpath();
        painter.drawPath(triangle);
    } else if (index == 3) {
        painter.drawRect(QRectF(3.5, 3.5, 9, 9));
    } else {
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    }
    painter.setPen(QPen(Qt::white, 2));
    // Both the invalid document and the error get a white cross on a disc and differ only in the
    // shade of red. The warning and the object keep their plain shape.
    if (index == 0 || index == 2) {
        painter.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        painter.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    } else if (index == 4) {
        painter.drawLine(QPointF(4.5, 8.5), QPointF(7, 11));
        painter.drawLine(QPointF(7, 11), QPointF(11.5, 5));
    } else if (index == 5) {
        painter.drawLine(QPointF(8, 7), QPointF(8, 12));
        painter.drawPoint(QPointF(8, 4.5));
    }
    return QIcon(pixmap);
}

// Picks the picture from the message's place in the tree: a finding takes that of the group above
// it, an entry below a finding counts as an object, and anything else is judged by its own type. A
// finding under the errors group thus gives 2, and the object listed beneath it gives 3.
int ImageIndex(const CValidationMessage& message)
{
    const CValidationMessage* group = &message;
    if (message.GetType() == CValidationMessage::TYPE_MESSAGE && message.GetParent())
        group = message.GetParent();
    else if (message.GetParent()
             && message.GetParent()->GetType() == CValidationMessage::TYPE_MESSAGE)
        return 3;
    switch (group->GetType()) {
    case CValidationMessage::TYPE_ROOT: {
        // Invalid only with errors; warnings alone show the warning picture, notes alone leave
        // the document valid.
        int index = 4;
        for (int i = 0; i < message.GetChildCount(); ++i) {
            const CValidationMessage* child = message.GetChild(i);
            if (child->IsEmpty())
                continue;
            // An error settles the matter at once, while a warning is only remembered, since a
            // group with errors may still follow. With an empty errors group and one warning the
            // loop ends with 1.
            if (child->GetType() == CValidationMessage::TYPE_ERRORS)
                return 0;
            if (child->GetType() == CValidationMessage::TYPE_WARNINGS)
                index = 1;
        }
        return index;
    }
    case CValidationMessage::TYPE_WARNINGS:
        return 1;
    case CValidationMessage::TYPE_ERRORS:
        return 2;
    case CValidationMessage::TYPE_NOTES:
        return 5;
    default:
        return 3;
    }
}

// Null for any type without a display level of its own; the caller then leaves the display mode as
// it is.
const CDisplayMode* ModeOfObjectType(int type)
{
    switch (type) {
    case CRegion::TYPE_LAYOUT_REGION:
        return &CDisplayMode::REGIONS;
    case CRegion::TYPE_TEXT_LINE:
        return &CDisplayMode::TEXTLINES;
    case CRegion::TYPE_WORD:
        return &CDisplayMode::WORDS;
    case CRegion::TYPE_GLYPH:
        return &CDisplayMode::GLYPHS;
    default:
        return nullptr;
    }
}

// The keys whose commands the main frame keeps while this window has the focus.
bool IsFrameKey(const QKeyEvent& key)
{
    const int code = key.key();
    // With Ctrl held the list alone decides, so Ctrl+F1 is passed on while Ctrl+F2 or Ctrl+Page Up
    // stays with this window.
    if (key.modifiers() & Qt::ControlModifier)
        return code == Qt::Key_N || code == Qt::Key_O || code == Qt::Key_Q || code == Qt::Key_S
               || code == Qt::Key_F || code == Qt::Key_Z || code == Qt::Key_Y || code == Qt::Key_A
               || code == Qt::Key_T || code == Qt::Key_B || code == Qt::Key_F1;
    if (code >= Qt::Key_F1 && code <= Qt::Key_F12)
        return true;
    // The modifier tells the keypad's signs from the same characters on the main keys, which are
    // not taken away from the dialog.
    if ((key.modifiers() & Qt::KeypadModifier)
        && (code == Qt::Key_Plus || code == Qt::Key_Minus || code == Qt::Key_Asterisk
            || code == Qt::Key_Slash || code == Qt::Key_Period || code == Qt::Key_Comma))
        return true;
    // Shift+Tab reaches Qt as Key_Backtab, so it is not covered here and still moves the focus
    // within the dialog.
    return code == Qt::Key_PageUp || code == Qt::Key_PageDown || code == Qt::Key_Tab;
}

// Runs the first enabled action of the window that has exactly this key combination, and stops
// there so that one key press gives one command. Only actions added to the window itself are
// looked at; without a window or a match nothing happens.
void TriggerShortcut(QWidget* window, const QKeyEvent& key)
{
    if (!window)
        return;
    // The combination includes the modifiers, the keypad one too, so a keypad plus matches only a
    // shortcut that was defined with the keypad modifier.
    const QKeySequence sequence(key.keyCombination());
    for (QAction* action : window->actions())
        if (action->isEnabled() && action->shortcuts().contains(sequence)) {
            action->trigger();
            return;
        }
}

} // namespace

CValidationWindow::CValidationWindow(CQuilloraView& view, CQuilloraDoc& document,
                                     CTextFilter* textFilter, QWidget* parent)
    : QDialog(parent), m_View(view), m_Document(document), m_TextFilter(textFilter)
{
    setObjectName(QStringLiteral("dialog_543"));
    setModal(false);
    UpdateTitle();
    resize(570, 640);
    auto* layout = new QVBoxLayout(this);
    m_ResultTree = new QTreeWidget(this);
    m_ResultTree->setObjectName(QStringLiteral("tree_34200"));
    m_ResultTree->setHeaderHidden(true);
    m_ResultTree->setIconSize(QSize(16, 16));
    layout->addWidget(m_ResultTree, 3);
    m_Status = new QPlainTextEdit(this);
    m_Status->setObjectName(QStringLiteral("edit_1024"));
    m_Status->setReadOnly(true);
    m_Status->setFixedHeight(58);
    m_Status->setPlainText(QLatin1String(INITIAL_STATUS));
    layout->addWidget(m_Status);
    m_RuleTree = new QTreeWidget(this);
    m_RuleTree->setObjectName(QStringLiteral("tree_34201"));
    m_RuleTree->setHeaderHidden(true);
    layout->addWidget(m_RuleTree, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Filter:"), this));
    for (int i = 0; i < 4; ++i) {
        m_Levels[i] = new QCheckBox(QLatin1String(LEVEL_BOXES[i][0]), this);
        m_Levels[i]->setObjectName(QStringLiteral("check_%1").arg(LEVEL_BOX_IDS[i]));
        m_Levels[i]->setToolTip(QLatin1String(LEVEL_BOXES[i][1]));
        // Starts from the levels of the last validation, so a new window carries on with the
        // earlier choice.
        m_Levels[i]->setChecked(g_LastLevels[i]);
        bottom->addWidget(m_Levels[i]);
    }
    bottom->addStretch();
    m_ValidateButton = new QPushButton(QStringLiteral("Validate"), this);
    m_ValidateButton->setObjectName(QStringLiteral("button_1026"));
    m_ValidateButton->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("button_1051"));
    bottom->addWidget(m_ValidateButton);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    connect(m_ValidateButton, &QPushButton::clicked, this, &CValidationWindow::Validate);
    connect(close, &QPushButton::clicked, this, &CValidationWindow::reject);
    connect(m_ResultTree, &QTreeWidget::currentItemChanged, this,
            &CValidationWindow::OnResultSelected);
    connect(m_ResultTree, &QTreeWidget::itemDoubleClicked, this, &CValidationWindow::GoToResult);
    BuildRuleTree();
    // Has to come after all widgets are made, because only those existing now get the filter. The
    // search goes down through all levels, so the trees' inner widgets are covered as well.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    if (CEditorHost* host = m_Document.GetHost()) {
        const std::optional<int> left = host->GetIntGuiParam(PARAM_LEFT);
        const std::optional<int> top = host->GetIntGuiParam(PARAM_TOP);
        // Both coordinates must be stored; with just one of them the window system places the
        // dialog.
        if (left && top)
            move(OnScreen(QPoint(*left, *top)));
    }
}

void CValidationWindow::UpdateTitle()
{
    setWindowTitle(QStringLiteral("Document Validity (%1)").arg(m_Document.GetTitle()));
}

QPoint CValidationWindow::OnScreen(QPoint place) const
{
    // A place stored on a screen that has gone (a second monitor unplugged, a smaller display)
    // would open the window where it cannot be seen or reached.
    if (QGuiApplication::screenAt(place) || !screen())
        return place;
    const QRect area = screen()->availableGeometry();
    // Before it is first shown the window may still have to grow to its minimum, so the larger of
    // the two sizes counts.
    const QSize size = this->size().expandedTo(minimumSizeHint());
    // QRect::right() is the last column inside, hence the + 1. On an area from 0 to 1919 a window
    // 570 wide may start at 1920 - 570 = 1350 at most, so a stored 2500 becomes 1350. The max
    // keeps the upper bound from falling below the lower one when the window is larger than the
    // area, which std::clamp does not allow; the window then starts at the left or top edge.
    return {
        std::clamp(place.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())),
        std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height()))};
}

CValidationWindow::~CValidationWindow()
{
    // Set first, so that OnResultSelected returns at once should emptying the tree below still
    // call it.
    m_BeingDestroyed = true;
    {
        std::lock_guard<std::mutex> guard(m_ResultsLock);
        // Without this the listened regions would keep a pointer to a window that is gone and call
        // it when they are deleted.
        StopListening();
    }
    m_ResultTree->clear();
}

// Puts back the state of a fresh program run. Windows already built keep their ticks; the next one
// built starts with everything but the components check.
void CValidationWindow::ForgetLastChoices()
{
    g_LastCheckWord = 0;
    std::fill(std::begin(g_LastLevels), std::end(g_LastLevels), true);
}

void CValidationWindow::Open()
{
    // At its own size on a small screen its buttons would lie below the screen's edge.
    if (!isVisible())
        KeepFramedOnScreen(this);
    show();
    raise();
    activateWindow();
}

// Adds one tickable entry, for a rule or, with bit 0, for a group, and ticks it from the last
// check word.
QTreeWidgetItem* CValidationWindow::AddRule(QTreeWidgetItem* parent, const char* caption,
                                            const char* description, int bit)
{
    auto* item = new QTreeWidgetItem(parent, {QString::fromUtf8(caption)});
    item->setData(0, BIT_ROLE, bit);
    if (*description)
        item->setToolTip(0, QString::fromUtf8(description));
    // With auto-tristate a parent shows the combined state of its children, and ticking the parent
    // passes the tick on to them.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    // A last word of 0 counts as no choice made, so all ordinary rules start ticked; the
    // components rule needs its own bit to be set. After a run with 0x101, only the rules 0x100
    // and 0x1 are ticked again.
    const bool ticked =
        bit == 0
        || (bit == COMPONENTS_RULE ? (g_LastCheckWord & bit) != 0
                                   : g_LastCheckWord == 0 || (g_LastCheckWord & bit));
    item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    return item;
}

void CValidationWindow::BuildRuleTree()
{
    m_RuleTree->clear();
    m_ComponentsOffered = m_Document.GetBiLevelImage() != nullptr;
    auto* root = new QTreeWidgetItem(m_RuleTree, {QStringLiteral("Validation Options")});
    root->setData(0, BIT_ROLE, 0);
    root->setFlags(root->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    // Must be done while the root has no children: set later, the tick would spread downwards and
    // overwrite the remembered choices.
    root->setCheckState(0, Qt::Checked);
    QTreeWidgetItem* general = nullptr;
    for (const RuleGroup& group : RULE_GROUPS) {
        QTreeWidgetItem* item = AddRule(root, group.caption, "", 0);
        for (const Rule& rule : group.rules)
            AddRule(item, rule.caption, rule.description, rule.bit);
        if (!general)
            general = item;
        // Compared by text, so it must match the caption in RULE_GROUPS; InsertComponentsRule adds
        // its entry under the item found here.
        if (std::string_view(group.caption) == "Region Specific Checks")
            m_RegionGroup = item;
    }
    if (m_ComponentsOffered)
        InsertComponentsRule();
    root->setExpanded(true);
    general->setExpanded(true);
    m_RuleTree->scrollToItem(root);
}

void CValidationWindow::InsertComponentsRule()
{
    AddRule(m_RegionGroup, COMPONENTS.caption, COMPONENTS.description, COMPONENTS.bit);
}

// May be called repeatedly: the flag, also set by BuildRuleTree when the image was there from the
// start, keeps the entry from appearing twice.
void CValidationWindow::AddComponentsCheck()
{
    if (m_ComponentsOffered)
        return;
    m_ComponentsOffered = true;
    InsertComponentsRule();
}

// Combines the bits of all fully ticked items. A partly ticked group is skipped, which loses
// nothing, since groups carry bit 0 and their ticked rules are visited on their own.
int CValidationWindow::CollectCheckWord() const
{
    int word = 0;
    for (QTreeWidgetItemIterator it(m_RuleTree); *it; ++it)
        if ((*it)->checkState(0) == Qt::Checked)
            word |= (*it)->data(0, BIT_ROLE).toInt();
    return word;
}

// Stores the choices for the next window and starts the validator through the document. Nothing
// happens while another algorithm runs or when there is no layout.
void CValidationWindow::Validate()
{
    if (m_Document.IsAlgorithmRunning() || !m_Document.GetDocumentLayout())
        return;
    m_Status->setPlainText(QStringLiteral("Please wait, validation in progress..."));
    g_LastCheckWord = CollectCheckWord();
    int filter = 0;
    for (int i = 0; i < 4; ++i) {
        g_LastLevels[i] = m_Levels[i]->isChecked();
        // Bit 0 stands for regions, 1 for text lines, 2 for words and 3 for glyphs; regions and
        // words alone give 1 + 4 = 5.
        if (g_LastLevels[i])
            filter |= 1 << i;
    }
    auto* validator =
        new CDocLayoutValidator(m_Document.GetDocumentLayout(),
                                dynamic_cast<COpenCvBiLevelImage*>(m_Document.GetBiLevelImage()),
                                g_LastCheckWord, filter, m_TextFilter);
    // The document owns a validator it started.
    if (!m_Document.RunAlgorithmNoUndo(validator))
        delete validator;
}

// The caller must hold m_ResultsLock; it is not taken here because a std::mutex cannot be locked
// twice by one thread. The list of deleted objects goes too, as its keys point to messages about
// to be dropped.
void CValidationWindow::StopListening()
{
    for (const auto& listened : m_Listened)
        listened.first->RemoveListener(this);
    m_Listened.clear();
    m_Deleted.clear();
}

// Notes that the message refers to the object; the caller must hold m_ResultsLock. The window
// registers once per object however many findings name it, so three findings on one word give one
// listener and a list of three messages.
void CValidationWindow::Listen(CRegion* object, CValidationMessage* message)
{
    const auto [listened, first] = m_Listened.try_emplace(object);
    if (first)
        object->AddListener(this);
    listened->second.push_back(message);
}

// Drops the shown results in a fixed order: first the items that point to the messages, then the
// listeners, then the messages. It takes m_ResultsLock itself, so no caller may hold it.
void CValidationWindow::ClearResults()
{
    // Done before locking, because a change of the current item can lead through OnResultSelected
    // to ObjectOf, which takes the same lock.
    m_ResultTree->clear();
    std::lock_guard<std::mutex> guard(m_ResultsLock);
    StopListening();
    m_Results.reset();
}

void CValidationWindow::ShowResults(CValidationMessageTree results)
{
    if (CEditorHost* host = m_Document.GetHost())
        host->Log(m_Document.GetTitle(), CUniString("Init validation dialogue"));
    ClearResults();
    // Only a run that did not finish, as when memory ran out, has no result.
    if (!results) {
        m_Status->setPlainText(QLatin1String(FAILED_STATUS));
        return;
    }
    // Painted once for all items, which share them: the toolkit does not survive running out of
    // memory while it paints one, as it may in a large tree.
    const std::array<QIcon, 6> icons = {ResultIcon(0), ResultIcon(1), ResultIcon(2),
                                        ResultIcon(3), ResultIcon(4), ResultIcon(5)};
    // A unique_lock rather than a guard, since it has to be released early on both ways out below.
    std::unique_lock<std::mutex> guard(m_ResultsLock);
    m_Results = std::move(results);
    // Fills one item and then its children, depth first. A generic lambda cannot name itself, so
    // it is handed in as its own first argument.
    const auto add = [this, &icons](auto& self, CValidationMessage& message,
                                    QTreeWidgetItem* item) -> void {
        item->setText(0, message.GetCaption());
        item->setIcon(0, icons[static_cast<std::size_t>(ImageIndex(message))]);
        item->setData(0, MESSAGE_ROLE, QVariant::fromValue(reinterpret_cast<quintptr>(&message)));
        // Only region messages are followed. Border and print space findings need no object, as
        // choosing them just switches the display mode.
        if (message.GetType() == CValidationMessage::TYPE_REGION && message.GetMsgObject())
            Listen(static_cast<CRegion*>(message.GetMsgObject()), &message);
        for (int i = 0; i < message.GetChildCount(); ++i)
            self(self, *message.GetChild(i), new QTreeWidgetItem(item));
    };
    try {
        auto* root = new QTreeWidgetItem(m_ResultTree);
        add(add, *m_Results, root);
    } catch (const std::bad_alloc&) {
        // A tree too large to show is dropped whole, which gives its memory back.
        guard.unlock();
        ClearResults();
        m_Status->setPlainText(QLatin1String(FAILED_STATUS));
        return;
    }
    guard.unlock();
    QTreeWidgetItem* root = m_ResultTree->topLevelItem(0);
    root->setExpanded(true);
    for (int i = 0; i < root->childCount(); ++i)
        root->child(i)->setExpanded(true);
    // This can signal OnResultSelected, which is why the lock was released above. The direct call
    // that follows fills the status box even when the root was already current and no signal
    // comes.
    m_ResultTree->setCurrentItem(root);
    OnResultSelected();
}

// Shows the description of the current finding and leads the view to its object: display level
// first, then the tool, then the selection.
void CValidationWindow::OnResultSelected()
{
    // The view and the document are not to be touched any more once the window is being torn down.
    if (m_BeingDestroyed)
        return;
    QTreeWidgetItem* item = m_ResultTree->currentItem();
    if (!item)
        return;
    auto* message =
        reinterpret_cast<CValidationMessage*>(item->data(0, MESSAGE_ROLE).value<quintptr>());
    if (!message)
        return;
    m_Status->setPlainText(message->GetDescription());
    // The layout is the worker's until the run ends: its objects may be on their way out.
    if (m_Document.IsAlgorithmRunning())
        return;
    switch (message->GetType()) {
    case CValidationMessage::TYPE_BORDER:
        m_View.SetDisplayMode(CDisplayMode::BORDER);
        break;
    case CValidationMessage::TYPE_PRINTSPACE:
        m_View.SetDisplayMode(CDisplayMode::PRINTSPACE);
        break;
    case CValidationMessage::TYPE_REGION:
        if (CRegion* object = ObjectOf(*message)) {
            const CDisplayMode* mode = ModeOfObjectType(object->GetTypeId());
            // The level change already falls back to the default tool where the tool cannot
            // stay, and the image edit asks first whether to drop its strokes: a No is final.
            const bool levelLeavesTool = mode && !ToolModeSurvivesLevelChange(m_View.GetToolMode());
            if (mode)
                m_View.SetDisplayMode(*mode);
            if (!levelLeavesTool)
                m_View.SetToolMode(m_View.GetDefaultToolMode(), true);
            m_View.SelectObjectById(object->GetId(), true, true);
        }
        break;
    default:
        break;
    }
}

CValidationMessage* CValidationWindow::CurrentMessage() const
{
    const QTreeWidgetItem* item = m_ResultTree->currentItem();
    return item ? reinterpret_cast<CValidationMessage*>(
               item->data(0, MESSAGE_ROLE).value<quintptr>())
                : nullptr;
}

// Gives the region a finding is about, or null. If the region was deleted, one with the same level
// and id is looked up in the layout, and when found the finding is tied to it again: pointer set,
// listener registered, deletion entry removed. Takes m_ResultsLock, so it must not be called with
// the lock held.
CRegion* CValidationWindow::ObjectOf(CValidationMessage& message)
{
    if (auto* object = static_cast<CRegion*>(message.GetMsgObject()))
        return object;
    std::lock_guard<std::mutex> guard(m_ResultsLock);
    const auto deleted = m_Deleted.find(&message);
    // The layout is the worker's while a run goes: what it holds may be on its way out.
    if (deleted == m_Deleted.end() || m_Document.IsAlgorithmRunning()
        || !m_Document.GetDocumentLayout())
        return nullptr;
    CRegion* object = m_Document.GetDocumentLayout()->FindRegion(deleted->second);
    if (!object)
        return nullptr;
    message.SetMsgObject(object);
    Listen(object, &message);
    m_Deleted.erase(deleted);
    return object;
}

// Tells whether the view still presents the finding as OnResultSelected left it. Modes are
// compared by address, as each is one shared object. A region counts as shown only if it is the
// sole selection on its own level.
bool CValidationWindow::IsShown(CValidationMessage& message)
{
    switch (message.GetType()) {
    case CValidationMessage::TYPE_BORDER:
        return &m_View.GetDisplayMode() == &CDisplayMode::BORDER;
    case CValidationMessage::TYPE_PRINTSPACE:
        return &m_View.GetDisplayMode() == &CDisplayMode::PRINTSPACE;
    case CValidationMessage::TYPE_REGION: {
        CRegion* object = ObjectOf(message);
        if (!object || m_View.GetDisplayMode().GetObjectType() != object->GetTypeId())
            return false;
        const std::unique_ptr<std::vector<CRegion*>> selected = m_View.GetSelectedRegions();
        return selected && selected->size() == 1 && selected->front() == object;
    }
    default:
        // Other messages have nothing to show on the page, so there is nothing to repeat.
        return true;
    }
}

// Brings the page's view to the front with the current finding on it, called by a double click or
// by Enter in the result tree.
void CValidationWindow::GoToResult()
{
    CValidationMessage* message = CurrentMessage();
    // The view's interface need not be a widget; without one there is no window to give the
    // keyboard to.
    auto* view = dynamic_cast<QWidget*>(&m_View);
    if (!view || !message || m_Document.IsAlgorithmRunning())
        return;
    const bool leadsSomewhere =
        message->GetType() == CValidationMessage::TYPE_BORDER
        || message->GetType() == CValidationMessage::TYPE_PRINTSPACE
        || (message->GetType() == CValidationMessage::TYPE_REGION && ObjectOf(*message));
    if (!leadsSomewhere) {
        // A finding whose object was deleted says so rather than doing nothing.
        if (const auto deleted = m_Deleted.find(message); deleted != m_Deleted.end())
            m_Status->setPlainText(QString::fromLatin1(GONE_STATUS).arg(deleted->second.m_Id));
        return;
    }
    // The finding may belong to a page behind the active one, whose view the user changed since
    // the finding was picked: its window comes to the front and shows the finding again.
    HandKeyboardTo(*view);
    // Repeated only when needed, because showing a finding again would also put the user's tool
    // back to the default.
    if (!IsShown(*message))
        OnResultSelected();
}

// Called by a listened region on its way out. Every finding about it loses its pointer and gets
// the region's identifier instead, from which ObjectOf can find a successor and GoToResult can
// name the lost object.
void CValidationWindow::RegionDeleted(CRegion* region)
{
    std::lock_guard<std::mutex> guard(m_ResultsLock);
    const auto listened = m_Listened.find(region);
    if (listened == m_Listened.end())
        return;
    // By level and id alone: the objects above it may be going too.
    CRegionIdentifier identifier;
    identifier.m_Id = region->GetId();
    identifier.m_Type = region->GetTypeId();
    for (CValidationMessage* message : listened->second) {
        message->SetMsgObject(nullptr);
        m_Deleted[message] = identifier;
    }
    // The region is going away, so its entry must not stay: StopListening would later call
    // RemoveListener on a dead pointer.
    m_Listened.erase(listened);
}

void CValidationWindow::SavePosition()
{
    if (CEditorHost* host = m_Document.GetHost()) {
        host->SetIntGuiParam(PARAM_LEFT, x());
        host->SetIntGuiParam(PARAM_TOP, y());
    }
}

// The common way out for the Close button, Escape and the title bar. The findings are dropped,
// which also ends the listening, while the rule ticks stay for the next opening.
void CValidationWindow::reject()
{
    if (CEditorHost* host = m_Document.GetHost())
        host->Log(m_Document.GetTitle(), CUniString("Close validation dialogue"));
    ClearResults();
    m_Status->setPlainText(QLatin1String(INITIAL_STATUS));
    QDialog::reject();
}

void CValidationWindow::closeEvent(QCloseEvent* event)
{
    // Refused here so that the window is closed in one place only, by reject with its clean-up.
    event->ignore();
    reject();
}

// Sorts out keys before the focused child sees them: Enter in the result tree first, then keys a
// text field needs, then those passed on to the main frame. Anything else goes the normal way.
bool CValidationWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Accepting the ShortcutOverride makes Qt deliver the key as an ordinary press instead of
    // running a shortcut, so that event has to be handled together with the press and the release.
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease
        || type == QEvent::ShortcutOverride) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        // Enter among the findings goes to the current one; as the dialog's default key it would
        // validate again and put the tree back to its start. Before the first validation it
        // validates.
        if (watched == m_ResultTree && m_ResultTree->currentItem()
            && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)) {
            if (type == QEvent::KeyPress)
                GoToResult();
            event->accept();
            return true;
        }
        // The status box keeps the keypad's characters and its editing keys.
        if (watched->isWidgetType() && IsTextFieldKey(static_cast<QWidget*>(watched), key))
            return QDialog::eventFilter(watched, event);
        if (IsFrameKey(key)) {
            // All three events are swallowed, but only the press acts; otherwise one key stroke
            // would run its command several times.
            if (type == QEvent::KeyPress)
                TriggerShortcut(parentWidget() ? parentWidget()->window() : nullptr, key);
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace Ostrel
