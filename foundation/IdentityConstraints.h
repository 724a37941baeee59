#pragma once
// CIdentityConstraints: a schema's identity constraints of the one kind layout schemas use (the
// ids of all elements below the root are unique, and reference attributes name one of them),
// checked on a validated document through its table of ids.
//
// The XML library checks identity constraints by evaluating their paths at every element, which
// on a page of glyphs costs more than twice the rest of the validation. A schema whose every
// constraint is of this kind is compiled without them, and after that validation has passed a
// document is checked here. The check may only err towards doubt: when it cannot confirm that a
// document meets the constraints, the caller validates it against the whole schema, whose answer
// and messages are then given.

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

namespace Ostrel {

class CIdentityConstraints
{
public:
    // The constraints of schemaDocument (a parsed XSD, not changed), or null when it has none or
    // any of them is of another kind: a key, a path other than "all elements of the target
    // namespace below the root" (with or without the root), a field other than attributes
    // without namespace, a field attribute declared with another type than ID (unique) or IDREF
    // (reference), a constrained element that other declarations refer to, or a schema that
    // includes, imports or redefines others.
    static std::unique_ptr<CIdentityConstraints> Read(xmlDocPtr schemaDocument);

    // Takes every identity constraint out of schemaDocument (a copy to be compiled without them).
    static void RemoveFrom(xmlDocPtr schemaDocument);

    // document has passed the schema without its constraints, which filled its id table. True
    // when it surely meets the constraints; false when it may not.
    bool AreSurelyMet(xmlDocPtr document) const;

private:
    struct CConstraint
    {
        std::string name;
        bool includesRoot = false;
        std::vector<std::string> fields;
        // For a reference: the index of the unique constraint it refers to; -1 for a unique one.
        int refers = -1;
    };

    // Whether the constraint selects element of a document whose root is root.
    bool InScope(xmlNodePtr element, xmlNodePtr root, const CConstraint& constraint) const;

    std::string m_NameSpace;
    std::string m_Element;
    std::vector<CConstraint> m_Constraints;
};

} // namespace Ostrel
