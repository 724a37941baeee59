/*
 * Edits a document's meta data parameters in a form and writes them back into its layout. Init
 * attaches the window: it offers to apply pending edits, leaves the previous document, registers
 * as a layout listener and rebuilds the rows. Typed values stay in the controls until ApplyEdits
 * writes them under the document lock. A null m_Document is the empty state that the other methods
 * test for; Forget and DocumentLayoutDeleted return to it when the view or the layout goes.
 */
#include "dialogs/objects/MetaDataPropertiesDialog.h"

#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "document/undo/OperationHistory.h"
#include "foundation/ExtraFileHelper.h"
#include "foundation/PageXmlValidatorProvider.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "foundation/Validator.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "platform/CriticalSection.h"
#include "platform/gui/PromptService.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace Ostrel {

namespace {

bool IsNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

// Digits, "-", "." and combining marks may follow but not lead: "a-7" passes as an ID, "-a7" does
// not.
bool IsNameChar(QChar c)
{
    return IsNameStart(c) || c.isDigit() || c == u'-' || c == u'.' || c == u'\u00b7' || c.isMark();
}

} // namespace

CMetaDataPropertiesDialog::CMetaDataPropertiesDialog(CEditorHost& editor, CObjectDialogHost& host,
                                                     QWidget* parent)
    : CPropertiesWindow(false, editor, host, parent)
{
    setObjectName(QStringLiteral("metaData"));
    ClearRows(true);
    UpdateTitle();
}

CMetaDataPropertiesDialog::~CMetaDataPropertiesDialog()
{
    ClearRows(true);
    Leave();
}

bool CMetaDataPropertiesDialog::IsValidXmlId(const QString& id)
{
    if (id.isEmpty() || !IsNameStart(id.front()))
        return false;
    return std::all_of(id.begin(), id.end(), IsNameChar);
}

// "page 7.tif" gives "pc-page_7", and "scan.01.tif" gives "pc-scan" because the cut is at the
// first dot. The prefix also makes a name such as "0012.tif" usable, since an ID must not start
// with a digit.
QString CMetaDataPropertiesDialog::ProposeId(const QString& imageFileName)
{
    QString folder;
    QString name;
    CExtraFileHelper::SplitPath(imageFileName, folder, name);
    const int dot = name.indexOf(u'.');
    if (dot < 0)
        return {};
    QString id = QStringLiteral("pc-") + name.left(dot);
    for (QChar& c : id)
        if (!IsNameChar(c))
            c = u'_';
    return id;
}

void CMetaDataPropertiesDialog::Leave()
{
    // The QPointer turns null once the view is destroyed, and the document goes with the view.
    // m_Document may be dereferenced here only while the view object still exists.
    if (m_Document && m_ViewObject)
        m_Document->RemoveLayoutListener(this);
    // The view left may close later, while another document's is followed.
    if (m_ViewObject)
        disconnect(m_ViewObject, &QObject::destroyed, this, &CMetaDataPropertiesDialog::Forget);
    m_ViewObject = nullptr;
    m_Document = nullptr;
}

// The view went, and its document with it.
void CMetaDataPropertiesDialog::Forget()
{
    // Nulled before UpdateTitle, which would otherwise ask a document that is gone for its title.
    m_Document = nullptr;
    ClearRows(true);
    UpdateTitle();
}

void CMetaDataPropertiesDialog::Init(CQuilloraDoc* document)
{
    Log(QStringLiteral("Init metadata properties dialogue"));
    const bool documentChanged = document != m_Document;
    // Typed values cannot be applied while a run owns their page, nor be asked about: the window
    // stays with them and their page until the run has ended.
    if (documentChanged && IsWaitingForTarget())
        return;
    if (documentChanged) {
        // The question has to come before Leave and the switch of m_Document: ApplyEdits writes to
        // whatever m_Document points to, which must still be the document the values were typed
        // for.
        if (HasChanges()
            && Prompts().ShowMessage({QStringLiteral("Apply Changes"),
                                      QStringLiteral("Apply changes?"), PromptButtons::YesNo,
                                      PromptIcon::Question})
                   == PromptAnswer::Yes)
            ApplyEdits();
        Leave();
        m_Document = document;
        m_ViewObject = document ? dynamic_cast<QObject*>(document->GetView()) : nullptr;
        if (m_ViewObject)
            connect(m_ViewObject, &QObject::destroyed, this, &CMetaDataPropertiesDialog::Forget,
                    Qt::UniqueConnection);
        // A document without a layout is not kept. m_Document falls back to null, so a later Init
        // with the same document counts as a change and tries again.
        if (!document || !document->GetDocumentLayout()) {
            m_Document = nullptr;
            ClearRows(true);
            UpdateTitle();
            return;
        }
        document->AddLayoutListener(this);
        if (auto* provider = m_Editor.GetValidatorProvider())
            m_Validator = dynamic_cast<CXmlValidator*>(provider->GetLatestValidator());
    }
    // Called again for the same document with its rows in place, Init skips the rebuild, which
    // keeps values typed but not yet applied.
    if (m_Document && (!HeaderExists() || documentChanged)) {
        ClearRows(true);
        AddParameters(m_Document->GetDocumentLayout()->GetMetadataParameters());
        BuildForm();
    }
    m_RestoreFocus = false;
    if (!m_Document)
        ClearRows(true);
}

// The argument is ignored, as this window has no partial clear. Both buttons stay disabled until a
// form is built again.
void CMetaDataPropertiesDialog::ClearRows(bool)
{
    CPropertiesGrid::ClearRows(true);
    SetHeaderTitle(QStringLiteral("Document Meta Data"));
    GetOkButton()->setEnabled(false);
    GetGenericButton1()->setEnabled(false);
}

void CMetaDataPropertiesDialog::CreateLabels()
{
    if (!IsEmpty())
        CreateNamedLabels();
}

void CMetaDataPropertiesDialog::CreateValueControls()
{
    if (!IsEmpty())
        CreateDescribedValueControls();
}

void CMetaDataPropertiesDialog::UpdateValues()
{
    UpdateTitle();
    UpdateHeader();
    if (IsEmpty())
        return;
    for (int i = 0; i < GetParameterRowCount(); ++i)
        SetRowValue(i);
}

void CMetaDataPropertiesDialog::UpdateTitle()
{
    QString title = QStringLiteral("Meta Data");
    if (m_Document) {
        title += QStringLiteral(" for ") + m_Document->GetTitle();
        if (m_Modified)
            title += QLatin1Char('*');
    }
    setWindowTitle(title);
}

// Returns an index among the parameter rows, or -1 when the layout has no such parameter; callers
// treat -1 as nothing to check or fill.
int CMetaDataPropertiesDialog::FindIdRow() const
{
    for (int i = 0; i < GetParameterRowCount(); ++i)
        if (GetFirstParameter(i)->GetName() == QLatin1String("GtsId"))
            return i;
    return -1;
}

// Checks just the identifier; a layout without that row, or a row whose reading is not Set,
// passes. The order of the tests decides which message the user sees: in use, leading numeral,
// then any other syntax error.
bool CMetaDataPropertiesDialog::ValidateValues()
{
    m_ErrorText.clear();
    const int row = FindIdRow();
    if (row < 0 || !m_Document)
        return true;
    const Reading reading = ReadRow(row);
    if (reading.state != Reading::Set)
        return true;
    const QString id = reading.text;
    const auto* stored = dynamic_cast<const CStringParameter*>(GetFirstParameter(row));
    // An unchanged ID passes before the register is asked, where it could be found as its own
    // duplicate.
    if (stored && stored->IsSet() && stored->GetValue() == id)
        return true;
    if (m_Document->GetDocumentLayout()->GetIdRegister()->HasId(CUniString(id))) {
        m_ErrorText += QStringLiteral("The ID ") + id + QStringLiteral(" is already in use.\n");
        return false;
    }
    // The upper bound limits this message to the numerals 0 to 9, as in "1abc". Digits of other
    // scripts also satisfy isDigit, but fall through to the general message, because IsValidXmlId
    // rejects them as a first character.
    if (id.front().isDigit() && id.front() <= u'9') {
        m_ErrorText += QStringLiteral("The ID ") + id
                       + QStringLiteral(" is invalid.\nIDs must not start with a numeral.\nSee the "
                                        "definition of the XML type 'ID' for possible values.");
        return false;
    }
    if (!IsValidXmlId(id)) {
        m_ErrorText += QStringLiteral("The ID ") + id
                       + QStringLiteral(" is invalid.\nSee the definition of the XML type 'ID' for "
                                        "possible values.");
        return false;
    }
    return true;
}

bool CMetaDataPropertiesDialog::HasTarget() const
{
    return m_Document && !m_Document->IsAlgorithmRunning();
}

// Returns false and writes nothing when there is no document, an algorithm is running on it, or
// the check fails.
bool CMetaDataPropertiesDialog::ApplyEdits()
{
    if (!HasTarget() || !CheckValues())
        return false;
    {
        // The inner block releases the lock as soon as the values are written, before the history
        // and the modified flag are touched.
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(m_Document));
        WriteValues();
    }
    m_Document->GetOperationHistory()->MarkLayoutChangedWithoutStep();
    m_Document->SetModifiedFlag(true);
    UpdateTitle();
    return true;
}

QString CMetaDataPropertiesDialog::GetGenericButton1Tooltip() const
{
    return QStringLiteral("Generates a GtsID using the name of the document image.");
}

// Puts the proposal into the control only; the layout keeps its old ID until the edits are
// applied. The colour image is preferred, with the bi-level image as fallback. Nothing changes
// without an image, without a usable name, or when the proposal equals the stored ID.
void CMetaDataPropertiesDialog::OnGenericButton1()
{
    const int row = FindIdRow();
    if (row < 0 || !m_Document)
        return;
    COpenCvImage* image =
        m_Document->GetColourImage() ? m_Document->GetColourImage() : m_Document->GetBiLevelImage();
    if (!image)
        return;
    const QString id = ProposeId(image->GetFileName());
    const auto* stored = dynamic_cast<const CStringParameter*>(GetFirstParameter(row));
    if (id.isEmpty() || (stored && stored->GetValue() == id))
        return;
    // FindIdRow counts parameter rows while GetValueControl takes a grid row, hence the offset. It
    // is 0 in this class.
    QWidget* control = GetValueControl(GetFirstParameterRow() + row);
    if (auto* text = qobject_cast<QPlainTextEdit*>(control))
        text->setPlainText(id);
    else if (auto* line = qobject_cast<QLineEdit*>(control))
        line->setText(id);
    m_Modified = true;
    UpdateTitle();
}

void CMetaDataPropertiesDialog::OnListSelectionChanged(int)
{
    m_Modified = true;
    UpdateTitle();
}

// With m_Document null, a later Init for the same document attaches and builds the form afresh.
void CMetaDataPropertiesDialog::DocumentLayoutDeleted(CDocumentLayout*)
{
    ClearRows(true);
    m_Document = nullptr;
    setWindowTitle(QStringLiteral("Meta Data"));
}

} // namespace Ostrel
