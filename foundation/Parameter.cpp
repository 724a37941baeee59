/*
 * Stores, copies and groups typed parameter values. A typed SetValue on a single parameter stores
 * the value, marks the parameter set and then tells the listeners, while Init stores without doing
 * either of the last two. Clone makes an empty object of the same class and fills it with CopyTo,
 * which copies the common fields first, then passes the value through SetValue, and last puts back
 * the set flag that SetValue raised. Identifiers pass through their register before they are
 * stored. A multi parameter holds no value of its own: it forwards writes to its children and
 * reads the value back from them.
 */
#include "foundation/Parameter.h"

#include "foundation/Exceptions.h"
#include "foundation/SharedTexts.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace Ostrel {

namespace {

// Names and descriptions come from a small set of texts, and every object of the layout makes
// several parameters with them: the decoded strings are shared, not made again each time. Each
// thread keeps its own table; a table that has grown large (texts made at run time) takes no more.
CUniString SharedTextByValue(const char* text)
{
    thread_local CSharedTexts texts(4096);
    return texts.Get(text);
}

CUniString SharedText(const char* text)
{
    if (text == nullptr)
        return CUniString();
    // Most calls pass the same few literals: a small table by address answers them without
    // hashing. The text is compared too, as the address may hold another text by now.
    struct Recent
    {
        // An unused slot has a null address and so matches no lookup, as null texts are answered
        // before the table is consulted.
        const char* address = nullptr;
        std::string text;
        CUniString decoded;
    };
    constexpr std::size_t RECENT_TEXTS = 64;
    thread_local std::array<Recent, RECENT_TEXTS> recent;
    // Addresses 8 bytes apart fall into neighbouring slots: 0x1000 gives 512 % 64 = 0 and 0x1008
    // gives 1. 0x1200 gives 576 % 64 = 0 again and simply replaces the earlier entry, which costs
    // a new lookup but no wrong answer.
    Recent& slot = recent[(reinterpret_cast<std::uintptr_t>(text) >> 3) % RECENT_TEXTS];
    if (slot.address == text && slot.text == text)
        return slot.decoded;
    CUniString decoded = SharedTextByValue(text);
    slot.address = text;
    slot.text = text;
    slot.decoded = decoded;
    return decoded;
}

// Assigns a shared text without the search for a NUL of a general assignment: a text decoded from
// a C string holds none.
void AssignSharedText(CUniString& target, const char* text)
{
    static_cast<QString&>(target) = SharedText(text);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CParameter

CParameter::CParameter(int type) : m_Type(type) {}

// CopyTo is called without virtual dispatch: it copies the common fields, all but the type code.
CParameter::CParameter(const CParameter& other) : m_Type(other.m_Type)
{
    other.CParameter::CopyTo(this);
}

// Unlike CopyTo, assignment takes over the type code as well. The listeners of the assigned
// parameter stay registered, and they are not told.
CParameter& CParameter::operator=(const CParameter& other)
{
    other.CParameter::CopyTo(this);
    m_Type = other.m_Type;
    return *this;
}

CParameter::~CParameter() = default;

// Leaves the type code and the listeners alone; the typed Init methods call this first and then
// set their own type and value.
void CParameter::Init(int id, const char* name, const char* description)
{
    m_Id = id;
    AssignSharedText(m_Name, name);
    AssignSharedText(m_Description, description);
    m_SortIndex = -1;
    m_ReadOnly = false;
    m_Version = 0;
    m_Visible = true;
    m_IsSet = false;
}

void CParameter::CopyTo(CParameter* target) const
{
    if (!target || target == this)
        return;
    // The type code stays with the target: it names the target's class.
    target->m_Description = m_Description;
    target->m_Id = m_Id;
    target->m_IsSet = m_IsSet;
    target->m_Name = m_Name;
    target->m_ReadOnly = m_ReadOnly;
    target->m_SortIndex = m_SortIndex;
    target->m_Version = m_Version;
    target->m_Visible = m_Visible;
}

CUniString CParameter::GetLogMessage() const
{
    CUniString message = m_Name;
    message.Append("=");
    message.Append(GetValueText());
    return message;
}

// Finds the concrete classes by dynamic_cast, then calls the typed one-argument SetValue, so a
// successful transfer marks the receiver set and notifies its listeners.
void CParameter::SetValue(const CParameter* source)
{
    if (!source || source == this)
        return;
    // Has to come before the type comparison: a multi parameter has type 5 while its source is a
    // leaf, say an int with type 3. A source that doesn't fit the sub type makes the typed
    // SetValue throw, and a multi source matches no branch and changes nothing.
    if (auto* multi = dynamic_cast<CMultiParameter*>(this)) {
        if (auto* d = dynamic_cast<const CDoubleParameter*>(source))
            multi->SetValue(d->GetValue(), true);
        else if (auto* b = dynamic_cast<const CBoolParameter*>(source))
            multi->SetValue(b->GetValue(), true);
        else if (auto* i = dynamic_cast<const CIntParameter*>(source))
            multi->SetValue(i->GetValue(), true);
        else if (auto* s = dynamic_cast<const CStringParameter*>(source))
            multi->SetValue(s->GetValue(), true);
        return;
    }
    if (source->GetType() != m_Type)
        return;
    if (auto* d = dynamic_cast<CDoubleParameter*>(this)) {
        if (auto* from = dynamic_cast<const CDoubleParameter*>(source))
            d->SetValue(from->GetValue());
    } else if (auto* b = dynamic_cast<CBoolParameter*>(this)) {
        if (auto* from = dynamic_cast<const CBoolParameter*>(source))
            b->SetValue(from->GetValue());
    } else if (auto* i = dynamic_cast<CIntParameter*>(this)) {
        if (auto* from = dynamic_cast<const CIntParameter*>(source))
            i->SetValue(from->GetValue());
    } else if (auto* s = dynamic_cast<CStringParameter*>(this)) {
        if (auto* from = dynamic_cast<const CStringParameter*>(source))
            s->SetValue(from->GetValue());
    }
}

// Strictly smaller, so parameters with equal sort indexes count as equivalent, as the standard
// sorting functions require. Both pointers must be non-null.
bool CParameter::Compare(const CParameter* a, const CParameter* b)
{
    return a->m_SortIndex < b->m_SortIndex;
}

// Duplicates are kept: a listener added twice is told twice for each change.
void CParameter::AddChangeListener(CParameterChangeListener* listener)
{
    if (listener)
        m_Listeners.push_back(listener);
}

void CParameter::RemoveChangeListeners()
{
    m_Listeners.clear();
}

void CParameter::NotifyChangeListeners()
{
    // A listener may add or remove listeners while it is told: work on a snapshot.
    const std::vector<CParameterChangeListener*> listeners = m_Listeners;
    // A listener removed during this loop is still called from the snapshot, so it has to stay
    // alive until the loop ends; one added meanwhile is first told at the next change.
    for (CParameterChangeListener* listener : listeners)
        listener->OnParameterChanged();
}

// ---------------------------------------------------------------------------------------------
// CNumberParameter

template <typename T, int Type>
CNumberParameter<T, Type>::CNumberParameter() : CParameter(Type)
{
}

template <typename T, int Type>
CNumberParameter<T, Type>::CNumberParameter(int id, const char* name, const char* description,
                                            T value, T min, T max, T step)
    : CParameter(Type)
{
    Init(id, name, description, value, min, max, step);
}

template <typename T, int Type>
void CNumberParameter<T, Type>::Init(const char* name, const char* description, T value, T min,
                                     T max, T step)
{
    Init(0, name, description, value, min, max, step);
}

// Stores the starting value as given. Clamping begins with SetValue, and the set flag stays false,
// which keeps a default apart from a value somebody chose.
template <typename T, int Type>
void CNumberParameter<T, Type>::Init(int id, const char* name, const char* description, T value,
                                     T min, T max, T step)
{
    CParameter::Init(id, name, description);
    SetType(Type);
    m_Value = value;
    m_Min = min;
    m_Max = max;
    m_Step = step;
}

template <typename T, int Type>
void CNumberParameter<T, Type>::SetValue(T value)
{
    SetValue(value, true);
}

// With bounds 0 to 10, 12 is stored as 10 and -3 as 0. With both bounds 0 the value is stored
// unchanged.
template <typename T, int Type>
void CNumberParameter<T, Type>::SetValue(T value, bool notify)
{
    if (HasBoundaries()) {
        // Tested first because both comparisons below are false for NaN and would let it through.
        // For int the test is always false.
        if (std::isnan(value))
            value = m_Min;
        else if (value > m_Max)
            value = m_Max;
        else if (value < m_Min)
            value = m_Min;
    }
    m_Value = value;
    // Happens even when the new value equals the old one, and so does the notification.
    SetSet(true);
    if (notify)
        NotifyChangeListeners();
}

// The bounds go over before the value, so the target clamps with the source's bounds and not with
// those it had before.
template <typename T, int Type>
void CNumberParameter<T, Type>::CopyTo(CParameter* target) const
{
    if (!target || target == this)
        return;
    CParameter::CopyTo(target);
    if (auto* number = dynamic_cast<CNumberParameter*>(target)) {
        number->m_Min = m_Min;
        number->m_Max = m_Max;
        number->m_Step = m_Step;
    }
    target->SetValue(this);
    // SetValue has just marked the target set; this puts the source's flag back, so the copy of an
    // untouched default still counts as not set.
    target->SetSet(IsSet());
}

// The member templates are defined only in this source file and the header declares these two
// instantiations extern, so a further number type needs its own line here.
template class CNumberParameter<double, CParameter::TYPE_DOUBLE>;
template class CNumberParameter<int, CParameter::TYPE_INT>;

// ---------------------------------------------------------------------------------------------
// CDoubleParameter

CDoubleParameter::CDoubleParameter(const char* name, const char* description, double value,
                                   double min, double max, double step)
    : CNumberParameter(0, name, description, value, min, max, step)
{
}

CDoubleParameter::CDoubleParameter(int id, const char* name, const char* description, double value,
                                   double min, double max, double step)
    : CNumberParameter(id, name, description, value, min, max, step)
{
}

CParameter* CDoubleParameter::Clone() const
{
    auto* clone = new CDoubleParameter;
    // The new object has no listeners yet, so the SetValue inside CopyTo tells nobody.
    CopyTo(clone);
    return clone;
}

CUniString CDoubleParameter::GetValueText() const
{
    CUniString text;
    text.Append(GetValue(), 1);
    return text;
}

// ---------------------------------------------------------------------------------------------
// CBoolParameter

CBoolParameter::CBoolParameter() : CParameter(TYPE_BOOL) {}

CBoolParameter::CBoolParameter(const char* name, const char* description, bool value)
    : CBoolParameter(0, name, description, value)
{
}

CBoolParameter::CBoolParameter(int id, const char* name, const char* description, bool value)
    : CParameter(TYPE_BOOL)
{
    Init(id, name, description, value);
}

void CBoolParameter::Init(const char* name, const char* description, bool value)
{
    Init(0, name, description, value);
}

// The value is assigned directly and not through SetValue, which would raise the set flag that the
// common Init has just cleared and call the listeners.
void CBoolParameter::Init(int id, const char* name, const char* description, bool value)
{
    CParameter::Init(id, name, description);
    SetType(TYPE_BOOL);
    m_Value = value;
}

void CBoolParameter::SetValue(bool value)
{
    SetValue(value, true);
}

void CBoolParameter::SetValue(bool value, bool notify)
{
    m_Value = value;
    SetSet(true);
    if (notify)
        NotifyChangeListeners();
}

CParameter* CBoolParameter::Clone() const
{
    auto* clone = new CBoolParameter;
    CopyTo(clone);
    return clone;
}

// A target of another single type receives the common fields and the set flag but keeps its value,
// because the type codes differ in SetValue.
void CBoolParameter::CopyTo(CParameter* target) const
{
    if (!target || target == this)
        return;
    CParameter::CopyTo(target);
    target->SetValue(this);
    target->SetSet(IsSet());
}

CUniString CBoolParameter::GetValueText() const
{
    return CUniString(m_Value ? "true" : "false");
}

// ---------------------------------------------------------------------------------------------
// CIntParameter

CIntParameter::CIntParameter(const char* name, const char* description, int value, int min, int max,
                             int step)
    : CNumberParameter(0, name, description, value, min, max, step)
{
}

CIntParameter::CIntParameter(int id, const char* name, const char* description, int value, int min,
                             int max, int step)
    : CNumberParameter(id, name, description, value, min, max, step)
{
}

CParameter* CIntParameter::Clone() const
{
    auto* clone = new CIntParameter;
    CopyTo(clone);
    return clone;
}

CUniString CIntParameter::GetValueText() const
{
    CUniString text;
    text.Append(GetValue());
    return text;
}

// ---------------------------------------------------------------------------------------------
// CStringParameter

CStringParameter::CStringParameter() : CParameter(TYPE_STRING) {}

CStringParameter::CStringParameter(const char* name, const char* description,
                                   const CUniString& value)
    : CStringParameter(0, name, description, value)
{
}

CStringParameter::CStringParameter(int id, const char* name, const char* description,
                                   const CUniString& value)
    : CParameter(TYPE_STRING)
{
    // Named with its class because virtual calls in a constructor don't reach a derived override;
    // an identifier parameter runs its own Init from its own constructor.
    CStringParameter::Init(id, name, description, value);
}

void CStringParameter::Init(int id, const char* name, const char* description,
                            const CUniString& value)
{
    CParameter::Init(id, name, description);
    SetType(TYPE_STRING);
    m_Value = value;
}

void CStringParameter::Init(const char* name, const char* description, const CUniString& value)
{
    Init(0, name, description, value);
}

// The inner call is virtual: CIdParameter overrides just the two-argument form, yet its
// identifiers go through the register from here too.
void CStringParameter::SetValue(const CUniString& value)
{
    SetValue(value, true);
}

void CStringParameter::SetValue(const CUniString& value, bool notify)
{
    StoreValue(value, notify);
}

// The common last step for plain strings and identifiers. It knows nothing of a register, so
// CIdParameter calls it with the text that Reregister returned.
void CStringParameter::StoreValue(const CUniString& value, bool notify)
{
    m_Value = value;
    SetSet(true);
    if (notify)
        NotifyChangeListeners();
}

CParameter* CStringParameter::Clone() const
{
    auto* clone = new CStringParameter;
    CopyTo(clone);
    return clone;
}

// Valid values are merged, not replaced: a target with {a, b} and a source with {b, c} end as {a,
// b, c}. The text type is in place before SetValue notifies the target's listeners.
void CStringParameter::CopyTo(CParameter* target) const
{
    if (!target || target == this)
        return;
    CParameter::CopyTo(target);
    auto* s = dynamic_cast<CStringParameter*>(target);
    if (s)
        s->m_TextType = m_TextType;
    target->SetValue(this);
    target->SetSet(IsSet());
    if (s)
        s->m_ValidValues.insert(m_ValidValues.begin(), m_ValidValues.end());
}

CUniString CStringParameter::GetValueText() const
{
    return m_Value;
}

// ---------------------------------------------------------------------------------------------
// CIdParameter

CIdParameter::CIdParameter()
{
    SetTextType(TEXTTYPE_SINGLELINE);
}

CIdParameter::CIdParameter(const char* name, const char* description, const CUniString& value,
                           CIdRegister<void*>* idRegister)
    : CIdParameter(0, name, description, value, idRegister)
{
}

// The register is stored before Init runs, since Init decides by it whether to register the value.
// The base constructor leaves the value empty, so there is no old identifier to release.
CIdParameter::CIdParameter(int id, const char* name, const char* description,
                           const CUniString& value, CIdRegister<void*>* idRegister)
    : m_IdRegister(idRegister)
{
    SetTextType(TEXTTYPE_SINGLELINE);
    CIdParameter::Init(id, name, description, value);
}

// Reregister runs while the argument is evaluated, when the old value is still stored, so a second
// Init releases the earlier identifier. Without a register the value is stored as it is, whereas
// SetValue would ignore it.
void CIdParameter::Init(int id, const char* name, const char* description, const CUniString& value)
{
    CStringParameter::Init(id, name, description, m_IdRegister ? Reregister(value) : value);
}

void CIdParameter::Init(const char* name, const char* description, const CUniString& value)
{
    Init(0, name, description, value);
}

void CIdParameter::Init(int id, const char* name, const char* description, const CUniString& value,
                        CIdRegister<void*>* idRegister)
{
    m_IdRegister = idRegister;
    Init(id, name, description, value);
}

void CIdParameter::Init(const char* name, const char* description, const CUniString& value,
                        CIdRegister<void*>* idRegister)
{
    Init(0, name, description, value, idRegister);
}

// Unlike the other parameters, setting the same value again does nothing here: no set flag and no
// notification.
void CIdParameter::SetValue(const CUniString& id, bool notify)
{
    if (!m_IdRegister || id == GetValue())
        return;
    StoreValue(Reregister(id), notify);
}

// Needs a register; both callers check for one. Changing "r1" to "r2" releases "r1", registers
// "r2" and returns what the register answers, which may be another text. An empty id releases the
// old one and registers nothing.
CUniString CIdParameter::Reregister(const CUniString& id)
{
    const CUniString current = GetValue();
    if (id == current)
        return id;
    if (!current.isEmpty())
        m_IdRegister->UnregisterId(current);
    return id.isEmpty() ? id : m_IdRegister->RegisterId(id, nullptr);
}

CParameter* CIdParameter::Clone() const
{
    auto* clone = new CIdParameter;
    // The copied value ends in the virtual SetValue, which returns at once without a register, so
    // one identifier isn't registered for two parameters. The common fields, text type and valid
    // values still arrive.
    CopyTo(clone);
    return clone;
}

// ---------------------------------------------------------------------------------------------
// CMultiParameter

CMultiParameter::CMultiParameter() : CParameter(TYPE_MULTI) {}

CMultiParameter::~CMultiParameter() = default;

// After a first int child the sub type is 3: a multi parameter over ints is accepted as well, and
// a double throws before the list changes. The caller keeps ownership, so a child must outlive its
// use here.
void CMultiParameter::AddChild(CParameter* child)
{
    if (!child)
        return;
    const auto* multiChild = dynamic_cast<const CMultiParameter*>(child);
    const int childType = multiChild ? multiChild->GetSubType() : child->GetType();
    if (m_Children.empty())
        m_SubType = childType;
    else if (childType != m_SubType)
        throw CBaseException(
            "Paramer type of child doesn't match the sub type of the multi parameter.");
    m_Children.push_back(child);
}

namespace {

// Nested multi parameters always get notify = true, so their listeners are told even when the
// outermost call asked for no notification.
template <typename Leaf, typename Value>
void SetOnChildren(const std::vector<CParameter*>& children, const Value& value)
{
    for (CParameter* child : children) {
        if (auto* multi = dynamic_cast<CMultiParameter*>(child))
            multi->SetValue(value, true);
        else if (auto* leaf = dynamic_cast<Leaf*>(child))
            leaf->SetValue(value);
    }
}

} // namespace

// The type check comes before the first child is touched, so a wrong type changes nothing. A multi
// parameter without children has sub type 0 and throws too.
void CMultiParameter::SetValue(bool value, bool notify)
{
    if (m_SubType != TYPE_BOOL)
        throw CBaseException("Wrong type in CMultiParameter::SetValue");
    SetOnChildren<CBoolParameter>(m_Children, value);
    if (notify)
        NotifyChangeListeners();
}

void CMultiParameter::SetValue(int value, bool notify)
{
    if (m_SubType != TYPE_INT)
        throw CBaseException("Wrong type in CMultiParameter::SetValue");
    SetOnChildren<CIntParameter>(m_Children, value);
    if (notify)
        NotifyChangeListeners();
}

void CMultiParameter::SetValue(double value, bool notify)
{
    if (m_SubType != TYPE_DOUBLE)
        throw CBaseException("Wrong type in CMultiParameter::SetValue");
    SetOnChildren<CDoubleParameter>(m_Children, value);
    if (notify)
        NotifyChangeListeners();
}

// Identifier children match the string leaf and go through their own registers, so they can end up
// with different texts, or keep the old one when they have no register.
void CMultiParameter::SetValue(const CUniString& value, bool notify)
{
    if (m_SubType != TYPE_STRING)
        throw CBaseException("Wrong type in CMultiParameter::SetValue");
    SetOnChildren<CStringParameter>(m_Children, value);
    if (notify)
        NotifyChangeListeners();
}

namespace {

// The value a child stands for: itself, or the common value of a multi child (null when its
// children differ).
const CParameter* ValueOf(const CParameter* child)
{
    if (auto* multi = dynamic_cast<const CMultiParameter*>(child))
        return multi->GetValue();
    return child;
}

bool SameValue(const CParameter* a, const CParameter* b)
{
    if (auto* x = dynamic_cast<const CDoubleParameter*>(a)) {
        auto* y = dynamic_cast<const CDoubleParameter*>(b);
        // 1.0 and 1.00000005 count as the same, 1.0 and 1.000001 do not. Because the test is a
        // negated "greater", two NaN values or two equal infinities, whose difference is NaN, also
        // count as the same.
        return y && !(std::fabs(x->GetValue() - y->GetValue()) > 1e-7);
    }
    if (auto* x = dynamic_cast<const CBoolParameter*>(a)) {
        auto* y = dynamic_cast<const CBoolParameter*>(b);
        return y && x->GetValue() == y->GetValue();
    }
    if (auto* x = dynamic_cast<const CIntParameter*>(a)) {
        auto* y = dynamic_cast<const CIntParameter*>(b);
        return y && x->GetValue() == y->GetValue();
    }
    if (auto* x = dynamic_cast<const CStringParameter*>(a)) {
        auto* y = dynamic_cast<const CStringParameter*>(b);
        return y && x->GetValue() == y->GetValue();
    }
    return false;
}

} // namespace

bool CMultiParameter::HaveChildrenMultipleValues() const
{
    if (m_Children.empty())
        return true;
    const CParameter* first = ValueOf(m_Children.front());
    if (!first)
        return true;
    // Each child is compared with the first one and not with its neighbour, so small differences
    // can't add up along the list. A nested multi parameter without a common value ends the search
    // at once.
    for (std::size_t i = 1; i < m_Children.size(); ++i) {
        const CParameter* value = ValueOf(m_Children[i]);
        if (!value || !SameValue(first, value))
            return true;
    }
    return false;
}

// The result is the borrowed leaf itself: a value set through it changes that one child and not
// the others.
CParameter* CMultiParameter::GetValue() const
{
    return HaveChildrenMultipleValues() ? nullptr : GetFirstLeaf();
}

CParameter* CMultiParameter::GetFirstLeaf() const
{
    if (m_Children.empty())
        return nullptr;
    if (auto* multi = dynamic_cast<const CMultiParameter*>(m_Children.front()))
        return multi->GetFirstLeaf();
    return m_Children.front();
}

// The flag lives in the children; one set child is enough, and the flag stored in the base class
// is not consulted.
bool CMultiParameter::IsSet() const
{
    for (const CParameter* child : m_Children)
        if (child->IsSet())
            return true;
    return false;
}

void CMultiParameter::SetSet(bool isSet)
{
    for (CParameter* child : m_Children)
        child->SetSet(isSet);
}

CParameter* CMultiParameter::Clone() const
{
    auto* clone = new CMultiParameter;
    CopyTo(clone);
    return clone;
}

// Clones are appended to the children the target already has. They bring their own set flags
// along, so no SetSet follows as in the other classes.
void CMultiParameter::CopyTo(CParameter* target) const
{
    if (!target || target == this)
        return;
    CParameter::CopyTo(target);
    auto* multi = dynamic_cast<CMultiParameter*>(target);
    if (!multi)
        return;
    for (const CParameter* child : m_Children) {
        // Held by a unique_ptr until AddChild has accepted it, so a clone of the wrong type is
        // freed when AddChild throws. Moving the pointer afterwards leaves the clone's address,
        // now in the child list, valid.
        std::unique_ptr<CParameter> clone(child->Clone());
        multi->AddChild(clone.get());
        multi->m_OwnedChildren.push_back(std::move(clone));
    }
    multi->m_SubType = m_SubType;
}

// A multi parameter without children also gives "...", since GetValue is null for it.
CUniString CMultiParameter::GetValueText() const
{
    const CParameter* value = GetValue();
    return value ? value->GetValueText() : CUniString("...");
}

} // namespace Ostrel
