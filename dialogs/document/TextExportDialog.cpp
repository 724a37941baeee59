/*
 * Lets the user choose, order and edit the text of a page's regions, then copy it or save it as a
 * UTF-8 file. Control runs one way: the filters go into m_Collector, FullRefresh collects the
 * regions and fills the list, and RebuildPreview assembles the text and shows it. When the user
 * moves or removes entries, the list widget leads instead and is written back to the collector
 * before the preview is rebuilt. Each rebuild replaces what was typed into the preview. Copying
 * and saving both take their text from ExportText, which tells an edited preview from an untouched
 * one.
 */
#include "dialogs/document/TextExportDialog.h"

#include "document/DisplayMode.h"
#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextRegionInfo.h"
#include "platform/FilePaths.h"
#include "platform/FileReplacement.h"
#include "platform/gui/FontCache.h"
#include "platform/gui/PromptService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace Ostrel {

namespace {

// The item data under this role is the region's address as a quintptr; FullRefresh writes it, and
// RegionListToCollector and OnRegionSelected cast it back, so the type must stay the same in all
// three.
constexpr int REGION_ROLE = Qt::UserRole;

QPushButton* Button(const char* text, int id, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QStringLiteral("button_%1").arg(id));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    button->setAutoDefault(false);
    return button;
}

QCheckBox* CheckBox(const char* text, int id, QWidget* parent)
{
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(QStringLiteral("check_%1").arg(id));
    return box;
}

QString FileNamePart(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole name stays;
    // "/a/b.xml" gives "b.xml".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString WithTxt(const QString& path)
{
    // The comparison minds letter case: "a.txt" stays as it is, while "a" becomes "a.txt" and
    // "a.TXT" becomes "a.TXT.txt". Applying it twice changes nothing more, so OnSave and SaveText
    // arrive at the same name.
    return path.endsWith(QLatin1String(".txt")) ? path : path + QStringLiteral(".txt");
}

// The index of the first half of a surrogate pair that stands alone (typed by its code), -1
// when there is none: UTF-8 has no form for it.
qsizetype FirstLoneSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A complete pair is stepped over as a whole. Any other surrogate is reported, be it a
        // first half without its second or a second half without its first: for the units 0041
        // D83D DE00 D83D the result is 3.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            return i;
    }
    return -1;
}

} // namespace

// Builds the widgets, gives them the collector's settings and only then connects the signals, so
// that setting the initial state runs no handler. The closing FullRefresh does the first fill in
// one go. Child widgets belong to the dialog through Qt's parent ownership.
CTextExportDialog::CTextExportDialog(CQuilloraDoc& document, CValidator* schemaValidator,
                                     CQuilloraView& view, QWidget* parent)
    : QDialog(parent),
      m_Document(document),
      m_View(view),
      m_Collector(document.GetDocumentLayout(), schemaValidator)
{
    setObjectName(QStringLiteral("dialog_566"));
    setWindowTitle(QStringLiteral("Text Exporter"));
    resize(900, 620);
    const QFont* captionFont = CFontCache::GetFont(CUniString("Arial"), 23, false);
    const auto caption = [this, captionFont](const char* text, int id) {
        auto* label = new QLabel(QString::fromUtf8(text), this);
        label->setObjectName(QStringLiteral("static_%1").arg(id));
        if (captionFont)
            label->setFont(*captionFont);
        return label;
    };
    auto* grid = new QGridLayout(this);

    auto* left = new QVBoxLayout;
    left->addWidget(caption("Text Types", 1016));
    m_Types = new QListWidget(this);
    m_Types->setObjectName(QStringLiteral("list_1071"));
    m_Types->setSelectionMode(QAbstractItemView::MultiSelection);
    left->addWidget(m_Types);
    auto* typeButtons = new QHBoxLayout;
    QPushButton* all = Button("All", 1033, this);
    QPushButton* none = Button("None", 1034, this);
    typeButtons->addWidget(all);
    typeButtons->addWidget(none);
    left->addLayout(typeButtons);
    m_ReadingOrderOnly = CheckBox("Use only regions that are in reading order", 1073, this);
    left->addWidget(m_ReadingOrderOnly);
    left->addWidget(caption("Level", 1017));
    auto* levels = new QButtonGroup(this);
    const char* const levelNames[4] = {"Regions", "Text Lines", "Words", "Glyphs"};
    constexpr int levelIds[4] = {1013, 1014, 1015, 1018};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(levelNames[i]), this);
        radio->setObjectName(QStringLiteral("radio_%1").arg(levelIds[i]));
        radio->setChecked(i == 0);
        // The button ids 1 to 4 equal the collector's LEVEL_ constants in the same order, so the
        // clicked id can go into m_Level unchanged. A new or moved level name has to keep this
        // match.
        levels->addButton(radio, i + 1);
        left->addWidget(radio);
    }
    m_ExtraLineBreak = CheckBox("Insert extra line break after each region", 1076, this);
    left->addWidget(m_ExtraLineBreak);
    left->addStretch();
    grid->addLayout(left, 0, 0);

    auto* middle = new QVBoxLayout;
    middle->addWidget(caption("Selected Regions", 1011));
    m_Regions = new QListWidget(this);
    m_Regions->setObjectName(QStringLiteral("list_1072"));
    if (const QFont* font = CFontCache::GetFont(CUniString(CFontCache::UI_FACE), 13, false))
        m_Regions->setFont(*font);
    middle->addWidget(m_Regions);
    auto* regionButtons = new QHBoxLayout;
    m_MoveUp = Button("Move up", 1031, this);
    m_MoveDown = Button("Move down", 1032, this);
    m_Remove = Button("Remove", 1074, this);
    QPushButton* resetList = Button("Reset list", 1075, this);
    for (QPushButton* button : {m_MoveUp, m_MoveDown, m_Remove, resetList})
        regionButtons->addWidget(button);
    middle->addLayout(regionButtons);
    grid->addLayout(middle, 0, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(caption("Text Preview", 1012));
    m_Preview = new QPlainTextEdit(this);
    m_Preview->setObjectName(QStringLiteral("edit_1028"));
    if (const QFont* font = CFontCache::GetFont(CUniString(CFontCache::UI_FACE), 17, false))
        m_Preview->setFont(*font);
    right->addWidget(m_Preview);
    auto* previewButtons = new QHBoxLayout;
    QPushButton* resetText = Button("Reset text", 1078, this);
    QPushButton* copy = Button("Copy to clipboard", 1079, this);
    QPushButton* save = Button("Save to file", 1080, this);
    for (QPushButton* button : {resetText, copy, save})
        previewButtons->addWidget(button);
    right->addLayout(previewButtons);
    grid->addLayout(right, 0, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 2);
    QPushButton* close = Button("Close", 1, this);
    grid->addWidget(close, 1, 2, Qt::AlignRight);

    for (const CTextCollector::CTextType& type : m_Collector.GetTextTypes()) {
        auto* item = new QListWidgetItem(type.name, m_Types);
        // The item is already in the list through its constructor, which it must be for
        // setSelected to have an effect.
        item->setSelected(type.selected);
    }
    // NoUpdate makes the first row current without touching which types are selected.
    if (m_Types->count() > 0)
        m_Types->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    m_ReadingOrderOnly->setChecked(m_Collector.IsReadingOrderOnly());
    m_ExtraLineBreak->setChecked(m_Collector.IsExtraLineBreak());

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // A changed type selection alters which regions are collected, so the collector must have the
    // new selection before FullRefresh runs. The refresh also drops the user's moves and removals.
    connect(m_Types, &QListWidget::itemSelectionChanged, this, [this] {
        ApplyTypeSelection();
        FullRefresh();
    });
    // All and None only change the list's selection; its itemSelectionChanged signal then does the
    // rest.
    connect(all, &QPushButton::clicked, m_Types, &QListWidget::selectAll);
    connect(none, &QPushButton::clicked, m_Types, &QListWidget::clearSelection);
    connect(m_ReadingOrderOnly, &QCheckBox::toggled, this, [this](bool on) {
        m_Collector.SetReadingOrderOnly(on);
        FullRefresh();
    });
    // This switch changes only the separators, so the region list with the user's order is kept
    // and just the text is rebuilt.
    connect(m_ExtraLineBreak, &QCheckBox::toggled, this, [this](bool on) {
        m_Collector.SetExtraLineBreak(on);
        RebuildPreview();
    });
    connect(m_Regions, &QListWidget::currentRowChanged, this, &CTextExportDialog::OnRegionSelected);
    connect(m_MoveUp, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(m_MoveDown, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(m_Remove, &QPushButton::clicked, this, [this] {
        // takeItem hands the item over to the caller, hence the delete. With no current row it
        // returns null, which delete accepts.
        delete m_Regions->takeItem(m_Regions->currentRow());
        RegionListToCollector();
        UpdateButtons();
        RebuildPreview();
    });
    // Collecting anew brings back removed regions and the original order, under the filters now
    // set.
    connect(resetList, &QPushButton::clicked, this, &CTextExportDialog::FullRefresh);
    connect(levels, &QButtonGroup::idClicked, this, [this](int level) {
        m_Level = level;
        RebuildPreview();
    });
    connect(resetText, &QPushButton::clicked, this, &CTextExportDialog::RebuildPreview);
    connect(copy, &QPushButton::clicked, this, [this] {
        m_Preview->selectAll();
        // The clipboard gets ExportText and not the editor's selection, whose plain text would
        // lose non-breaking spaces.
        QGuiApplication::clipboard()->setText(ExportText());
        QTextCursor cursor = m_Preview->textCursor();
        // Moving the cursor without keeping its anchor removes the selection made above.
        cursor.movePosition(QTextCursor::Start);
        m_Preview->setTextCursor(cursor);
    });
    connect(save, &QPushButton::clicked, this, &CTextExportDialog::OnSave);
    FullRefresh();
    m_View.SetDisplayMode(CDisplayMode::REGIONS);
}

QString CTextExportDialog::RegionEntry(const CUniString& id, const CUniString& type,
                                       const CUniString& text)
{
    QString entry = QStringLiteral("Region %1 (%2) ").arg(id, type);
    // Each character short of 18 in id and type together adds two spaces. For "r1" and "heading"
    // that is 18 - 2 - 7 = 9, so 18 spaces follow; from 18 characters on there are none.
    const int missing = 18 - static_cast<int>(id.size()) - static_cast<int>(type.size());
    if (missing > 0)
        entry += QString(2 * missing, QLatin1Char(' '));
    QString shown = text;
    // The length is measured before line breaks become spaces, so a "\r\n" counts as two. A text
    // of 30 units is shown whole; one of 31 is cut to 30, or to 29 before a split pair, and gets
    // the dots.
    if (shown.size() > 30) {
        // The cut does not split a character beyond the basic plane: its half would show as a
        // broken character.
        const qsizetype keep = shown.at(29).isHighSurrogate() ? 29 : 30;
        shown = shown.left(keep).replace(QStringLiteral("\r\n"), QStringLiteral(" "))
                + QStringLiteral("...");
    } else {
        shown.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    }
    return entry + shown;
}

QString CTextExportDialog::ProposedFileName(const CUniString& layoutFileName,
                                            const CUniString& imageFileName)
{
    const QString layout = FileNamePart(layoutFileName);
    // The name ends at the first ".xml", so "page.xml" gives "page". A match at 0 would leave an
    // empty name and is passed over, in which case the image name is tried.
    if (const qsizetype at = layout.indexOf(QLatin1String(".xml")); at > 0)
        return layout.left(at);
    for (const char* extension : {".tiff", ".tif"})
        if (const qsizetype at = imageFileName.indexOf(QLatin1String(extension)); at > 0)
            return imageFileName.left(at);
    // Neither name was usable, so the file dialog opens without a proposal.
    return QString();
}

bool CTextExportDialog::SaveText(const QString& path, const QString& text, QString* error)
{
    const QString target = WithTxt(path);
    // The editor shows bare line feeds; the file separates lines with CR LF.
    QString lines = text;
    // Existing CR LF pairs are reduced first; otherwise the later replacement would turn them into
    // CR CR LF. "a\r\nb\nc" becomes "a\nb\nc" here and "a\r\nb\r\nc" in the file.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (const qsizetype at = FirstLoneSurrogate(lines); at >= 0) {
        // Written, it would become another character.
        if (error)
            *error = QStringLiteral("Line %1 holds half of a character (U+%2), which a UTF-8 file "
                                    "cannot hold.")
                         .arg(lines.left(at).count(QLatin1Char('\n')) + 1)
                         .arg(QString::number(lines.at(at).unicode(), 16).toUpper());
        return false;
    }
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The file starts with the UTF-8 byte order mark.
    return WriteFileReplacing(target, QByteArray("\xEF\xBB\xBF") + lines.toUtf8(), error);
}

QString CTextExportDialog::PreviewText() const
{
    // The plain-text form would turn non-breaking spaces into plain ones.
    QString text = m_Preview->document()->toRawText();
    // Raw text marks the end of a block with U+2029, which the callers expect as a line feed.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// An untouched preview exports the text as the collector built it, so anything the editor changed
// while taking it in does not reach the output. Once the user has edited, the editor's content
// counts. Either way the lines are separated by bare line feeds, and SaveText puts in the CR LF.
QString CTextExportDialog::ExportText() const
{
    const QString shown = PreviewText();
    return shown == m_ShownText
               ? QString(m_BuiltText).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
               : shown;
}

// Sends the state of each entry, selected or not, since the collector keeps its old value for a
// type it is not told about. The entry's text serves as the type name.
void CTextExportDialog::ApplyTypeSelection()
{
    for (int i = 0; i < m_Types->count(); ++i)
        m_Collector.SetTypeSelected(CUniString(m_Types->item(i)->text()),
                                    m_Types->item(i)->isSelected());
}

void CTextExportDialog::FullRefresh()
{
    m_Collector.CollectRegions();
    // While the list is cleared and filled, currentRowChanged must not reach OnRegionSelected,
    // which would change the selection in the view. The buttons are therefore updated by hand
    // below.
    const QSignalBlocker blocker(m_Regions);
    m_Regions->clear();
    for (CLayoutRegion* region : m_Collector.GetRegions()) {
        CTextRegionInfo* info = TextRegionInfoOf(region);
        const CUniString type = info && info->IsTextTypeSet() ? info->GetTextType() : CUniString();
        // The entry shows the text stored at the region itself, whatever level is chosen for the
        // export.
        auto* item = new QListWidgetItem(
            RegionEntry(region->GetId(), type, info ? info->GetTextUnicode() : CUniString()),
            m_Regions);
        // The list only borrows the region, so the address is good for as long as the layout keeps
        // that region.
        item->setData(REGION_ROLE, QVariant::fromValue(reinterpret_cast<quintptr>(region)));
    }
    UpdateButtons();
    RebuildPreview();
}

void CTextExportDialog::UpdateButtons()
{
    // The row is -1 when nothing is current, which turns all three buttons off. In a list of
    // three, row 0 cannot move up and row 2 cannot move down.
    const int row = m_Regions->currentRow();
    m_MoveUp->setEnabled(row > 0);
    m_MoveDown->setEnabled(row >= 0 && row < m_Regions->count() - 1);
    m_Remove->setEnabled(row >= 0);
}

void CTextExportDialog::RebuildPreview()
{
    m_BuiltText = m_Collector.BuildText(m_Level);
    m_Preview->setPlainText(m_BuiltText);
    // Read back from the editor after setPlainText, so that ExportText later compares two texts
    // that went through the same conversion. m_BuiltText itself would differ at once through its
    // CR LF line ends.
    m_ShownText = PreviewText();
}

// Makes the collector's list match the widget in content and order. It has to run after a move or
// removal and before RebuildPreview, which reads only the collector. Clearing drops pointers, not
// regions.
void CTextExportDialog::RegionListToCollector()
{
    std::vector<CLayoutRegion*>& regions = m_Collector.GetRegions();
    regions.clear();
    for (int i = 0; i < m_Regions->count(); ++i)
        regions.push_back(reinterpret_cast<CLayoutRegion*>(
            m_Regions->item(i)->data(REGION_ROLE).value<quintptr>()));
}

void CTextExportDialog::OnRegionSelected()
{
    UpdateButtons();
    // The current item is null once the last entry is gone; the view then keeps its selection.
    if (QListWidgetItem* item = m_Regions->currentItem()) {
        auto* region = reinterpret_cast<CLayoutRegion*>(item->data(REGION_ROLE).value<quintptr>());
        // Comes first, so that it cannot undo the selection made on the next line.
        m_View.SelectAll(false);
        m_View.SelectObjectById(region->GetId(), true, true);
    }
}

void CTextExportDialog::MoveSelected(int step)
{
    const int row = m_Regions->currentRow();
    const int target = row + step;
    // Covers a missing current row and both ends of the list: row 0 with step -1 gives target -1,
    // and the last row with step 1 gives the count.
    if (row < 0 || target < 0 || target >= m_Regions->count())
        return;
    {
        // Taking the item out makes another row current for a moment; unblocked, that would select
        // a different region in the view.
        const QSignalBlocker blocker(m_Regions);
        QListWidgetItem* item = m_Regions->takeItem(row);
        // The target counts rows after the removal. In A B C D, moving B down takes it from row 1,
        // leaving A C D, and inserting at 2 gives A C B D.
        m_Regions->insertItem(target, item);
        m_Regions->setCurrentRow(target);
    }
    RegionListToCollector();
    UpdateButtons();
    RebuildPreview();
}

void CTextExportDialog::OnSave()
{
    CEditorHost* host = m_Document.GetHost();
    // The host supplies the prompts, so without one there is no way to ask for a file name.
    if (!host)
        return;
    CDocumentLayout* layout = m_Document.GetDocumentLayout();
    const char* image = layout ? layout->GetImageFileNameCol() : nullptr;
    // A missing layout or image name is passed as an empty string, so the proposal then rests on
    // the document's own file name.
    const QString proposal = ProposedFileName(m_Document.GetXmlFilePath(),
                                              CUniString(QString::fromUtf8(image ? image : "")));
    // Beside the page: a bare name would start in the folder the program was started in.
    const QString path = host->GetPrompts().AskSaveFile(QStringLiteral("Save to file"),
                                                        QStringLiteral("Text File (*.txt)"),
                                                        proposal, m_Document.GetSaveFolder());
    if (path.isEmpty())
        return;
    // The file dialog asked about the name as typed; the ".txt" added here may name another
    // file that exists.
    const QString target = WithTxt(path);
    // Asked only when the suffix was added and something of that name exists: "page" was typed and
    // "page.txt" is there. No is the preset answer, and any answer but Yes ends the save with
    // nothing written.
    if (target != path && KindOfFile(target) != FileKind::Missing
        && host->GetPrompts().ShowMessage(
               {QStringLiteral("Save to file"),
                QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(target),
                PromptButtons::YesNo, PromptIcon::Warning, PromptAnswer::No})
               != PromptAnswer::Yes)
        return;
    QString error;
    // SaveText completes the path itself and so writes to the same target that was asked about. On
    // failure the message names that file and the dialog stays open with the text intact.
    if (!SaveText(path, ExportText(), &error))
        host->GetPrompts().ShowMessage(
            {QStringLiteral("Save to file"),
             QStringLiteral("The text could not be saved to %1:\n%2").arg(target, error),
             PromptButtons::Ok, PromptIcon::Error});
}

} // namespace Ostrel
