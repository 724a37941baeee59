/*
 * Builds the dialog that sets up a Tesseract run on a document and starts it. The constructor
 * derives the offered choices from the view's display mode, the target object, the text-only flag
 * and the images present; the OCR language list comes from a cache shared by all dialogs. Run
 * gathers the choices into a settings object, first settling which image file the engine gets,
 * since an empty path there ends the attempt. It then creates the undo operation, clears the
 * target under the document lock and hands the algorithm to the document. The order matters:
 * nothing is cleared until the document confirms that the operation can be rolled back.
 */
#include "dialogs/document/PageAnalysisDialog.h"

#include "document/DisplayMode.h"
#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "document/TesseractPageAnalysisAndOcr.h"
#include "document/undo/Operation.h"
#include "document/undo/OperationHistory.h"
#include "foundation/MsXmlParameterReader.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "imaging/ImageFiles.h"
#include "imaging/OpenCvImage.h"
#include "layout/LayoutRegion.h"
#include "layout/Region.h"
#include "layout/TextRegionInfo.h"
#include "platform/FileNameBytes.h"
#include "platform/gui/PromptService.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace Ostrel {

namespace {

// One row of the depth list: the label shown and the mode string that OnRun passes to the engine
// run.
struct DepthEntry
{
    const char* text;
    const char* mode;
    // Left out of a text-only dialog.
    bool notTextOnly;
};

// A text-only dialog hides the list and runs with its first remaining row, so the order of the
// rows and their flags decide the mode. Here the first row drops out and ocr-words is used.
constexpr DepthEntry LINE_ENTRIES[] = {
    {"Text lines with text", "ocr-lines", true},
    {"Words and lines with text", "ocr-words", false},
    {"Glyphs, words and lines with text", "ocr-glyphs", false},
};
constexpr DepthEntry WORD_ENTRIES[] = {
    {"Words with text", "ocr-words", true},
    {"Glyphs and words with text", "ocr-glyphs", false},
};
constexpr DepthEntry GLYPH_ENTRIES[] = {
    {"Glyphs with text", "ocr-glyphs", false},
};
// Used for every display mode other than text lines, words and glyphs. In a text-only dialog the
// first two rows drop out, which makes ocr-lines the mode used.
constexpr DepthEntry PAGE_ENTRIES[] = {
    {"Regions (layout only)", "layout", true},
    {"Regions with text", "ocr-regions", true},
    {"Text lines and regions with text", "ocr-lines", false},
    {"Words, lines and regions with text", "ocr-words", false},
    {"Glyphs, words, lines and regions with text", "ocr-glyphs", false},
};

// A unique_ptr calls its deleter only for a pointer that is not null, so the map needs no check
// here.
struct CLanguageListDeleter
{
    void operator()(CParameterMap* map) const
    {
        map->DeleteAll();
        delete map;
    }
};

// The language list of one OCR data folder (the program has one), shared by every dialog until
// the program ends.
struct CLanguageList
{
    // The folder that the map belongs to, kept even when reading its list failed.
    CUniString folder;
    std::unique_ptr<CParameterMap, CLanguageListDeleter> map;
};

// The list is created on the first call and destroyed at program exit, so the maps handed out from
// it must not be deleted by a dialog.
CLanguageList& LanguageList()
{
    static CLanguageList list;
    return list;
}

// The text region whose primary language names the target's language; null for a glyph.
CTextRegionInfo* TextRegionOf(CRegion* target)
{
    // The target must not be null; PreselectLanguage checks that. A text line is one step below
    // its region and a word two steps, by way of its line.
    CRegion* region = target;
    if (target->GetTypeId() == CRegion::TYPE_TEXT_LINE)
        region = target->GetParent();
    else if (target->GetTypeId() == CRegion::TYPE_WORD)
        region = target->GetParent() ? target->GetParent()->GetParent() : nullptr;
    else if (target->GetTypeId() != CRegion::TYPE_LAYOUT_REGION)
        return nullptr;
    // A missing parent arrives here as null, which dynamic_cast passes on as null, so one test
    // covers both that and a region of another kind.
    auto* layoutRegion = dynamic_cast<CLayoutRegion*>(region);
    if (!layoutRegion || layoutRegion->GetType() != CLayoutRegion::TYPE_TEXT)
        return nullptr;
    return dynamic_cast<CTextRegionInfo*>(layoutRegion->GetRegionInfo());
}

} // namespace

// Returns the cached language list, reading it on first use, or null for an empty folder or a
// failed read. The list keeps ownership: a call with a different folder deletes the map that
// earlier callers received.
const CParameterMap* CPageAnalysisDialog::LoadOcrLanguages(const CUniString& ocrDataFolder)
{
    CLanguageList& list = LanguageList();
    if (list.folder != ocrDataFolder) {
        list.folder = ocrDataFolder;
        list.map.reset();
    }
    // Only a map that was read counts as cached. After a failed read the folder matches but the
    // map is still null, so the next dialog tries the file again.
    if (list.map || ocrDataFolder.isEmpty())
        return list.map.get();
    CUniString path = ocrDataFolder;
    if (!path.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    path.append(QStringLiteral("languages.xml"));
    CMsXmlParameterReader reader;
    list.map.reset(reader.ReadParameters(path.ToC_Str()));
    if (list.map) {
        // Sorting happens once, before any dialog sees the map. Dialogs use the list row as the
        // index into the map, so a later reordering would make a row stand for another language.
        list.map->SetSorted(true);
        list.map->Sort();
    }
    return list.map.get();
}

CPageAnalysisDialog::CPageAnalysisDialog(CQuilloraView& view, CQuilloraDoc& document,
                                         CRegion* target, bool textOnly, QWidget* parent)
    : QDialog(parent), m_View(view), m_Document(document), m_Target(target), m_TextOnly(textOnly)
{
    setWindowTitle(QStringLiteral("Page Analysis and OCR"));
    CEditorHost* host = m_Document.GetHost();
    if (host)
        host->Log(m_Document.GetTitle(), CUniString(QStringLiteral("Init page anlysis dialogue")));

    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto* notice = new QLabel(QStringLiteral(
        "This is an experimental integration of the Tesseract OCR engine for automatic page "
        "segmentation and text recognition. The correctness of the results cannot be "
        "guaranteed and needs to be checked by the user."));
    notice->setWordWrap(true);
    auto* hint = new QLabel(QStringLiteral("Use the document validation (Home - Quality) for "
                                           "assistance."));
    hint->setWordWrap(true);
    auto* noticeColumn = new QVBoxLayout;
    noticeColumn->addWidget(notice);
    noticeColumn->addWidget(hint);
    auto* noticeRow = new QHBoxLayout;
    noticeRow->addWidget(icon, 0, Qt::AlignTop);
    noticeRow->addLayout(noticeColumn, 1);

    m_DepthLabel = new QLabel(QStringLiteral("Analysis Depth"));
    m_Depth = new QListWidget;
    m_Depth->setObjectName(QStringLiteral("depth"));
    auto* languageLabel = new QLabel(QStringLiteral("Language"));
    m_Language = new QListWidget;
    m_Language->setObjectName(QStringLiteral("language"));
    auto* imageLabel = new QLabel(QStringLiteral("Image to use"));
    m_Colour = new QRadioButton(QStringLiteral("Colour"));
    m_Colour->setObjectName(QStringLiteral("colour"));
    m_BiLevel = new QRadioButton(QStringLiteral("Black-and-white"));
    m_BiLevel->setObjectName(QStringLiteral("bilevel"));
    m_Replace = new QCheckBox(QStringLiteral("Delete existing layout objects"));
    m_Replace->setObjectName(QStringLiteral("replace"));
    m_ReadingOrder = new QCheckBox(QStringLiteral("Create reading order"));
    m_ReadingOrder->setObjectName(QStringLiteral("readingOrder"));

    auto* grid = new QGridLayout;
    grid->addWidget(m_DepthLabel, 0, 0);
    grid->addWidget(languageLabel, 0, 1);
    grid->addWidget(m_Depth, 1, 0);
    grid->addWidget(m_Language, 1, 1);
    auto* options = new QVBoxLayout;
    options->addWidget(imageLabel);
    options->addWidget(m_Colour);
    options->addWidget(m_BiLevel);
    options->addSpacing(8);
    options->addWidget(m_Replace);
    options->addWidget(m_ReadingOrder);
    options->addStretch(1);
    grid->addLayout(options, 1, 2);

    auto* buttons = new QDialogButtonBox;
    QPushButton* run = buttons->addButton(QStringLiteral("Run"), QDialogButtonBox::AcceptRole);
    run->setObjectName(QStringLiteral("run"));
    run->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(run, &QPushButton::clicked, this, [this] { OnRun(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(noticeRow);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // Runs before the signal below is connected, so selecting the first row here does not reach
    // OnDepthSelChange; FillDepthList sets the reading order box itself.
    FillDepthList();
    // The longest entry is read whole.
    m_Depth->setMinimumWidth(m_Depth->sizeHintForColumn(0) + 2 * m_Depth->frameWidth() + 4);
    connect(m_Depth, &QListWidget::currentRowChanged, this, [this] { OnDepthSelChange(); });
    // The hidden depth list still has a current row, and OnRun reads the mode from it.
    if (m_TextOnly) {
        m_Depth->hide();
        m_DepthLabel->hide();
        m_ReadingOrder->hide();
    }
    // The rows and m_Languages must exist before a language can be preselected.
    FillLanguages();
    PreselectLanguage();

    const bool colourShown = m_View.IsShowingColourImage();
    m_Colour->setChecked(colourShown);
    m_BiLevel->setChecked(!colourShown);
    // With fewer than two images there is nothing to choose. The checked button may then name the
    // image that is absent; GetInputImagePath falls back to the other one.
    if (!m_Document.GetColourImage() || !m_Document.GetBiLevelImage()) {
        m_Colour->setEnabled(false);
        m_BiLevel->setEnabled(false);
    }
    m_Replace->setChecked(!m_TextOnly);
    m_Replace->setEnabled(!m_TextOnly);
}

// Fills the list with the entries for the view's display mode and selects the first of them.
void CPageAnalysisDialog::FillDepthList()
{
    // Modes are compared by address, so this must stay a reference to the view's own mode object.
    // A copy would match none of the constants and get the page entries.
    const CDisplayMode* mode = &m_View.GetDisplayMode();
    const DepthEntry* first = PAGE_ENTRIES;
    const DepthEntry* last = std::end(PAGE_ENTRIES);
    if (mode == &CDisplayMode::TEXTLINES) {
        first = LINE_ENTRIES;
        last = std::end(LINE_ENTRIES);
    } else if (mode == &CDisplayMode::WORDS) {
        first = WORD_ENTRIES;
        last = std::end(WORD_ENTRIES);
    } else if (mode == &CDisplayMode::GLYPHS) {
        first = GLYPH_ENTRIES;
        last = std::end(GLYPH_ENTRIES);
    }
    for (const DepthEntry* entry = first; entry != last; ++entry) {
        if (m_TextOnly && entry->notTextOnly)
            continue;
        // Constructing the item with the list as parent appends it and gives the list ownership.
        auto* item = new QListWidgetItem(QString::fromUtf8(entry->text), m_Depth);
        item->setData(Qt::UserRole, QString::fromLatin1(entry->mode));
    }
    // Reading order is offered only with the page entries. The box stays unchecked while hidden,
    // so OnRun passes false for it at the object levels.
    const bool objectLevel = first != PAGE_ENTRIES;
    if (objectLevel)
        m_ReadingOrder->hide();
    // There is a single glyph entry, so the list only displays it; a disabled list still returns
    // its current item.
    if (mode == &CDisplayMode::GLYPHS)
        m_Depth->setEnabled(false);
    m_Depth->setCurrentRow(0);
    m_ReadingOrder->setChecked(false);
    m_ReadingOrder->setEnabled(false);
}

void CPageAnalysisDialog::FillLanguages()
{
    CEditorHost* host = m_Document.GetHost();
    // Without a host the folder is empty, which yields no list and leads to the single English
    // row.
    m_Languages = LoadOcrLanguages(host ? host->GetOcrDataFolder() : CUniString());
    if (!m_Languages) {
        m_Language->addItem(QStringLiteral("English"));
        return;
    }
    for (int i = 0; i < m_Languages->GetSize(); ++i)
        m_Language->addItem(m_Languages->Get(i)->GetName());
}

void CPageAnalysisDialog::PreselectLanguage()
{
    // Stands in for the language when there is no target or no text region is found for it. If no
    // description equals it, the first row is selected.
    CUniString language(QStringLiteral("void"));
    if (m_Target) {
        if (CEditorHost* host = m_Document.GetHost())
            host->Log(m_Document.GetTitle(),
                      CUniString(QStringLiteral("  Preselect recognition language")));
        if (CTextRegionInfo* info = TextRegionOf(m_Target))
            language = info->GetPrimaryLanguage();
    }
    int row = 0;
    // The three strings of a language differ in use: the name is shown, the description is
    // compared with the region's primary language, and the value goes to the engine in OnRun. The
    // first match wins, so a match at index 3 selects row 3.
    for (int i = 0; m_Languages && i < m_Languages->GetSize(); ++i)
        if (m_Languages->Get(i)->GetDescription() == language) {
            row = i;
            break;
        }
    m_Language->setCurrentRow(row);
}

// Keeps the reading order box in step with the depth: it is available from the second row on. The
// check is removed at row 0 because a disabled box keeps its check and OnRun reads it regardless.
void CPageAnalysisDialog::OnDepthSelChange()
{
    const int row = m_Depth->currentRow();
    if (row == 0)
        m_ReadingOrder->setChecked(false);
    m_ReadingOrder->setEnabled(row > 0);
}

// Returns the path of the image file for the engine, writing a file or link into the temporary
// folder if needed. An empty result tells OnRun not to start. The base name must be the one that
// the run's settings carry.
CUniString CPageAnalysisDialog::GetInputImagePath(const CUniString& tempFileBase)
{
    COpenCvImage* colour = m_Document.GetColourImage();
    COpenCvImage* bilevel = m_Document.GetBiLevelImage();
    CEditorHost* host = m_Document.GetHost();
    CUniString folder = host ? host->GetTempFolder() : CUniString();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder.append(QLatin1Char('/'));
    // The engine is handed its arguments as UTF-8 text: an image whose name holds bytes that are
    // no UTF-8 goes to it as a link in the temporary folder, which leads to those bytes.
    const auto handedOver = [&](const CUniString& image) {
        if (image.isEmpty() || !HoldsForeignBytes(image))
            return image;
        // The folder part is cut off first so that a dot in a folder name is not taken for the
        // suffix: /a/b.c/scan gives scan and no suffix. Without a slash lastIndexOf gives -1, and
        // the whole string is kept.
        const QString name = image.mid(image.lastIndexOf(QLatin1Char('/')) + 1);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // The suffix is carried over to the link unless it holds such bytes itself, which would
        // defeat the link's purpose.
        const QString suffix = dot < 0 || HoldsForeignBytes(name.mid(dot)) ? QString() : name.mid(dot);
        const CUniString link(folder + tempFileBase + QStringLiteral("i") + suffix);
        // symlink fails if the name already exists, which is why the link is built on the run's
        // own base name.
        if (::symlink(FileNameToBytes(image).constData(), FileNameToBytes(link).constData()) == 0)
            return link;
        // The error text is taken before the prompt is shown, as later calls may overwrite errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        if (host)
            host->GetPrompts().ShowMessage(
                {QStringLiteral("Page Analysis and OCR"),
                 QStringLiteral("The image could not be linked in the temporary folder as\n")
                     + link + QStringLiteral("\n") + reason
                     + QStringLiteral("\n\nNo analysis was started."),
                 PromptButtons::Ok, PromptIcon::Error});
        return CUniString();
    };
    // Colour is used when chosen and present, or when there is no black-and-white image. With
    // neither image the path is empty.
    if ((m_Colour->isChecked() && colour) || !bilevel)
        return handedOver(colour ? colour->GetFilePath() : CUniString());
    // Unsaved changes exist only in memory, so a modified image is written out below and an
    // unmodified one is read from its own file.
    if (!m_Document.IsBiLevelImageModified())
        return handedOver(bilevel->GetFilePath());
    // With the folder /tmp and the base name x this gives /tmp/xb.tif; the different ending keeps
    // it apart from a link made above.
    const CUniString path(folder + tempFileBase + QStringLiteral("b.tif"));
    if (SaveOpenCvImage(bilevel, path))
        return path;
    // The engine would read nothing or an older image: nothing starts.
    if (host)
        host->GetPrompts().ShowMessage(
            {QStringLiteral("Page Analysis and OCR"),
             QStringLiteral("The black-and-white image could not be written to the temporary "
                            "file\n")
                 + path + QStringLiteral("\n\nNo analysis was started."),
             PromptButtons::Ok, PromptIcon::Error});
    return CUniString();
}

void CPageAnalysisDialog::OnRun()
{
    CEditorHost* host = m_Document.GetHost();
    if (host)
        host->Log(m_Document.GetTitle(),
                  CUniString(QStringLiteral("  User clicked on 'Run' (page analysis)")));
    COcrRunSettings settings;
    // Needed before the image path, because temporary image names are built from it.
    settings.tempFileBase = CTesseractPageAnalysisAndOcr::NewTempFileBase();
    settings.imagePath = GetInputImagePath(settings.tempFileBase);
    // The dialog stays open, so another image can be chosen.
    if (settings.imagePath.isEmpty())
        return;
    if (host) {
        settings.programPath = CUniString(host->GetProgramFolder() + QStringLiteral("ocrivane"));
        settings.dataFolder = host->GetOcrDataFolder();
        settings.tempFolder = host->GetTempFolder();
    }
    settings.replace = m_Replace->isChecked();
    if (QListWidgetItem* depth = m_Depth->currentItem())
        settings.mode = CUniString(depth->data(Qt::UserRole).toString());
    // Remains in force when no list was read, no row is current or the entry is not a string
    // parameter.
    settings.language = CUniString(QStringLiteral("eng"));
    if (const int row = m_Language->currentRow(); m_Languages && row >= 0)
        if (const auto* language = dynamic_cast<const CStringParameter*>(m_Languages->Get(row)))
            settings.language = language->GetValue();
    settings.readingOrder = m_ReadingOrder->isChecked();
    settings.targetObject = m_Target;
    settings.textOnly = m_TextOnly;

    // The run belongs to this method until RunAlgorithm accepts it, so both failure paths below
    // delete it.
    auto* run = new CTesseractPageAnalysisAndOcr(m_Document, std::move(settings));
    // Stays null when the document has no history; CanRollBack is asked in that case too. The
    // operation is created before anything is cleared, so that undoing it leads back to the
    // uncleared page.
    SmartPtr<COperation> pending;
    if (COperationHistory* history = m_Document.GetOperationHistory())
        pending = history->CreateGenericOperation(CUniString("Layout analysis and/or OCR"));
    // What the run replaces is removed before it starts: without the copy to give it back it
    // must stay.
    if (!m_Document.CanRollBack(pending)) {
        delete run;
        return;
    }
    {
        // The page without what the run replaces is no state to back up: the lock is held from
        // the clearing until the run holds it (or what was cleared is back).
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(&m_Document));
        // Must come after the rollback check and inside the lock, since it already changes the
        // page before the algorithm starts.
        run->ClearOcrTarget();
        if (!m_Document.RunAlgorithm(pending, run)) {
            // Nothing runs: what was cleared for it comes back.
            if (!pending.IsNull())
                pending->TryUndo();
            delete run;
        }
    }
    // Also reached when RunAlgorithm returned false, so the dialog closes then too; only the
    // earlier returns keep it open.
    accept();
}

} // namespace Ostrel
