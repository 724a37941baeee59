/*
 * Shows parameters as a scrollable form of labelled rows, lets the user edit them and writes the
 * changes back on request. AddParameters merges parameters with equal keys into one row, BuildForm
 * turns those rows into widgets, and SetRowValue fills them and notes the text it showed. Every
 * later decision goes through ReadRow, which compares a control with that noted text; RowDiffers
 * then compares the reading with the stored parameters, and WriteRow stores it. Two indexes run
 * side by side: a parameter row counts m_Rows, and its form row in m_FormRows lies
 * GetFirstParameterRow() further on. CheckValues must succeed before WriteValues runs, because
 * writing takes readable numbers for granted.
 */
#include "platform/gui/PropertiesGrid.h"

#include "foundation/ExtraString.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "foundation/Validator.h"
#include "platform/gui/DialogUnits.h"
#include "platform/gui/FontCache.h"
#include "platform/gui/FrameShortcuts.h"
#include "platform/gui/NumEdit.h"
#include "platform/gui/PromptService.h"
#include "platform/gui/TextEdit.h"
#include "platform/gui/TextFieldKeys.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Ostrel {

namespace {

constexpr int ROW_HEIGHT = 24;
constexpr int TEXT_ROW_HEIGHT = 64;
// A row cut off by the lower edge of the form is still shown if at least this much height is left
// for it; LayoutRows hides it otherwise.
constexpr int MIN_ROW_HEIGHT = 20;
constexpr int ROW_GAP = 3;
// Finer than the five decimals DoubleText shows, so a number typed with a different fifth decimal
// still counts as a change, while floating-point noise does not.
constexpr double DOUBLE_TOLERANCE = 1e-7;

QString IntText(int value)
{
    return QString::number(value);
}

QString DoubleText(double value)
{
    // Five decimals can round: 0.123456 is shown as "0.12346". The stored number survives this,
    // because a box that still holds the shown text reads as NoChange and is not written back.
    return QString::number(value, 'f', 5);
}

// Stored texts keep CR LF line ends; the text box works with LF. They are held with their
// character references resolved (the reader did that), so a text that reads "&amp;" is shown so.
QString ShownText(CUniString value)
{
    value.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return value;
}

// The way back from ShownText. RowDiffers and WriteRow both pass multi-line text through here, so
// that typed text is compared with the stored text in the same form in which it would be written.
CUniString StoredText(const QString& typed)
{
    CUniString text(typed);
    CExtraString::ConvertLineEndings(text);
    return text;
}

// Expects both parameters to have the same type: only a is tested with dynamic_cast, and b is then
// cast statically. RowValuesDiffer compares GetType() first and so keeps that rule.
bool ValuesDiffer(const CParameter* a, const CParameter* b)
{
    // One set and one unset parameter differ whatever their values are. Two unset ones go on to
    // the value comparison below, so they still differ if their stored values do.
    if (a->IsSet() != b->IsSet())
        return true;
    if (const auto* x = dynamic_cast<const CDoubleParameter*>(a))
        return std::fabs(x->GetValue() - static_cast<const CDoubleParameter*>(b)->GetValue())
               > DOUBLE_TOLERANCE;
    if (const auto* x = dynamic_cast<const CIntParameter*>(a))
        return x->GetValue() != static_cast<const CIntParameter*>(b)->GetValue();
    if (const auto* x = dynamic_cast<const CBoolParameter*>(a))
        return x->GetValue() != static_cast<const CBoolParameter*>(b)->GetValue();
    if (const auto* x = dynamic_cast<const CStringParameter*>(a))
        return x->GetValue() != static_cast<const CStringParameter*>(b)->GetValue();
    return false;
}

// Comparing each parameter with the first is enough to find a difference in the row. A row with a
// single parameter never differs, since the loop starts at index 1.
bool RowValuesDiffer(const std::vector<CParameter*>& parameters)
{
    for (std::size_t i = 1; i < parameters.size(); ++i)
        if (parameters[i]->GetType() != parameters[0]->GetType()
            || ValuesDiffer(parameters[0], parameters[i]))
            return true;
    return false;
}

// Parameters that are neither double nor integer are left as they are. For integers the bounds
// lose their fraction towards zero, so 2.9 becomes 2.
void SetNumberBounds(CParameter* parameter, double min, double max)
{
    if (auto* number = dynamic_cast<CDoubleParameter*>(parameter)) {
        number->SetMin(min);
        number->SetMax(max);
    } else if (auto* integer = dynamic_cast<CIntParameter*>(parameter)) {
        integer->SetMin(static_cast<int>(min));
        integer->SetMax(static_cast<int>(max));
    }
}

double NumberOf(const CParameter* parameter)
{
    if (const auto* number = dynamic_cast<const CDoubleParameter*>(parameter))
        return number->GetValue();
    if (const auto* integer = dynamic_cast<const CIntParameter*>(parameter))
        return integer->GetValue();
    return 0;
}

// Like NumberOf and MaxOf, this gives 0 for a parameter that is not a number, which HasBounds in
// turn reads as having no bound.
double MinOf(const CParameter* parameter)
{
    if (const auto* number = dynamic_cast<const CDoubleParameter*>(parameter))
        return number->GetMin();
    if (const auto* integer = dynamic_cast<const CIntParameter*>(parameter))
        return integer->GetMin();
    return 0;
}

double MaxOf(const CParameter* parameter)
{
    if (const auto* number = dynamic_cast<const CDoubleParameter*>(parameter))
        return number->GetMax();
    if (const auto* integer = dynamic_cast<const CIntParameter*>(parameter))
        return integer->GetMax();
    return 0;
}

// A pair of zeros stands for no bounds. A range of 0 to 10 counts as bounded because its maximum
// is not 0.
bool HasBounds(const CParameter* parameter)
{
    return MinOf(parameter) != 0 || MaxOf(parameter) != 0;
}

// The number a text reads as, whole; none for "1-2", "-" or "1.2.3".
std::optional<double> ReadNumber(const QString& text, bool decimal)
{
    bool ok = false;
    // The C locale keeps the decimal point independent of the user's system settings, matching
    // what DoubleText and IntText produce. With decimal false, "3.5" and numbers beyond the range
    // of int give no value either.
    const double value = decimal ? QLocale::c().toDouble(text, &ok) : QLocale::c().toInt(text, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QComboBox* MakeList(QWidget* parent, const QStringList& entries)
{
    auto* list = new QComboBox(parent);
    list->addItems(entries);
    list->setFont(*CFontCache::GetFont(CUniString(CFontCache::UI_FACE), 12, false));
    return list;
}

} // namespace

// Builds the fixed frame of the dialog once: header, column heads, an empty form with its scroll
// bar, and the buttons. The rows come later through BuildForm and may be replaced many times while
// this frame stays.
CPropertiesGrid::CPropertiesGrid(bool rowMenus, CPromptService& prompts, QWidget* parent)
    : QDialog(parent), m_Prompts(prompts), m_RowMenus(rowMenus)
{
    setObjectName(QStringLiteral("dialog_538"));
    setWindowTitle(QStringLiteral("Properties"));
    setWindowFlag(Qt::Tool);
    setFixedSize(CDialogUnits::ToPixels(291, 366));

    m_Header = new QLabel(this);
    m_Header->setObjectName(QStringLiteral("header"));
    QFont headerFont = m_Header->font();
    headerFont.setBold(true);
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.3);
    m_Header->setFont(headerFont);
    m_HeaderNote = new QLabel(this);
    m_HeaderNote->setObjectName(QStringLiteral("headerNote"));
    m_HeaderNote->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_DialogMenu = new QToolButton(this);
    m_DialogMenu->setObjectName(QStringLiteral("dialogMenu"));
    m_DialogMenu->setArrowType(Qt::DownArrow);
    m_DialogMenu->hide();
    connect(m_DialogMenu, &QToolButton::clicked, this,
            [this] { ShowMenu(m_DialogMenu, false, 0); });

    // The heads sit in the outer layout and not inside the form, so they stay in place while the
    // rows scroll and may extend over the scroll bar. They remain hidden until LayoutRows finds a
    // row with limit boxes.
    m_ColumnHeads = new QWidget(this);
    m_ColumnHeads->setFixedHeight(fontMetrics().height() + 4);
    const auto head = [this](const char* name, const QString& text) {
        auto* label = new QLabel(text, m_ColumnHeads);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        return label;
    };
    m_NameHead = head("nameHead", QStringLiteral("Name"));
    m_ValueHead = head("valueHead", QStringLiteral("Value"));
    m_LowerHead = head("lowerHead", QStringLiteral("Minimum"));
    m_UpperHead = head("upperHead", QStringLiteral("Maximum"));
    m_ColumnHeads->hide();

    m_Form = new QWidget(this);
    m_Form->setObjectName(QStringLiteral("form"));
    m_Form->setAutoFillBackground(true);
    QPalette white = m_Form->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_Form->setPalette(white);
    m_ScrollBar = new QScrollBar(Qt::Vertical, this);
    m_ScrollBar->setObjectName(QStringLiteral("scrollBar"));
    // The scroll bar counts rows, not pixels: its value is the index of the first row shown, one
    // step moves by one row and a page by three.
    m_ScrollBar->setSingleStep(1);
    m_ScrollBar->setPageStep(3);
    m_ScrollBar->setRange(0, 0);
    connect(m_ScrollBar, &QScrollBar::valueChanged, this, [this] { LayoutRows(); });

    const auto button = [this](const char* name, const QString& text) {
        auto* pushButton = new QPushButton(text, this);
        pushButton->setObjectName(QLatin1String(name));
        // In a QDialog, Enter presses an auto-default button. Turning this off keeps Enter in a
        // value box from triggering OK, Cancel or one of the generic buttons.
        pushButton->setAutoDefault(false);
        return pushButton;
    };
    m_Generic2 = button("generic2", QString());
    m_Generic1 = button("generic1", QString());
    m_Ok = button("ok", QStringLiteral("OK"));
    m_Ok->setToolTip(QStringLiteral("Apply and close"));
    m_Cancel = button("cancel", QStringLiteral("Cancel"));
    m_Generic1->hide();
    m_Generic2->hide();
    connect(m_Generic1, &QPushButton::clicked, this, [this] { OnGenericButton1(); });
    connect(m_Generic2, &QPushButton::clicked, this, [this] { OnGenericButton2(); });
    connect(m_Ok, &QPushButton::clicked, this, &CPropertiesGrid::OnOk);
    connect(m_Cancel, &QPushButton::clicked, this, [this] { OnCancelButton(); });

    auto* header = new QHBoxLayout;
    header->addWidget(m_Header, 1);
    header->addWidget(m_HeaderNote, 1);
    header->addWidget(m_DialogMenu);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(m_Form, 1);
    body->addWidget(m_ScrollBar);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_Generic2);
    buttons->addWidget(m_Generic1);
    buttons->addStretch(1);
    buttons->addWidget(m_Ok);
    buttons->addWidget(m_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(m_ColumnHeads);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
}

CPropertiesGrid::~CPropertiesGrid() = default;

// --- Rows ---------------------------------------------------------------------------------

bool CPropertiesGrid::AddParameters(CParameterMap* map)
{
    // Stays true for a null map, which adds nothing. A single invisible parameter makes the result
    // false, while the visible ones are still added.
    bool allVisible = true;
    for (int i = 0; map && i < map->GetSize(); ++i) {
        CParameter* parameter = map->Get(i);
        if (!parameter->IsVisible()) {
            allVisible = false;
            continue;
        }
        const CUniString schemaType = map->GetSchemaType(parameter->GetId());
        // Parameters share a row when their keys match, which is how several maps added one after
        // another end up in common rows. Without a validator, the name "Width" with sort index 3
        // gives "Width.3". With a validator the XML type is part of the key too, so parameters of
        // equal name but different type stay apart.
        QString key = parameter->GetName() + QLatin1Char('.');
        if (m_Validator)
            key += XmlTypeOf(schemaType, parameter);
        key += IntText(parameter->GetSortIndex());
        std::unique_ptr<ParameterRow>& row = m_RowMap[key];
        if (!row) {
            row = std::make_unique<ParameterRow>();
            row->schemaType = schemaType;
        }
        row->parameters.push_back(parameter);
    }
    return allVisible;
}

void CPropertiesGrid::BuildRows()
{
    // m_Rows only points into m_RowMap, which owns the rows. It has to be rebuilt after parameters
    // were added and must not outlive the entries of the map.
    m_Rows.clear();
    for (auto& [key, row] : m_RowMap)
        m_Rows.push_back(row.get());
    // The map is ordered by its text keys or not in the wanted order at all, so the display order
    // is taken from the sort index of each row's first parameter. That index is the same for the
    // whole row, as it is part of the key.
    std::sort(m_Rows.begin(), m_Rows.end(), [](const ParameterRow* a, const ParameterRow* b) {
        return a->parameters.front()->GetSortIndex() < b->parameters.front()->GetSortIndex();
    });
    for (ParameterRow* row : m_Rows) {
        // The XML type has to be known before KindOf runs, since KindOf uses it to tell
        // multi-line, single-line and enumeration rows apart.
        if (row->parameters.front()->GetType() == CParameter::TYPE_STRING)
            row->xmlType = XmlTypeOf(row->schemaType, row->parameters.front());
        row->kind = KindOf(*row);
    }
}

// The validator's answer comes first. If it has none, a string parameter falls back on its own
// text type, and a parameter of another type yields an empty string.
CUniString CPropertiesGrid::XmlTypeOf(const CUniString& schemaType,
                                      const CParameter* parameter) const
{
    CUniString type;
    if (m_Validator)
        type = m_Validator->GetType(schemaType, parameter->GetName());
    if (!type.isEmpty())
        return type;
    const auto* text = dynamic_cast<const CStringParameter*>(parameter);
    if (!text)
        return {};
    switch (text->GetTextType()) {
    case CStringParameter::TEXTTYPE_SINGLELINE:
        return CUniString("singleLine");
    case CStringParameter::TEXTTYPE_LIST:
        return CUniString("list");
    default:
        return CUniString("string");
    }
}

// Decides by the first parameter, which speaks for the whole row. The headline test looks at the
// value and comes before the type tests, so a string holding the HEADLINE text gets no control
// whatever its XML type is. A string whose type starts with none of the three known prefixes is
// taken as an enumeration.
CPropertiesGrid::Kind CPropertiesGrid::KindOf(const ParameterRow& row) const
{
    const CParameter* first = row.parameters.front();
    switch (first->GetType()) {
    case CParameter::TYPE_BOOL:
        return Kind::Bool;
    case CParameter::TYPE_INT:
        return Kind::Int;
    case CParameter::TYPE_DOUBLE:
        return Kind::Double;
    case CParameter::TYPE_STRING:
        if (static_cast<const CStringParameter*>(first)->GetValue() == QLatin1String(HEADLINE))
            return Kind::Headline;
        if (row.xmlType.startsWith(QLatin1String("string")))
            return Kind::MultiLine;
        if (row.xmlType.startsWith(QLatin1String("dateTime"))
            || row.xmlType.startsWith(QLatin1String("singleLine")))
            return Kind::SingleLine;
        return Kind::Enumeration;
    default:
        return Kind::None;
    }
}

const std::vector<CParameter*>& CPropertiesGrid::GetRowParameters(int parameterRow) const
{
    // at() throws std::out_of_range for a bad index, negative ones included, since they turn into
    // huge unsigned numbers.
    return m_Rows.at(static_cast<std::size_t>(parameterRow))->parameters;
}

CParameter* CPropertiesGrid::GetFirstParameter(int parameterRow) const
{
    return GetRowParameters(parameterRow).front();
}

CUniString CPropertiesGrid::GetRowSchemaType(int parameterRow) const
{
    return m_Rows.at(static_cast<std::size_t>(parameterRow))->schemaType;
}

// Looks at the first parameter of each row only, so the id of another parameter merged into the
// row is not found by it. Gives -1 if no row matches, and otherwise a parameter row, not a form
// row.
int CPropertiesGrid::FindParameterRow(int attributeId) const
{
    for (std::size_t i = 0; i < m_Rows.size(); ++i)
        if (m_Rows[i]->parameters.front()->GetId() == attributeId)
            return static_cast<int>(i);
    return -1;
}

// Deleting the widgets also ends their signal connections, whose lambdas hold row indexes that are
// valid for this set of rows only. Rows without some of these widgets hold null there, which
// delete accepts.
void CPropertiesGrid::DeleteRowControls()
{
    for (FormRow& row : m_FormRows)
        for (QWidget* widget : std::initializer_list<QWidget*>{row.label, row.separator, row.value,
                                                               row.lower, row.upper, row.menu})
            delete widget;
    m_FormRows.clear();
}

void CPropertiesGrid::ClearRows(bool all)
{
    // The order matters: the form rows go first, because the change of the scroll bar's range
    // below can move its value and so call LayoutRows, which walks m_FormRows. m_Rows is emptied
    // before the map that owns its entries.
    DeleteRowControls();
    m_Rows.clear();
    m_RowMap.clear();
    m_ScrollBar->setRange(0, 0);
    if (all) {
        m_HeaderExists = false;
        m_Header->clear();
        m_HeaderNote->clear();
    }
}

// --- Controls -----------------------------------------------------------------------------

QLineEdit* CPropertiesGrid::AddLabelRow(const QString& text, const QString& tooltip, bool bold)
{
    // Each call appends one form row, so the order of the calls fixes the row indexes. The label
    // has to exist before SetRowControl or CreateRowControl can give the row a value control.
    FormRow row;
    const int index = static_cast<int>(m_FormRows.size());
    row.label = new QLineEdit(text, m_Form);
    row.label->setObjectName(QStringLiteral("label%1").arg(index));
    row.label->setReadOnly(true);
    row.label->setFrame(false);
    row.label->setFocusPolicy(Qt::NoFocus);
    row.label->setToolTip(tooltip);
    // A text longer than the box would otherwise show its end; with the cursor at the start, its
    // beginning is visible.
    row.label->setCursorPosition(0);
    if (bold) {
        QFont font = row.label->font();
        font.setBold(true);
        row.label->setFont(font);
    }
    row.separator = new QFrame(m_Form);
    row.separator->setFrameShape(QFrame::HLine);
    row.separator->setFrameShadow(QFrame::Sunken);
    m_FormRows.push_back(row);
    return row.label;
}

// Takes the widget into the form as the row's value control and connects the signal that fits its
// class. The event filter installed here is what brings the control's keys to eventFilter. A bad
// row or a null widget is ignored.
void CPropertiesGrid::SetRowControl(int row, QWidget* widget)
{
    if (row < 0 || row >= GetRowCount() || !widget)
        return;
    widget->setParent(m_Form);
    widget->setObjectName(QStringLiteral("value%1").arg(row));
    widget->installEventFilter(this);
    m_FormRows[static_cast<std::size_t>(row)].value = widget;
    if (auto* list = qobject_cast<QComboBox*>(widget)) {
        // The signal activated comes from a choice by the user and not from setCurrentIndex, so
        // filling a list does not mark its row as edited. It also comes when the same entry is
        // chosen again, and ReadRow then finds no change.
        connect(list, &QComboBox::activated, this, [this, row] {
            if (m_Filling)
                return;
            m_FormRows[static_cast<std::size_t>(row)].edited = true;
            OnListSelectionChanged(row);
        });
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        connect(line, &QLineEdit::textEdited, this, [this, line] { OnEdited(line); });
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        // Unlike textEdited of a line edit, textChanged is also emitted when the program sets the
        // text. SetRowValue therefore blocks the control's signals and sets m_Filling while it
        // fills the box.
        connect(text, &QPlainTextEdit::textChanged, this, [this, text] { OnEdited(text); });
    }
}

QWidget* CPropertiesGrid::GetValueControl(int row) const
{
    return row >= 0 && row < GetRowCount() ? m_FormRows[static_cast<std::size_t>(row)].value
                                           : nullptr;
}

void CPropertiesGrid::OnEdited(QObject* control)
{
    if (m_Filling)
        return;
    // The control is looked up by its address, so the value box and both limit boxes of a row mark
    // the same row as edited.
    for (FormRow& row : m_FormRows)
        if (row.value == control || row.lower == control || row.upper == control)
            row.edited = true;
    m_Modified = true;
    UpdateTitle();
}

// Gives null for headlines, for kinds without a control, and when the row has no label yet. The
// control is created empty; SetRowValue puts the value in afterwards.
QWidget* CPropertiesGrid::CreateRowControl(int parameterRow)
{
    const ParameterRow& row = *m_Rows.at(static_cast<std::size_t>(parameterRow));
    const int formRow = GetFirstParameterRow() + parameterRow;
    if (formRow >= GetRowCount())
        return nullptr;
    const CParameter* first = row.parameters.front();
    QWidget* control = nullptr;
    switch (row.kind) {
    case Kind::Bool: {
        // The order of these entries is relied on by index: 0 is not set, and with several objects
        // selected 1 stands for differing values. SetRowValue and ReadRow use the same positions,
        // so a new entry at the front needs changes there as well.
        QStringList entries{QLatin1String(NOT_SET)};
        if (IsMultiSelection())
            entries << QLatin1String(DIFFERING);
        entries << QStringLiteral("True") << QStringLiteral("False");
        control = MakeList(m_Form, entries);
        break;
    }
    case Kind::Int:
    case Kind::Double:
        control = new CNumEdit(row.kind == Kind::Double, m_Form);
        break;
    case Kind::MultiLine: {
        auto* text = new CTextEdit(m_Form);
        text->setFont(*CFontCache::GetFont(CUniString(CFontCache::UI_FACE), 16, false));
        text->setReadOnly(first->IsReadOnly());
        control = text;
        break;
    }
    case Kind::SingleLine:
        control = new QLineEdit(m_Form);
        break;
    case Kind::Enumeration: {
        QStringList entries{QLatin1String(NOT_SET)};
        if (IsMultiSelection())
            entries << QLatin1String(DIFFERING);
        for (const CUniString& value : EnumerationValues(row))
            entries << value;
        control = MakeList(m_Form, entries);
        break;
    }
    case Kind::Headline:
    case Kind::None:
        return nullptr;
    }
    SetRowControl(formRow, control);
    control->setAccessibleName(first->GetName());
    FormRow& form = m_FormRows[static_cast<std::size_t>(formRow)];
    // Limits are offered for a single selection only, and only where the parameter already has
    // bounds. LayoutRows, SetRowValue and the reading methods recognise such a row by both boxes
    // being present.
    if ((row.kind == Kind::Int || row.kind == Kind::Double) && m_LimitBoxesAllowed
        && !IsMultiSelection() && HasBounds(first))
        CreateLimitBoxes(parameterRow, form);
    return control;
}

void CPropertiesGrid::CreateLimitBoxes(int parameterRow, FormRow& row)
{
    const int formRow = GetFirstParameterRow() + parameterRow;
    const bool decimal = m_Rows[static_cast<std::size_t>(parameterRow)]->kind == Kind::Double;
    row.lower = new CNumEdit(decimal, m_Form);
    row.lower->setObjectName(QStringLiteral("lower%1").arg(formRow));
    row.lower->setToolTip(QStringLiteral("Lower Limit"));
    row.upper = new CNumEdit(decimal, m_Form);
    row.upper->setObjectName(QStringLiteral("upper%1").arg(formRow));
    row.upper->setToolTip(QStringLiteral("Upper Limit"));
    for (CNumEdit* box : {row.lower, row.upper}) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textEdited, this, [this, box] { OnEdited(box); });
    }
}

// Tries three sources in turn: the validator's values for the row's XML type, the valid values of
// the first parameter, and at last the current value alone. The cast needs a string parameter,
// which holds for rows of kind Enumeration.
std::vector<CUniString> CPropertiesGrid::EnumerationValues(const ParameterRow& row)
{
    if (m_Validator)
        if (const std::map<int, CUniString>* values =
                m_Validator->GetSimpleTypeValuesByIndex(row.xmlType);
            values && !values->empty())
            return OrderChoices(row.xmlType, *values);
    const auto* first = static_cast<const CStringParameter*>(row.parameters.front());
    if (!first->GetValidValues()->empty())
        return {first->GetValidValues()->begin(), first->GetValidValues()->end()};
    // With several objects there is no single current value to offer, so the list then holds only
    // the entries that CreateRowControl puts in front.
    if (IsMultiSelection() || !first->IsSet() || first->GetValue().isEmpty())
        return {};
    return {first->GetValue()};
}

std::vector<CUniString> CPropertiesGrid::OrderChoices(const CUniString&,
                                                      const std::map<int, CUniString>& values)
{
    // Iterating a std::map goes by ascending key, so the values come out in the order of their
    // index.
    std::vector<CUniString> ordered;
    for (const auto& [index, value] : values)
        ordered.push_back(value);
    return ordered;
}

// Labels come first, since they create the form rows that the menu buttons and value controls are
// then attached to. The header is created only if it does not exist yet; ClearRows(true) clears
// m_HeaderExists so that it is made anew.
void CPropertiesGrid::CreateControls()
{
    if (!m_HeaderExists)
        CreateHeader();
    CreateLabels();
    if (m_RowMenus)
        for (int row = GetFirstParameterRow(); row < GetRowCount(); ++row) {
            auto* button = new QToolButton(m_Form);
            button->setObjectName(QStringLiteral("rowMenu%1").arg(row));
            button->setArrowType(Qt::DownArrow);
            button->setFocusPolicy(Qt::NoFocus);
            const int parameterRow = row - GetFirstParameterRow();
            connect(button, &QToolButton::clicked, this,
                    [this, button, parameterRow] { ShowMenu(button, true, parameterRow); });
            m_FormRows[static_cast<std::size_t>(row)].menu = button;
        }
    CreateValueControls();
    // The last row can be scrolled to the top, so the range ends at its index: 12 rows give 0 to
    // 11. With no rows, std::max keeps the range at 0 to 0.
    m_ScrollBar->setRange(0, std::max(0, GetRowCount() - 1));
    m_ScrollBar->setValue(0);
    const auto setUp = [this](QPushButton* button, const QString& caption, const QString& tooltip) {
        // A null caption means that the button is not wanted and hides it, whereas an empty but
        // non-null caption still shows it. A shown button is disabled while several objects are
        // selected or the form is empty.
        button->setEnabled(!caption.isNull() && !IsMultiSelection() && !IsEmpty());
        button->setVisible(!caption.isNull());
        button->setText(caption);
        if (!tooltip.isNull())
            button->setToolTip(tooltip);
    };
    setUp(m_Generic1, GetGenericButton1Caption(), GetGenericButton1Tooltip());
    setUp(m_Generic2, GetGenericButton2Caption(), GetGenericButton2Tooltip());
    m_Ok->setEnabled(!IsEmpty());
    m_ScrollBar->setEnabled(!IsEmpty());
    // The buttons' new captions take their room now, not at the next event loop pass.
    layout()->activate();
    // Qt leaves a child hidden when it is added to a parent that is already visible, so each
    // widget is shown explicitly. LayoutRows then hides those that do not fit.
    for (const FormRow& row : m_FormRows)
        for (QWidget* widget : std::initializer_list<QWidget*>{row.label, row.separator, row.value,
                                                               row.lower, row.upper, row.menu})
            if (widget)
                widget->show();
}

// Needs the parameters to have been added before. The values are filled in last because they need
// their controls, and the modified mark is reset after that, so a freshly built form counts as
// unchanged.
void CPropertiesGrid::BuildForm()
{
    BuildRows();
    CreateControls();
    LayoutRows();
    UpdateValues();
    m_Modified = false;
    UpdateTitle();
}

// Places the rows by hand, as the form itself has no Qt layout. It runs after a build, on each
// change of the scroll bar and on resizing, and relies on the form's current size.
void CPropertiesGrid::LayoutRows()
{
    const int width = m_Form->width();
    const int height = m_Form->height();
    // The values start where the longest label ends, between the middle and three fifths.
    int labelWidth = 0;
    bool limits = false;
    for (const FormRow& row : m_FormRows) {
        const int menuWidth = row.menu ? 22 : 0;
        labelWidth = std::max(labelWidth, row.label->fontMetrics().horizontalAdvance(
                                              row.label->text()) + 16 + menuWidth);
        limits = limits || (row.value && row.lower && row.upper);
    }
    // With a form 400 wide the values may start between 200 and 240. A label 180 wide with a menu
    // button needs 180 + 16 + 22 = 218, so they start at 218 and part becomes (400 - 218 - 8) / 3
    // = 58. std::clamp requires the lower bound not to exceed the upper one, which the inner
    // std::max ensures.
    const int half = std::clamp(labelWidth, width / 2, std::max(width / 2, width * 3 / 5));
    const int part = (width - half - 8) / 3;
    if (limits) {
        const int headHeight = m_ColumnHeads->height();
        m_NameHead->setGeometry(6, 0, half - 10, headHeight);
        m_ValueHead->setGeometry(half, 0, part - 2, headHeight);
        m_LowerHead->setGeometry(half + part, 0, part - 2, headHeight);
        // The last head may reach over the scroll bar. Measured by the form: the heads' own
        // width is not laid out yet while they are hidden.
        m_UpperHead->setGeometry(half + 2 * part, 0,
                                 width + m_ScrollBar->sizeHint().width() - half - 2 * part,
                                 headHeight);
    }
    m_ColumnHeads->setVisible(limits);
    const int first = m_ScrollBar->value();
    int y = 2;
    bool full = false;
    for (int index = 0; index < GetRowCount(); ++index) {
        FormRow& row = m_FormRows[static_cast<std::size_t>(index)];
        const std::initializer_list<QWidget*> widgets{row.label, row.separator, row.value,
                                                      row.lower, row.upper,     row.menu};
        int rowHeight = qobject_cast<CTextEdit*>(row.value) ? TEXT_ROW_HEIGHT : ROW_HEIGHT;
        // The first row that does not fit is shortened to the space left. Where y is 56 and the
        // form is 78 high, a row of 24 is cut to 22 and still shown; at a height of 60 only 4
        // would remain, so full is set. Once set it stays so, and all later rows are hidden.
        if (!full && index >= first && y + rowHeight > height) {
            rowHeight = height - y;
            full = rowHeight < MIN_ROW_HEIGHT;
        }
        if (index < first || full) {
            for (QWidget* widget : widgets)
                if (widget)
                    widget->hide();
            continue;
        }
        const int menuWidth = row.menu ? 22 : 0;
        row.separator->setGeometry(0, y - 2, width, 2);
        row.label->setGeometry(6, y, half - 10 - menuWidth, rowHeight);
        if (row.menu)
            row.menu->setGeometry(half - 4 - menuWidth, y + 1, 20, std::min(rowHeight, 22) - 2);
        // With limits, value, minimum and maximum each take a third, in line with the column
        // heads. Without them the value gets the full width, even if other rows of the form have
        // limits.
        if (row.value) {
            if (row.lower && row.upper) {
                row.value->setGeometry(half, y, part - 2, rowHeight);
                row.lower->setGeometry(half + part, y, part - 2, rowHeight);
                row.upper->setGeometry(half + 2 * part, y, part - 2, rowHeight);
            } else {
                row.value->setGeometry(half, y, width - half - 8, rowHeight);
            }
        }
        for (QWidget* widget : widgets)
            if (widget)
                widget->show();
        y += rowHeight + ROW_GAP;
    }
}

void CPropertiesGrid::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutRows();
}

// --- Values -------------------------------------------------------------------------------

void CPropertiesGrid::SetRowValue(int parameterRow)
{
    // Shows the state of the parameters in the row's controls and records the shown text as the
    // base line for ReadRow. Any typed input in the row is lost, as edited is reset and the texts
    // are replaced.
    const ParameterRow& row = *m_Rows.at(static_cast<std::size_t>(parameterRow));
    const int formRow = GetFirstParameterRow() + parameterRow;
    if (formRow >= GetRowCount())
        return;
    FormRow& form = m_FormRows[static_cast<std::size_t>(formRow)];
    const CParameter* first = row.parameters.front();
    const bool differ = RowValuesDiffer(row.parameters);
    const bool multi = IsMultiSelection();
    // QSignalBlocker accepts null, which occurs for rows without a value control such as
    // headlines.
    const QSignalBlocker quiet(form.value);
    m_Filling = true;
    form.edited = false;
    form.differing = differ;
    switch (row.kind) {
    case Kind::Bool:
        if (auto* list = qobject_cast<QComboBox*>(form.value)) {
            const bool value = static_cast<const CBoolParameter*>(first)->GetValue();
            // The entry for differing values moves True and False down by one when several objects
            // are selected. True is thus index 1 for one object and 2 for several, and False is 2
            // or 3.
            list->setCurrentIndex(differ            ? 1
                                  : !first->IsSet() ? 0
                                  : value           ? (multi ? 2 : 1)
                                                    : (multi ? 3 : 2));
            form.shownValue = list->currentText();
        }
        break;
    case Kind::Int:
    case Kind::Double:
        if (auto* box = qobject_cast<CNumEdit*>(form.value)) {
            const bool decimal = row.kind == Kind::Double;
            const auto text = [decimal](double value) {
                return decimal ? DoubleText(value) : IntText(static_cast<int>(value));
            };
            form.shownValue = differ           ? QString::fromLatin1(DIFFERING)
                              : first->IsSet() ? text(NumberOf(first))
                                               : QString();
            // The noted text is the rounded one that the box shows, not the full number. Leaving
            // the box alone therefore cannot replace the stored number by its rounded form.
            box->setText(form.shownValue);
            if (form.lower && form.upper) {
                form.shownLower = text(MinOf(first));
                form.shownUpper = text(MaxOf(first));
                form.lower->setText(form.shownLower);
                form.upper->setText(form.shownUpper);
            }
        }
        break;
    case Kind::MultiLine:
        if (auto* text = qobject_cast<CTextEdit*>(form.value)) {
            text->setPlainText(differ           ? QString::fromLatin1(DIFFERING)
                               : first->IsSet() ? ShownText(
                                     static_cast<const CStringParameter*>(first)->GetValue())
                                                : QString());
            // The box may not hold the text as given (a paragraph separator becomes a line
            // break): what it holds now is no change.
            form.shownValue = TypedText(*text);
        }
        break;
    case Kind::SingleLine:
        if (auto* line = qobject_cast<QLineEdit*>(form.value)) {
            line->setText(differ           ? QString::fromLatin1(DIFFERING)
                          : first->IsSet() ? static_cast<const CStringParameter*>(first)->GetValue()
                                           : QString());
            line->setCursorPosition(0);
            form.shownValue = line->text();
        }
        break;
    case Kind::Enumeration:
        if (auto* list = qobject_cast<QComboBox*>(form.value)) {
            int index = 0;
            // Index 1 is the entry for differing values. Otherwise the value is looked up with an
            // exact, case-sensitive match, and std::max turns the -1 of a failed search into entry
            // 0.
            if (differ)
                index = 1;
            else if (first->IsSet())
                index = std::max(
                    0, list->findText(static_cast<const CStringParameter*>(first)->GetValue(),
                                      Qt::MatchFixedString | Qt::MatchCaseSensitive));
            list->setCurrentIndex(index);
            // A value that is none of the entries shows as not set; left so, it stays.
            form.shownValue = list->currentText();
        }
        break;
    case Kind::Headline:
    case Kind::None:
        break;
    }
    m_Filling = false;
}

// Marks every parameter of the row, not just the first. Text boxes become read-only, so their
// content can still be selected and copied; lists have no such mode and are disabled. CNumEdit is
// a QLineEdit and takes the second branch.
void CPropertiesGrid::SetRowReadOnly(int parameterRow, bool readOnly)
{
    for (CParameter* parameter : GetRowParameters(parameterRow))
        parameter->SetReadOnly(readOnly);
    QWidget* control = GetValueControl(GetFirstParameterRow() + parameterRow);
    if (auto* text = qobject_cast<QPlainTextEdit*>(control))
        text->setReadOnly(readOnly);
    else if (auto* line = qobject_cast<QLineEdit*>(control))
        line->setReadOnly(readOnly);
    else if (control)
        control->setEnabled(!readOnly);
}

void CPropertiesGrid::DisableRow(int parameterRow)
{
    const FormRow& form =
        m_FormRows.at(static_cast<std::size_t>(GetFirstParameterRow() + parameterRow));
    for (QWidget* control : std::initializer_list<QWidget*>{form.value, form.lower, form.upper})
        if (control)
            control->setEnabled(false);
}

bool CPropertiesGrid::IsRowEdited(int parameterRow) const
{
    return m_FormRows.at(static_cast<std::size_t>(GetFirstParameterRow() + parameterRow)).edited;
}

// Lists a row only if it was touched and its value also reads as changed, so typing something and
// restoring it leaves no entry. An entry looks like "Width: 12", and a cleared value is given as
// NOT_SET.
QStringList CPropertiesGrid::DescribeEditedRows() const
{
    QStringList rows;
    for (int row = 0; row < GetParameterRowCount(); ++row) {
        if (!IsRowEdited(row))
            continue;
        const Reading reading = ReadRow(row);
        if (reading.state == Reading::NoChange)
            continue;
        const FormRow& form = m_FormRows.at(static_cast<std::size_t>(GetFirstParameterRow() + row));
        rows << (form.label ? form.label->text() : QString()) + QStringLiteral(": ")
                    + (reading.state == Reading::Set ? reading.text : QLatin1String(NOT_SET));
    }
    return rows;
}

// An empty box always reads as NotSet, even if it was shown empty; RowDiffers then finds no
// difference for a parameter that is not set. For limit boxes the callers act on Set alone, so
// clearing one keeps the stored limit.
CPropertiesGrid::Reading CPropertiesGrid::ReadNumberBox(const CNumEdit* box, const QString& shown)
{
    const QString text = box->text();
    if (text.isEmpty())
        return {Reading::NotSet, {}};
    if (text.startsWith(QLatin1String(DIFFERING)) || text == shown)
        return {Reading::NoChange, {}};
    return {Reading::Set, text};
}

// Turns the state of the value control into one of three results: nothing to write, value to be
// removed, or text to be written. It does not look at the parameters and does not check the text.
CPropertiesGrid::Reading CPropertiesGrid::ReadRow(int parameterRow) const
{
    const FormRow& form =
        m_FormRows.at(static_cast<std::size_t>(GetFirstParameterRow() + parameterRow));
    const bool multi = IsMultiSelection();
    if (auto* list = qobject_cast<const QComboBox*>(form.value)) {
        const int index = list->currentIndex();
        // An enumeration left at what SetRowValue showed (its lists begin with a non-empty entry).
        if (list->currentText() == form.shownValue)
            return {Reading::NoChange, {}};
        // Entry 0 stands for not set, and -1 means that the list has no selection. With several
        // objects, entry 1 stands for differing values and leaves all of them untouched.
        if (index <= 0)
            return {Reading::NotSet, {}};
        if (multi && index == 1)
            return {Reading::NoChange, {}};
        return {Reading::Set, list->currentText()};
    }
    if (auto* box = qobject_cast<const CNumEdit*>(form.value))
        return ReadNumberBox(box, form.shownValue);
    QString text;
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(form.value))
        text = TypedText(*edit);
    else if (auto* line = qobject_cast<const QLineEdit*>(form.value))
        text = line->text();
    else
        return {Reading::NoChange, {}};
    // This comes before the test for empty text: a box that was shown empty and still is counts as
    // unchanged, whereas one whose text was deleted counts as NotSet.
    if (text == form.shownValue)
        return {Reading::NoChange, {}};
    if (text.isEmpty())
        return {Reading::NotSet, {}};
    // Only where "[...]" stands for differing values: a single text may start with it.
    if (form.differing && text.startsWith(QLatin1String(DIFFERING)))
        return {Reading::NoChange, {}};
    return {Reading::Set, text};
}

// Tells whether writing the row would change at least one of its parameters. Comparing with the
// shown text is not enough here: typed text that has already been applied still differs from it,
// but no longer from the stored value.
bool CPropertiesGrid::RowDiffers(int parameterRow)
{
    const ParameterRow& row = *m_Rows[static_cast<std::size_t>(parameterRow)];
    const FormRow& form =
        m_FormRows[static_cast<std::size_t>(GetFirstParameterRow() + parameterRow)];
    const Reading reading = ReadRow(parameterRow);
    for (CParameter* parameter : row.parameters) {
        if (form.lower && form.upper) {
            const Reading lower = ReadNumberBox(form.lower, form.shownLower);
            const Reading upper = ReadNumberBox(form.upper, form.shownUpper);
            const bool decimal = row.kind == Kind::Double;
            // For a box that was not changed the text of the reading is empty and gives no number,
            // which is why the state is tested before the result counts.
            const auto limit = ReadNumber(lower.text, decimal);
            if (lower.state == Reading::Set && (!limit || *limit != MinOf(parameter)))
                return true;
            const auto top = ReadNumber(upper.text, decimal);
            if (upper.state == Reading::Set && (!top || *top != MaxOf(parameter)))
                return true;
        }
        if (reading.state == Reading::NoChange)
            continue;
        // Nothing to remove from a parameter that is not set, so the search goes on with the next
        // one; in a mixed row another may still be set.
        if (reading.state == Reading::NotSet) {
            if (parameter->IsSet())
                return true;
            continue;
        }
        if (!parameter->IsSet())
            return true;
        switch (row.kind) {
        case Kind::Bool:
            if ((reading.text == QLatin1String("True"))
                != static_cast<CBoolParameter*>(parameter)->GetValue())
                return true;
            break;
        case Kind::Int:
        case Kind::Double: {
            const auto number = ReadNumber(reading.text, row.kind == Kind::Double);
            // A text that is no number counts as a difference. The row is thus not passed over as
            // unchanged, and CheckNumbers can report it.
            if (!number || std::fabs(*number - NumberOf(parameter)) > DOUBLE_TOLERANCE)
                return true;
            break;
        }
        case Kind::MultiLine:
            if (static_cast<CStringParameter*>(parameter)->GetValue() != StoredText(reading.text))
                return true;
            break;
        case Kind::SingleLine:
        case Kind::Enumeration:
            if (static_cast<CStringParameter*>(parameter)->GetValue() != reading.text)
                return true;
            break;
        case Kind::Headline:
        case Kind::None:
            break;
        }
    }
    return false;
}

// Without a target there is nothing to compare with or write to, so the form reads as unchanged
// even if something was typed. OnOk and CloseForm test for that state separately.
bool CPropertiesGrid::HasChanges()
{
    if (!HasTarget())
        return false;
    for (int i = 0; i < GetParameterRowCount(); ++i)
        if (!GetFirstParameter(i)->IsReadOnly() && RowDiffers(i))
            return true;
    return false;
}

// Goes through all numeric rows without stopping at the first error and appends one line per
// problem to m_ErrorText, so that the user sees them together. Boxes that are empty or unchanged
// are passed over.
bool CPropertiesGrid::CheckNumbers()
{
    bool valid = true;
    for (int i = 0; i < GetParameterRowCount(); ++i) {
        const ParameterRow& row = *m_Rows[static_cast<std::size_t>(i)];
        if (row.kind != Kind::Int && row.kind != Kind::Double)
            continue;
        const FormRow& form = m_FormRows[static_cast<std::size_t>(GetFirstParameterRow() + i)];
        const QString label = form.label ? form.label->text() : QString();
        const bool decimal = row.kind == Kind::Double;
        const std::pair<const CNumEdit*, QString> boxes[] = {
            {qobject_cast<const CNumEdit*>(form.value), form.shownValue},
            {form.lower, form.shownLower},
            {form.upper, form.shownUpper}};
        std::optional<double> read[3];
        QString typed;
        for (int box = 0; box < 3; ++box) {
            if (!boxes[box].first)
                continue;
            const Reading reading = ReadNumberBox(boxes[box].first, boxes[box].second);
            if (reading.state != Reading::Set)
                continue;
            read[box] = ReadNumber(reading.text, decimal);
            if (box == 0)
                typed = reading.text;
            if (!read[box]) {
                m_ErrorText +=
                    QStringLiteral("\"%1\" is not a number (%2).\n").arg(reading.text, label);
                valid = false;
            }
        }
        // The parameter would clamp a value beyond its bounds: the user would find another
        // number stored than the one typed, and the form would go on showing a change.
        const CParameter* first = row.parameters.front();
        // Limits typed in the same go take precedence over the stored ones. With stored bounds of
        // 0 to 10, the value 15 is refused, but 15 together with a new maximum of 20 passes.
        const double min = read[1].value_or(MinOf(first));
        const double max = read[2].value_or(MaxOf(first));
        // When limits follow the values, no range is enforced here because WriteRow adjusts the
        // limits instead. Two zeros again mean that there are no bounds.
        if (read[0] && !m_LimitsFollowValues && (min != 0 || max != 0)
            && (*read[0] < min || *read[0] > max)) {
            m_ErrorText += QStringLiteral("\"%1\" is not between %2 and %3 (%4).\n")
                               .arg(typed, QString::number(min), QString::number(max), label);
            valid = false;
        }
    }
    return valid;
}

// Writes the limits before the value, so that a new value meets its new bounds and not the old
// ones. Must run only after CheckNumbers has passed, since the number below is taken from its
// optional without a test.
void CPropertiesGrid::WriteRow(int parameterRow)
{
    const ParameterRow& row = *m_Rows[static_cast<std::size_t>(parameterRow)];
    FormRow& form = m_FormRows[static_cast<std::size_t>(GetFirstParameterRow() + parameterRow)];
    const Reading reading = ReadRow(parameterRow);
    const bool decimal = row.kind == Kind::Double;
    bool showAgain = false;
    for (CParameter* parameter : row.parameters) {
        if (form.lower && form.upper) {
            const Reading lower = ReadNumberBox(form.lower, form.shownLower);
            const Reading upper = ReadNumberBox(form.upper, form.shownUpper);
            auto min = lower.state == Reading::Set ? ReadNumber(lower.text, decimal)
                                                   : std::optional<double>(MinOf(parameter));
            auto max = upper.state == Reading::Set ? ReadNumber(upper.text, decimal)
                                                   : std::optional<double>(MaxOf(parameter));
            if (min && max && m_LimitsFollowValues && reading.state != Reading::Set
                && parameter->IsSet()) {
                // New limits keep the value the setting has within them.
                const double value = NumberOf(parameter);
                // Example: the value is 7 and the user types a maximum of 5 without touching the
                // value. The maximum then becomes 7, so the value stays as it is. A limit of 0 is
                // not adjusted.
                if (*max != 0 && *max < value)
                    max = value;
                if (*min != 0 && *min > value)
                    min = value;
            }
            // The bounds are written only if one really changes. The row is then shown again at
            // the end, because the limits stored may not be those that were typed.
            if (min && max && (*min != MinOf(parameter) || *max != MaxOf(parameter))) {
                SetNumberBounds(parameter, *min, *max);
                showAgain = true;
            }
        }
        if (reading.state == Reading::NoChange)
            continue;
        switch (row.kind) {
        case Kind::Bool: {
            auto* flag = static_cast<CBoolParameter*>(parameter);
            if (reading.state == Reading::Set) {
                flag->SetValue(reading.text == QLatin1String("True"));
            } else if (flag->IsSet()) {
                // The value is reset before the set mark is taken away, so the parameter ends up
                // unset whatever SetValue does to that mark. The reset matters too: ValuesDiffer
                // compares the values even of unset parameters, and leftovers would make a row
                // look mixed.
                flag->SetValue(false);
                flag->SetSet(false);
            }
            break;
        }
        case Kind::Int:
        case Kind::Double: {
            if (reading.state == Reading::NotSet) {
                if (parameter->IsSet()) {
                    if (auto* number = dynamic_cast<CDoubleParameter*>(parameter))
                        number->SetValue(0.0);
                    else if (auto* integer = dynamic_cast<CIntParameter*>(parameter))
                        integer->SetValue(0);
                    parameter->SetSet(false);
                }
                break;
            }
            const double value = *ReadNumber(reading.text, decimal);
            // A parameter that already holds this number is skipped, as happens in a mixed row
            // where some objects have the typed value. An unset parameter is written even if its
            // stored number is equal.
            if (parameter->IsSet() && std::fabs(value - NumberOf(parameter)) <= DOUBLE_TOLERANCE)
                break;
            // Widens the range to take in the new value: with bounds 5 to 10, typing 15 moves the
            // maximum to 15 and typing 3 moves the minimum to 3. A bound of 0 stays where it is.
            if (m_LimitsFollowValues) {
                double min = MinOf(parameter);
                double max = MaxOf(parameter);
                if (max != 0 && max < value)
                    max = value;
                if (min != 0 && min > value)
                    min = value;
                if (min != MinOf(parameter) || max != MaxOf(parameter)) {
                    SetNumberBounds(parameter, min, max);
                    showAgain = true;
                }
            }
            if (auto* number = dynamic_cast<CDoubleParameter*>(parameter))
                number->SetValue(value);
            else if (auto* integer = dynamic_cast<CIntParameter*>(parameter))
                integer->SetValue(static_cast<int>(value));
            break;
        }
        case Kind::MultiLine:
        case Kind::SingleLine:
        case Kind::Enumeration: {
            auto* text = static_cast<CStringParameter*>(parameter);
            if (reading.state == Reading::NotSet) {
                if (text->IsSet()) {
                    text->SetValue(CUniString());
                    text->SetSet(false);
                }
                break;
            }
            const CUniString typed =
                row.kind == Kind::MultiLine ? StoredText(reading.text) : CUniString(reading.text);
            // SetValue is called only where it changes something; an unset parameter needs the
            // call even if its text is already equal.
            if (!text->IsSet() || text->GetValue() != typed)
                text->SetValue(typed);
            break;
        }
        case Kind::Headline:
        case Kind::None:
            break;
        }
    }
    // Done after the loop, when all parameters have their final state, since SetRowValue reads
    // them back and takes the result as the new base line.
    if (showAgain)
        SetRowValue(parameterRow);
}

bool CPropertiesGrid::ApplyValues()
{
    if (!CheckValues())
        return false;
    WriteValues();
    return true;
}

bool CPropertiesGrid::CheckValues()
{
    m_ErrorText.clear();
    const bool valid = ValidateValues();
    // CheckNumbers stands first so that it runs even if ValidateValues has failed; otherwise its
    // messages would be missing from the prompt. m_ErrorText is cleared above because the number
    // check only appends to it.
    if (CheckNumbers() && valid)
        return true;
    m_Prompts.ShowMessage({QStringLiteral("Invalid Values"),
                           QStringLiteral("Some values are not valid:\n\n") + m_ErrorText,
                           PromptButtons::Ok, PromptIcon::Warning});
    return false;
}

void CPropertiesGrid::WriteValues()
{
    // Only rows that would change something are written, so untouched parameters see no calls.
    // Whether a row is read-only is judged by its first parameter.
    for (int i = 0; i < GetParameterRowCount(); ++i)
        if (!GetFirstParameter(i)->IsReadOnly() && RowDiffers(i))
            WriteRow(i);
    for (FormRow& row : m_FormRows)
        row.edited = false;
    m_Modified = false;
    UpdateTitle();
}

// --- Closing ------------------------------------------------------------------------------

bool CPropertiesGrid::QueryApply()
{
    // True means that the caller may go on: nothing was changed, the changes were applied, or the
    // user chose to drop them. False means that the form must stay as it is.
    return !HasChanges() || AskToApply(true);
}

// With canApply false, Yes gives false, because the values cannot be written now and closing would
// lose them. No still allows closing, but leaves the controls as they are. Cancel, like any other
// answer, gives false.
bool CPropertiesGrid::AskToApply(bool canApply)
{
    switch (
        m_Prompts.ShowMessage({QStringLiteral("Apply Changes"), QStringLiteral("Apply changes?"),
                               PromptButtons::YesNoCancel, PromptIcon::Question})) {
    case PromptAnswer::Yes:
        return canApply && ApplyEdits();
    case PromptAnswer::No:
        if (canApply)
            DiscardEdits();
        return true;
    default:
        return false;
    }
}

void CPropertiesGrid::DiscardEdits()
{
    UpdateValues();
    for (FormRow& row : m_FormRows)
        row.edited = false;
    m_Modified = false;
    UpdateTitle();
}

bool CPropertiesGrid::CloseForm()
{
    // While the form waits for its target, HasChanges would report nothing and QueryApply would
    // let it close silently, so the question is asked directly in that case.
    if (!(IsWaitingForTarget() ? AskToApply(false) : QueryApply()))
        return false;
    Log(QStringLiteral("Close properties dialogue"));
    ClearRows(true);
    OnCancel();
    return true;
}

void CPropertiesGrid::OnOk()
{
    // A form that has lost its target for a while (a run owns the page) reads as unchanged:
    // closed now, its typed values would look applied while they were not.
    if (!IsEmpty() && !HasTarget())
        return;
    // If applying fails, the dialog stays open with the typed values. On success it is merely
    // hidden and keeps its rows, unlike CloseForm, which clears them.
    if (HasChanges() && !ApplyEdits())
        return;
    Log(QStringLiteral("Close properties dialogue"));
    hide();
}

bool CPropertiesGrid::OnCancelButton()
{
    return CloseForm();
}

void CPropertiesGrid::reject()
{
    OnCancelButton();
}

void CPropertiesGrid::closeEvent(QCloseEvent* event)
{
    // A window that is already hidden is closed without asking. For a visible one the result of
    // OnCancelButton decides, so answering Cancel in the prompt keeps it open.
    if (isVisible() && !OnCancelButton())
        event->ignore();
    else
        event->accept();
}

// --- Header, menus, focus and keys --------------------------------------------------------

void CPropertiesGrid::SetHeaderTitle(const QString& text)
{
    m_Header->setText(text);
}

void CPropertiesGrid::SetHeaderNote(const QString& text)
{
    m_HeaderNote->setText(text);
}

void CPropertiesGrid::ShowDialogMenuButton(bool show)
{
    m_DialogMenu->setVisible(show);
}

void CPropertiesGrid::ShowMenu(QToolButton* button, bool rowMenu, int parameterRow)
{
    const std::vector<MenuItem> items = GetMenuItems(rowMenu, parameterRow);
    if (items.empty())
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(rowMenu ? QStringLiteral("rowMenu") : QStringLiteral("dialogMenu"));
    // popup() returns at once while the menu is still open, so the menu cannot be a local object;
    // it deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuItem& item : items) {
        const int command = item.command;
        // The command runs once the menu is gone: it may rebuild the form and its buttons.
        connect(menu->addAction(item.caption), &QAction::triggered, this,
                [this, rowMenu, command, parameterRow] {
                    QMetaObject::invokeMethod(
                        this,
                        [this, rowMenu, command, parameterRow] {
                            OnMenuCommand(rowMenu, command, parameterRow);
                        },
                        Qt::QueuedConnection);
                });
    }
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// Gives a form row, and the same one for the value box and both limit boxes. The result is -1 if
// the focus is elsewhere or nowhere.
int CPropertiesGrid::GetFocusRow() const
{
    const QWidget* focus = QApplication::focusWidget();
    for (int i = 0; focus && i < GetRowCount(); ++i) {
        const FormRow& row = m_FormRows[static_cast<std::size_t>(i)];
        if (focus == row.value || focus == row.lower || focus == row.upper)
            return i;
    }
    return -1;
}

void CPropertiesGrid::FocusRow(int row)
{
    if (QWidget* control = GetValueControl(row))
        control->setFocus(Qt::TabFocusReason);
}

// Moves from row to row and not from box to box: from a limit box, too, the focus goes to the
// value control of the next row that has one. With fewer than two such rows nothing happens.
void CPropertiesGrid::TabToNextRow()
{
    std::vector<int> rows;
    for (int i = 0; i < GetRowCount(); ++i)
        if (m_FormRows[static_cast<std::size_t>(i)].value)
            rows.push_back(i);
    if (rows.size() < 2)
        return;
    const int current = GetFocusRow();
    const auto at = std::find(rows.begin(), rows.end(), current);
    // With value controls in rows 1, 2 and 4, row 2 leads to 4. After the last row, or if no row
    // has the focus, it goes to rows[1], here row 2; the size check above ensures that this entry
    // exists.
    const int next = at == rows.end() || at + 1 == rows.end() ? rows[1] : *(at + 1);
    // Scrolling has to come before FocusRow: changing the scroll bar runs LayoutRows at once,
    // which shows the control, and a hidden control cannot take the focus.
    if (next < m_ScrollBar->value() || !GetValueControl(next)->isVisible())
        m_ScrollBar->setValue(std::min(next, m_ScrollBar->maximum()));
    FocusRow(next);
}

// Names the keys that may reach the main window. F1 to F12 pass without Ctrl, but of them only F1
// passes with it; the signs plus, minus, asterisk, slash, period and comma pass only from the
// keypad.
bool CPropertiesGrid::IsHandedOnKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const int key = event.key();
    const bool control = modifiers & Qt::ControlModifier;
    const bool keypad = modifiers & Qt::KeypadModifier;
    return (control
            && (key == Qt::Key_N || key == Qt::Key_O || key == Qt::Key_Q || key == Qt::Key_S
                || key == Qt::Key_F || key == Qt::Key_T || key == Qt::Key_F1))
           || (!control && key >= Qt::Key_F1 && key <= Qt::Key_F12)
           || (keypad
               && (key == Qt::Key_Plus || key == Qt::Key_Minus || key == Qt::Key_Asterisk
                   || key == Qt::Key_Slash || key == Qt::Key_Period || key == Qt::Key_Comma));
}

// Looks for an enabled action of the parent's window with a matching shortcut and triggers the
// first one found. True means that the key is used up; without a parent or a match it stays with
// the control.
bool CPropertiesGrid::ForwardKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const int key = event->key();
    const bool listed = IsHandedOnKey(*event);
    QWidget* frame = parentWidget() ? parentWidget()->window() : nullptr;
    if (!listed || !frame)
        return false;
    const QKeySequence sequence(event->keyCombination());
    // A key from the keypad carries an extra modifier that an action's shortcut may lack. Trying
    // the key both with and without it lets keypad plus find an action bound to a simple plus.
    const QKeySequence plain(QKeyCombination(modifiers & ~Qt::KeypadModifier, Qt::Key(key)));
    for (QAction* action : frame->findChildren<QAction*>()) {
        const QList<QKeySequence> shortcuts = action->shortcuts();
        if (action->isEnabled() && (shortcuts.contains(sequence) || shortcuts.contains(plain))) {
            // The filter sees press and release of a key. Only the press triggers the action, but
            // both are consumed, so the control does not get a release without its press.
            if (event->type() == QEvent::KeyPress)
                action->trigger();
            return true;
        }
    }
    return false;
}

bool CPropertiesGrid::event(QEvent* event)
{
    // Qt fires the main window's shortcuts while this window is active: the keys the form does
    // not hand on stay here, or Delete on a read-only box or a button would delete the selected
    // objects and Space would switch the view's tool.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!IsHandedOnKey(*key)
            && ClaimFrameShortcut(parentWidget() ? parentWidget()->window() : nullptr, *key))
            return true;
    }
    return QDialog::event(event);
}

bool CPropertiesGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The form's own keys: claimed, so that the main window's shortcuts for them (live in its
        // tool windows) do not fire and the key press below sees them.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier
            && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_PageUp
                || key->key() == Qt::Key_PageDown)) {
            event->accept();
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Modified keys such as Shift+Tab are left out and keep their usual handling. Returning true
    // for these three keeps them from the control, so Tab neither enters a tab character nor
    // follows Qt's own focus order.
    if (event->type() == QEvent::KeyPress && key->modifiers() == Qt::NoModifier) {
        switch (key->key()) {
        case Qt::Key_PageDown:
            GoToNext();
            return true;
        case Qt::Key_PageUp:
            GoToPrevious();
            return true;
        case Qt::Key_Tab:
            TabToNextRow();
            return true;
        default:
            break;
        }
    }
    // A field types the keypad's characters and keeps its editing keys.
    if (watched->isWidgetType() && IsTextFieldKey(static_cast<QWidget*>(watched), *key))
        return QDialog::eventFilter(watched, event);
    // Comes after the test for text field keys, so a shortcut of the main window cannot take a key
    // that the field needs for typing or editing.
    if (ForwardKey(key))
        return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace Ostrel
