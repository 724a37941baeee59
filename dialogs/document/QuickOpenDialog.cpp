#include "dialogs/document/QuickOpenDialog.h"

#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "imaging/OpenCvImage.h"
#include "platform/FileNameBytes.h"
#include "platform/FilePaths.h"
#include "platform/FileReplacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace Ostrel {

namespace {

// The codes of the name comparison (100 prefix + 10 digits + rest; 1 equal, 2 same length,
// 3 other length) in the order of their groups: lower groups are preferred.
constexpr int GROUP_CODES[] = {121, 122, 221, 222, 131, 132, 231, 232, 123,
                               223, 133, 233, 321, 322, 331, 332, 323, 333};
constexpr int GROUP_COUNT = 18;
const char* const NO_FILE = "No file found";

int PartCode(const QString& part, const QString& current)
{
    if (part == current)
        return 1;
    return part.size() == current.size() ? 2 : 3;
}

int GroupOfCode(int code)
{
    const auto found = std::find(std::begin(GROUP_CODES), std::end(GROUP_CODES), code);
    return found == std::end(GROUP_CODES) ? GROUP_COUNT - 1
                                          : static_cast<int>(found - std::begin(GROUP_CODES));
}

// A run of digits as a number of any size: without its leading zeros ("0" for none).
QString NumberOf(const QString& digits)
{
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == QLatin1Char('0'))
        ++first;
    return first == digits.size() ? QStringLiteral("0") : digits.mid(first);
}

bool Less(const QString& a, const QString& b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

QString FolderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// The layout file the document stands for: the one it saves to, else the one it was read from
// (an import or a newer PAGE version, saved under a new name); empty until it is loaded and for
// a document made from images that was never saved.
QString LayoutFileOf(const CQuilloraDoc* document)
{
    if (!document)
        return QString();
    if (!document->GetXmlFilePath().isEmpty())
        return document->GetPathToLoad();
    return document->IsLoaded() ? QString(document->GetReadFilePath()) : QString();
}

} // namespace

CQuickOpenDialog::CNameParts CQuickOpenDialog::SplitFileName(const QString& name)
{
    QString stem = name;
    if (stem.endsWith(QLatin1String(".xml")) || stem.endsWith(QLatin1String(".XML")))
        stem.chop(4);
    CNameParts parts;
    qsizetype first = 0;
    while (first < stem.size()
           && !(stem[first] >= QLatin1Char('0') && stem[first] <= QLatin1Char('9')))
        ++first;
    if (first == stem.size())
        return parts;
    qsizetype end = first;
    while (end < stem.size() && stem[end] >= QLatin1Char('0') && stem[end] <= QLatin1Char('9'))
        ++end;
    parts.prefix = stem.left(first);
    parts.digits = stem.mid(first, end - first);
    parts.rest = stem.mid(end);
    return parts;
}

std::array<int, 3> CQuickOpenDialog::ComputeProposals(std::vector<QString>& names,
                                                      const QString& current, int method)
{
    std::array<int, 3> proposals{-1, -1, -1};
    if (method == METHOD_ALPHABETICAL)
        std::sort(names.begin(), names.end());
    if (current.isEmpty())
        return proposals;
    const int count = static_cast<int>(names.size());
    if (method == METHOD_ALPHABETICAL) {
        const auto found = std::find(names.begin(), names.end(), current);
        int i = found == names.end() ? -1 : static_cast<int>(found - names.begin());
        proposals[0] = i > 0 ? i - 1 : -1;
        for (int k = 1; k < 3; ++k, ++i)
            proposals[k] = i < count - 1 ? i + 1 : -1;
        return proposals;
    }
    const CNameParts own = SplitFileName(current);
    const QString c = NumberOf(own.digits);
    std::vector<QString> numbers;
    std::vector<std::vector<int>> groups(GROUP_COUNT);
    for (int j = 0; j < count; ++j) {
        const CNameParts parts = SplitFileName(names[j]);
        numbers.push_back(NumberOf(parts.digits));
        if (names[j] == current)
            continue;
        const int code = 100 * PartCode(parts.prefix, own.prefix)
                         + 10 * PartCode(parts.digits, own.digits) + PartCode(parts.rest, own.rest);
        groups[method == METHOD_SMART ? GroupOfCode(code) : 0].push_back(j);
    }
    for (const std::vector<int>& group : groups) {
        int best = -1;
        for (int j : group)
            if (Less(numbers[j], c) && (best < 0 || Less(numbers[best], numbers[j])))
                best = j;
        if (best >= 0) {
            proposals[0] = best;
            break;
        }
    }
    QString threshold = c;
    for (int k = 1; k < 3; ++k)
        for (const std::vector<int>& group : groups) {
            int best = -1;
            for (int j : group)
                if (Less(threshold, numbers[j]) && (best < 0 || Less(numbers[j], numbers[best])))
                    best = j;
            if (best >= 0) {
                proposals[k] = best;
                threshold = numbers[best];
                break;
            }
        }
    return proposals;
}

CQuickOpenDialog::CQuickOpenDialog(CQuilloraDoc* document, CEditorHost* host,
                                   CQuickOpenHost* quickOpenHost, QWidget* parent)
    : QDialog(parent), m_Document(document), m_Host(host), m_QuickOpenHost(quickOpenHost)
{
    setObjectName(QStringLiteral("dialog_542"));
    setWindowTitle(QStringLiteral("Quick Open"));
    CParameterMap* settings = host ? host->GetUserSettings() : nullptr;
    if (const auto* method =
            settings ? dynamic_cast<CIntParameter*>(settings->GetParamForId(PARAM_METHOD))
                     : nullptr)
        m_Method = std::clamp(method->GetValue(), METHOD_SMART, METHOD_ALPHABETICAL);

    auto* grid = new QGridLayout(this);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Folder"), this));
    m_FolderBox = new QLineEdit(this);
    m_FolderBox->setObjectName(QStringLiteral("edit_1028"));
    m_FolderBox->setReadOnly(true);
    folderRow->addWidget(m_FolderBox);
    grid->addLayout(folderRow, 0, 0, 1, 2);
    const struct
    {
        int id;
        const char* text;
        const char* tip;
    } buttons[4] = {{1007, "Previous", "Opens the previous document"},
                    {1008, "Current", "The active document"},
                    {1010, "Next", "Opens the next document"},
                    {1011, "After Next", "Opens the document after the next"}};
    constexpr int labelIds[4] = {1018, 1019, 1020, 1021};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QCommandLinkButton(QString::fromUtf8(buttons[i].text), this);
        button->setObjectName(QStringLiteral("button_%1").arg(buttons[i].id));
        button->setToolTip(QString::fromUtf8(buttons[i].tip));
        auto* label = new QLabel(QString::fromUtf8(NO_FILE), this);
        label->setObjectName(QStringLiteral("static_%1").arg(labelIds[i]));
        grid->addWidget(button, i + 1, 0);
        grid->addWidget(label, i + 1, 1);
        if (i == 1) {
            button->setEnabled(false);
            m_CurrentLabel = label;
        } else {
            const int proposal = i == 0 ? 0 : i - 1;
            m_Buttons[proposal] = button;
            m_NameLabels[proposal] = label;
            connect(button, &QPushButton::clicked, this,
                    [this, proposal] { OpenProposal(proposal); });
        }
    }
    m_Buttons[1]->setDefault(true);
    m_CloseCurrent = new QCheckBox(QStringLiteral("Close current"), this);
    m_CloseCurrent->setObjectName(QStringLiteral("check_1022"));
    m_CloseCurrent->setToolTip(
        QStringLiteral("Specifies if the active document will be closed when opening another one"));
    m_CloseCurrent->setChecked(true);
    if (const auto* close =
            settings ? dynamic_cast<CBoolParameter*>(settings->GetParamForId(PARAM_CLOSE_CURRENT))
                     : nullptr)
        m_CloseCurrent->setChecked(close->GetValue());
    grid->addWidget(m_CloseCurrent, 5, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Lookup method"), this));
    m_MethodList = new QComboBox(this);
    m_MethodList->setObjectName(QStringLiteral("combo_1023"));
    m_MethodList->setToolTip(
        QStringLiteral("The method how the proposed documents are determined"));
    m_MethodList->addItems(
        {QStringLiteral("Smart"), QStringLiteral("Number"), QStringLiteral("Alphabetical")});
    m_MethodList->setCurrentIndex(m_Method);
    bottom->addWidget(m_MethodList);
    bottom->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("button_1014"));
    bottom->addWidget(cancel);
    grid->addLayout(bottom, 6, 0, 1, 2);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_MethodList, &QComboBox::currentIndexChanged, this, [this](int method) {
        m_Method = method;
        if (m_Host)
            m_Host->SetIntGuiParam(PARAM_METHOD, method);
        ComputeAndShow();
    });
    ComputeAndShow();
    m_Buttons[1]->setFocus();
}

void CQuickOpenDialog::ComputeAndShow()
{
    m_Names.clear();
    m_Proposals = {-1, -1, -1};
    m_Folder.clear();
    const QString file = LayoutFileOf(m_Document);
    const QString current = file.mid(FolderOf(file).size());
    m_Folder = FolderOf(file);
    if (!m_Folder.isEmpty()) {
        // The neighbours are files of the current one's kind: PAGE, ALTO and FineReader files
        // end in ".xml", hOCR files in their own suffix. Folders named so are no documents, and
        // neither is what a save that was cut short left beside its page.
        const QString suffix = QFileInfo(current).suffix();
        const QString ending =
            QLatin1Char('.') + (suffix.isEmpty() ? QStringLiteral("xml") : suffix);
        for (const QString& entry : FolderEntries(m_Folder, FileKind::File))
            if (entry.endsWith(ending, Qt::CaseInsensitive) && !IsReplacementTemporary(entry))
                m_Names.push_back(entry);
    }
    m_Proposals = ComputeProposals(m_Names, current, m_Method);

    if (current.isEmpty()) {
        m_CurrentLabel->setText(QStringLiteral("Document not saved"));
        m_FolderBox->clear();
    } else {
        // Bytes of a name that are no UTF-8 show as U+FFFD, also in what is copied from here.
        m_CurrentLabel->setText(ReadableFileName(current));
        m_FolderBox->setText(ReadableFileName(m_Folder));
    }
    for (int k = 0; k < 3; ++k) {
        const bool found = m_Proposals[k] >= 0;
        m_Buttons[k]->setEnabled(found);
        m_NameLabels[k]->setText(found ? ReadableFileName(m_Names[m_Proposals[k]])
                                       : QString::fromUtf8(NO_FILE));
    }
}

void CQuickOpenDialog::OpenProposal(int index)
{
    const int file = index >= 0 && index < 3 ? m_Proposals[index] : -1;
    if (file < 0 || !m_QuickOpenHost)
        return;
    const QString path = m_Folder + m_Names[file];
    CQuilloraDoc* previous = m_Document;
    // The page being left is asked about before the page chosen brings up its own questions,
    // which would come in front of this one; cancelled, nothing is opened.
    const bool closeCurrent = previous && m_CloseCurrent->isChecked();
    const bool layoutModified = closeCurrent && previous->IsModified();
    const bool imageModified = closeCurrent && previous->IsBiLevelImageModified();
    if (closeCurrent && !previous->SaveModified()) {
        accept();
        return;
    }
    if (previous) {
        const COpenCvImage* image =
            previous->GetColourImage() ? previous->GetColourImage() : previous->GetBiLevelImage();
        m_QuickOpenHost->SetImageFolder(
            CUniString(image ? FolderOf(image->GetFilePath()) : QString()));
    }
    // The folder serves the loading of this one page: when nothing is loaded (the page is open
    // already, or cannot be read), a later page with a missing image must not find a namesake
    // there.
    const bool loading = m_QuickOpenHost->OpenLayoutDocument(CUniString(path));
    if (!loading)
        m_QuickOpenHost->SetImageFolder(CUniString());
    // A page that could not be opened (gone since the scan, unreadable) leaves the user at the
    // current one; so does a link to the current page, which only brought it up.
    if (closeCurrent && (loading || m_QuickOpenHost->IsDocumentOpen(CUniString(path), previous))) {
        m_QuickOpenHost->CloseDocument(previous);
    } else if (closeCurrent) {
        // The page stays open: changes let go for its close are changes again, asked about
        // when it closes.
        if (layoutModified && !previous->IsModified())
            previous->SetModifiedFlag(true);
        if (imageModified && !previous->IsBiLevelImageModified())
            previous->SetBiLevelImageModified(true);
    }
    if (m_Host)
        m_Host->SetBoolGuiParam(PARAM_CLOSE_CURRENT, m_CloseCurrent->isChecked());
    accept();
}

} // namespace Ostrel
