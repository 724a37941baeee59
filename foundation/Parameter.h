#pragma once
// Parameters: named, numbered, typed values with a description, sort index, flags and a version.
// Every setting, algorithm option and layout attribute is one. Type codes: 1 double, 2 bool,
// 3 int, 4 string (also identifiers), 5 multi. A number parameter with min = max = 0 is unbounded.
//
// Names and descriptions given as narrow text are UTF-8. Listeners, the children of a multi
// parameter and the identifier register are borrowed, never freed by a parameter.

#include "foundation/IdRegister.h"
#include "foundation/UniString.h"

#include <memory>
#include <set>
#include <vector>

namespace Ostrel {

// Told, with no argument, that a parameter it is registered with has changed.
class CParameterChangeListener
{
public:
    virtual ~CParameterChangeListener() = default;
    virtual void OnParameterChanged() = 0;
};

class CParameter
{
public:
    static constexpr int TYPE_DOUBLE = 1;
    static constexpr int TYPE_BOOL = 2;
    static constexpr int TYPE_INT = 3;
    static constexpr int TYPE_STRING = 4;
    static constexpr int TYPE_MULTI = 5;

    virtual ~CParameter();

    // Sets id, name and description and resets sort index (-1), read-only (false), version (0),
    // visible (true) and the set flag (false).
    void Init(int id, const char* name, const char* description);

    int GetId() const { return m_Id; }
    void SetId(int id) { m_Id = id; }
    CUniString GetName() const { return m_Name; }
    void SetName(const CUniString& name) { m_Name = name; }
    CUniString GetDescription() const { return m_Description; }
    void SetDescription(const char* description) { m_Description = CUniString(description); }
    void SetDescription(const CUniString& description) { m_Description = description; }
    int GetSortIndex() const { return m_SortIndex; }
    void SetSortIndex(int sortIndex) { m_SortIndex = sortIndex; }
    int GetType() const { return m_Type; }
    int GetVersion() const { return m_Version; }
    void SetVersion(int version) { m_Version = version; }
    bool IsVisible() const { return m_Visible; }
    void SetVisible(bool visible) { m_Visible = visible; }
    bool IsReadOnly() const { return m_ReadOnly; }
    void SetReadOnly(bool readOnly) { m_ReadOnly = readOnly; }

    virtual bool IsSet() const { return m_IsSet; }
    virtual void SetSet(bool isSet) { m_IsSet = isSet; }

    // A new parameter of the same class with the same fields and value and no listeners; the
    // caller owns it.
    virtual CParameter* Clone() const = 0;

    // Copies the common fields (not the listeners) onto the target; the typed overrides then
    // copy bounds or text type and the value when the target is of the same class.
    virtual void CopyTo(CParameter* target) const;

    // name + "=" + GetValueText().
    virtual CUniString GetLogMessage() const;
    // The value as INI files and log messages write it: a double with one decimal, an int in
    // decimal, a bool as "true" or "false", a string as it is.
    virtual CUniString GetValueText() const = 0;

    // Takes the source's value. A multi parameter passes it to its children by the source's
    // type; any other parameter takes it only from a source of its own type, through its
    // one-argument typed SetValue (its own bounds apply). Anything else does nothing.
    void SetValue(const CParameter* source);

    // Sort order of parameter maps: true when a's sort index is smaller than b's.
    static bool Compare(const CParameter* a, const CParameter* b);

    // Listeners are called in registration order; null is ignored.
    void AddChangeListener(CParameterChangeListener* listener);
    void RemoveChangeListeners();
    void NotifyChangeListeners();

protected:
    explicit CParameter(int type);
    // Copies carry every field except the listeners: those were registered with the original.
    CParameter(const CParameter& other);
    CParameter& operator=(const CParameter& other);

    void SetType(int type) { m_Type = type; }

private:
    CUniString m_Description;
    int m_SortIndex = -1;
    bool m_ReadOnly = false;
    std::vector<CParameterChangeListener*> m_Listeners;
    int m_Version = 0;
    bool m_Visible = true;
    CUniString m_Name;
    bool m_IsSet = false;
    int m_Type;
    int m_Id = 0;
};

// The double and int parameters: a value kept within [min, max] when bounded, and a step for
// editors. Type is the type code of the parameter class.
template <typename T, int Type>
class CNumberParameter : public CParameter
{
public:
    using CParameter::Init;
    void Init(const char* name, const char* description, T value, T min = 0, T max = 0, T step = 0);
    void Init(int id, const char* name, const char* description, T value, T min = 0, T max = 0,
              T step = 0);

    T GetValue() const { return m_Value; }
    // Stores the value, clamped into [min, max] when bounded (a double NaN becomes min), marks
    // the parameter set and notifies the listeners (the two-argument form only when asked).
    using CParameter::SetValue;
    void SetValue(T value);
    void SetValue(T value, bool notify);

    T GetMin() const { return m_Min; }
    void SetMin(T min) { m_Min = min; }
    T GetMax() const { return m_Max; }
    void SetMax(T max) { m_Max = max; }
    T GetStep() const { return m_Step; }
    void SetStep(T step) { m_Step = step; }
    bool HasBoundaries() const { return m_Min != 0 || m_Max != 0; }

    void CopyTo(CParameter* target) const override;

protected:
    CNumberParameter();
    CNumberParameter(int id, const char* name, const char* description, T value, T min, T max,
                     T step);

private:
    T m_Value = 0;
    T m_Min = 0;
    T m_Max = 0;
    T m_Step = 0;
};

extern template class CNumberParameter<double, CParameter::TYPE_DOUBLE>;
extern template class CNumberParameter<int, CParameter::TYPE_INT>;

class CDoubleParameter : public CNumberParameter<double, CParameter::TYPE_DOUBLE>
{
public:
    CDoubleParameter() = default;
    CDoubleParameter(const char* name, const char* description, double value, double min = 0,
                     double max = 0, double step = 0);
    CDoubleParameter(int id, const char* name, const char* description, double value,
                     double min = 0, double max = 0, double step = 0);

    CParameter* Clone() const override;
    CUniString GetValueText() const override;
};

class CBoolParameter : public CParameter
{
public:
    CBoolParameter();
    CBoolParameter(const char* name, const char* description, bool value);
    CBoolParameter(int id, const char* name, const char* description, bool value);

    using CParameter::Init;
    void Init(const char* name, const char* description, bool value);
    void Init(int id, const char* name, const char* description, bool value);

    bool GetValue() const { return m_Value; }
    // Stores the value, marks the parameter set and notifies (the two-argument form only when
    // asked).
    using CParameter::SetValue;
    void SetValue(bool value);
    void SetValue(bool value, bool notify);

    CParameter* Clone() const override;
    void CopyTo(CParameter* target) const override;
    CUniString GetValueText() const override;

private:
    bool m_Value = false;
};

class CIntParameter : public CNumberParameter<int, CParameter::TYPE_INT>
{
public:
    CIntParameter() = default;
    CIntParameter(const char* name, const char* description, int value, int min = 0, int max = 0,
                  int step = 0);
    CIntParameter(int id, const char* name, const char* description, int value, int min = 0,
                  int max = 0, int step = 0);

    CParameter* Clone() const override;
    CUniString GetValueText() const override;
};

class CStringParameter : public CParameter
{
public:
    static constexpr int TEXTTYPE_MULTILINE = 0;
    static constexpr int TEXTTYPE_SINGLELINE = 1;
    // The value is one of the valid values.
    static constexpr int TEXTTYPE_LIST = 2;

    CStringParameter();
    CStringParameter(const char* name, const char* description, const CUniString& value);
    CStringParameter(int id, const char* name, const char* description, const CUniString& value);

    using CParameter::Init;
    virtual void Init(int id, const char* name, const char* description, const CUniString& value);
    virtual void Init(const char* name, const char* description, const CUniString& value);

    CUniString GetValue() const { return m_Value; }
    // The value without a copy; valid until the value is set again or the parameter is freed.
    const CUniString& GetValueRef() const { return m_Value; }
    // Stores the text, marks the parameter set and notifies (the two-argument form only when
    // asked). The valid values are not enforced.
    using CParameter::SetValue;
    virtual void SetValue(const CUniString& value);
    virtual void SetValue(const CUniString& value, bool notify);

    int GetTextType() const { return m_TextType; }
    void SetTextType(int textType) { m_TextType = textType; }
    // The set itself, filled by the caller.
    std::set<CUniString>* GetValidValues() { return &m_ValidValues; }
    const std::set<CUniString>* GetValidValues() const { return &m_ValidValues; }

    CParameter* Clone() const override;
    void CopyTo(CParameter* target) const override;
    CUniString GetValueText() const override;
    void StoreValue(const CUniString& value, bool notify);

private:
    CUniString m_Value;
    int m_TextType = TEXTTYPE_MULTILINE;
    std::set<CUniString> m_ValidValues;
};

// A string parameter whose value is an identifier of a layout's register: setting it releases
// the old identifier and registers the new one, and a clashing identifier is replaced by the
// register's new one. Without a register nothing is set.
class CIdParameter : public CStringParameter
{
public:
    CIdParameter();
    CIdParameter(const char* name, const char* description, const CUniString& value,
                 CIdRegister<void*>* idRegister = nullptr);
    CIdParameter(int id, const char* name, const char* description, const CUniString& value,
                 CIdRegister<void*>* idRegister = nullptr);

    using CStringParameter::Init;
    // With a register, a non-empty value is registered first (and may come back replaced).
    void Init(int id, const char* name, const char* description, const CUniString& value) override;
    void Init(const char* name, const char* description, const CUniString& value) override;
    void Init(int id, const char* name, const char* description, const CUniString& value,
              CIdRegister<void*>* idRegister);
    void Init(const char* name, const char* description, const CUniString& value,
              CIdRegister<void*>* idRegister);

    using CStringParameter::SetValue;
    void SetValue(const CUniString& id, bool notify) override;

    void SetIdRegister(CIdRegister<void*>* idRegister) { m_IdRegister = idRegister; }

    // The clone has no register, so it starts with an empty value.
    CParameter* Clone() const override;

private:
    // Releases the current identifier and registers the new one; returns the identifier to store.
    CUniString Reregister(const CUniString& id);

    CIdRegister<void*>* m_IdRegister = nullptr;
};

// Several parameters of one type edited as one. The children are borrowed, except those that
// CopyTo made for a target (clones), which the target frees.
class CMultiParameter : public CParameter
{
public:
    CMultiParameter();
    ~CMultiParameter() override;

    // The first child decides the sub type (a multi child gives its own sub type); a child of
    // another type throws CBaseException.
    void AddChild(CParameter* child);
    int GetSubType() const { return m_SubType; }

    // Sets the value on every child (leaf children through their one-argument SetValue, so
    // bounds apply and they notify), then notifies this parameter's listeners when asked.
    // Throws CBaseException unless the sub type is the value's type.
    using CParameter::SetValue;
    void SetValue(bool value, bool notify);
    void SetValue(int value, bool notify);
    void SetValue(double value, bool notify);
    void SetValue(const CUniString& value, bool notify);
    // Narrow text would otherwise silently take the bool overload.
    void SetValue(const char* value, bool notify) = delete;

    // True when there are no children or their values differ (doubles by more than 1e-7).
    bool HaveChildrenMultipleValues() const;
    // The first leaf when all children share one value, otherwise null.
    CParameter* GetValue() const;
    // The first child, descending through multi children; null without children.
    CParameter* GetFirstLeaf() const;

    bool IsSet() const override;
    void SetSet(bool isSet) override;

    CParameter* Clone() const override;
    void CopyTo(CParameter* target) const override;
    // The common value, or "..." when the children differ.
    CUniString GetValueText() const override;

private:
    CMultiParameter(const CMultiParameter&) = delete;
    CMultiParameter& operator=(const CMultiParameter&) = delete;

    std::vector<CParameter*> m_Children;
    int m_SubType = 0;
    std::vector<std::unique_ptr<CParameter>> m_OwnedChildren;
};

} // namespace Ostrel
