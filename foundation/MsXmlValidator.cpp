/*
 * Reads an XSD once in the constructor, first into lookup maps for types, enumerated values and
 * documentation, then into a compiled schema that later documents are run against. A call of
 * validate passes, sometimes through a renamed copy, to ValidateDocument, which asks the schema
 * without identity constraints first and the whole schema only when that answer does not settle
 * the matter. The type and value maps are filled during construction only; what validation calls
 * change is the whole schema, compiled late behind a once_flag, and the error message, behind a
 * mutex. Compiling and validating run inside a memory reserve, so that a shortage is reported as
 * such and not taken for a verdict.
 */
#include "foundation/MsXmlValidator.h"

#include "foundation/MsXmlNode.h"
#include "foundation/MsXmlReader.h"
#include "foundation/PageXmlValidatorProvider.h"
#include "foundation/XmlElementWalk.h"
#include "platform/XmlLibrary.h"

#include <libxml/schemasInternals.h>
#include <libxml/xmlschemas.h>

#include <QFileInfo>

#include <new>
#include <optional>

namespace Ostrel {

namespace {

const QLatin1String TYPE_PREFIX("pc:");

// Only a leading prefix is cut: "pc:abc" becomes "abc", and a name without it comes back as it
// was.
CUniString WithoutTypePrefix(CUniString type)
{
    if (type.startsWith(TYPE_PREFIX))
        type.remove(0, TYPE_PREFIX.size());
    return type;
}

// An error of the schema compiler that says memory ran out marks the compile's scope.
void NoteMemoryError(void* context, xmlErrorPtr error)
{
    // The context must be the CReserveScope that Compile registers with this callback, since a
    // cast from void* checks nothing.
    if (error && error->code == XML_ERR_NO_MEMORY)
        static_cast<CXmlLibrary::CReserveScope*>(context)->NoteRanOut();
}

// The schema compiler reads freed or half-made tables after one of its allocations fails: it
// runs with this much address space in reserve, four times the peak that compiling the largest
// of our schemas takes (860 KB, measured), so that it never sees a failed allocation.
constexpr std::size_t COMPILE_RESERVE = std::size_t(4) << 20;

struct CFirstError
{
    bool seen = false;
    CUniString text;
    // Any error, not only the first, may tell that memory ran out.
    bool outOfMemory = false;
};

// The library calls this for each error it reports during a run. The memory test comes before the
// early return, so a shortage reported as the third error still sets outOfMemory, while text stays
// that of the first.
void KeepFirstError(void* context, xmlErrorPtr error)
{
    auto* first = static_cast<CFirstError*>(context);
    if (error && error->code == XML_ERR_NO_MEMORY)
        first->outOfMemory = true;
    if (first->seen || !error)
        return;
    first->seen = true;
    first->text = CUniString(QString::fromUtf8(error->message ? error->message : "").trimmed());
    if (error->line > 0) {
        first->text.append(QLatin1String("\nLine: "));
        first->text.append(QString::number(error->line));
    }
}

// The result of validating document against schema (0: valid), or none when the validator
// could not be made.
// The schema validator of the XML library reads freed or missing tables after some of its
// allocations fail (the identity tables of IDs and references), and ends the process: it runs
// only with a reserve of memory beyond what it takes.
constexpr std::size_t VALIDATION_RESERVE = std::size_t(8) << 20;

std::optional<int> Validate(xmlSchemaPtr schema, xmlDocPtr document, CFirstError& firstError)
{
    CXmlLibrary::CReserveScope reserve(VALIDATION_RESERVE);
    // Without the reserve no context is even made; that case and a failed creation both count as
    // lack of memory.
    xmlSchemaValidCtxtPtr context = reserve.HasReserve() ? xmlSchemaNewValidCtxt(schema) : nullptr;
    if (!context) {
        firstError.outOfMemory = true;
        return std::nullopt;
    }
    xmlSchemaSetValidStructuredErrors(context, KeepFirstError, &firstError);
    const int result = xmlSchemaValidateDoc(context, document);
    xmlSchemaFreeValidCtxt(context);
    // A result reached after memory ran out may rest on missing tables, so it is dropped. The
    // context has been freed by now, whichever way the function ends.
    if (reserve.RanOut()) {
        firstError.outOfMemory = true;
        return std::nullopt;
    }
    return result;
}

// The key of an attribute's text in the documentation map.
CUniString DocumentationKey(const CUniString& typeName, const CUniString& attributeName)
{
    // Type "A" and attribute "b" give "A::b". ParseAttribute stores under this key and
    // GetDocumentation looks it up, so both must build it here.
    CUniString key(typeName);
    key.append(QLatin1String("::"));
    key.append(attributeName);
    return key;
}

// Gives every declaration of the namespace from, in the tree below root, the name to.
void RenameNamespace(xmlNodePtr root, const xmlChar* from, const xmlChar* to)
{
    EveryXmlElement(root, [&](xmlNodePtr element) {
        // Elements and attributes point to these declaration entries and hold no namespace text of
        // their own, so changing href here moves all users of the declaration to the new name.
        for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
            if (xmlStrEqual(ns->href, from)) {
                // The old text is freed at the first match, so from must not point into this tree;
                // validate passes bytes of its own.
                xmlFree(const_cast<xmlChar*>(ns->href));
                ns->href = xmlStrdup(to);
            }
        }
        return true;
    });
}

} // namespace

CMsXmlValidator::CMsXmlValidator(const char16_t* schemaFile, const char16_t* nameSpace,
                                 std::map<CUniString, CUniString>* documentationMap,
                                 CCriticalSection* documentationLock)
    : m_NameSpace(nameSpace),
      m_DocumentationMap(documentationMap),
      m_DocumentationLock(documentationLock)
{
    CXmlLibrary::Init();
    const CUniString file(schemaFile);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    try {
        CMsXmlReader reader(file);
        m_SchemaDocument = reader.GetXmlDoc(true);
        // Without its schema every document would pass unchecked, read by other rules.
        if (!m_SchemaDocument && reader.IsOutOfMemory())
            throw std::bad_alloc();
        if (!m_SchemaDocument)
            return;
        // The maps are filled before compiling, so types and enumerated values can be looked up
        // even when the schema then fails to compile and m_Schema stays null.
        FillTypeMap(m_SchemaDocument);
        CompileSchema(m_SchemaDocument, file);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the raw library
        // pointers have to be released here.
        FreeSchemas();
        throw;
    }
}

CMsXmlValidator::~CMsXmlValidator()
{
    FreeSchemas();
}

void CMsXmlValidator::FreeSchemas()
{
    // Both schemas go before both documents, because a compiled schema points into the nodes of
    // the document it was made from. The pointers are cleared at the end, so a second call does
    // nothing.
    if (m_WholeSchema)
        xmlSchemaFree(m_WholeSchema);
    if (m_Schema)
        xmlSchemaFree(m_Schema);
    if (m_BareDocument)
        xmlFreeDoc(m_BareDocument);
    if (m_SchemaDocument)
        xmlFreeDoc(m_SchemaDocument);
    m_WholeSchema = m_Schema = nullptr;
    m_BareDocument = m_SchemaDocument = nullptr;
}

// A compiled schema refers to the nodes of its document, which therefore lives as long.
void CMsXmlValidator::CompileSchema(xmlDocPtr schemaDocument, const CUniString& schemaFile)
{
    // Kept as a member because Compile needs the folder again when WholeSchema compiles during a
    // later validation.
    m_SchemaFolder = QFileInfo(schemaFile).absolutePath();
    m_IdentityConstraints = CIdentityConstraints::Read(schemaDocument);
    // A schema that could not be compiled for want of memory would let every document through;
    // so would a copy that lost part of the schema.
    CXmlLibrary::CReserveScope reserve(COMPILE_RESERVE);
    if (!reserve.HasReserve())
        throw std::bad_alloc();
    // The constraints are taken out of a copy, because m_SchemaDocument must keep them for
    // WholeSchema. On success m_Schema belongs to m_BareDocument, and m_IdentityConstraints stays
    // set to tell ValidateDocument that a second check may be needed.
    if (m_IdentityConstraints) {
        m_BareDocument = xmlCopyDoc(schemaDocument, 1);
        if (m_BareDocument) {
            CIdentityConstraints::RemoveFrom(m_BareDocument);
            m_Schema = Compile(m_BareDocument, reserve);
        }
        // Asked before falling back, so that a shortage is not mistaken for a schema that cannot
        // be compiled without its constraints. The constructor's catch block then frees the copy.
        if (reserve.RanOut())
            throw std::bad_alloc();
        if (m_Schema)
            return;
        if (m_BareDocument)
            xmlFreeDoc(m_BareDocument);
        m_BareDocument = nullptr;
        // From here m_Schema is to be the whole schema. Without the reset, ValidateDocument would
        // go on to compile and run the same schema a second time.
        m_IdentityConstraints.reset();
    }
    m_Schema = Compile(schemaDocument, reserve);
    if (reserve.RanOut())
        throw std::bad_alloc();
}

_xmlSchema* CMsXmlValidator::Compile(xmlDocPtr schemaDocument,
                                     CXmlLibrary::CReserveScope& reserve) const
{
    const QByteArray nameSpace = m_NameSpace.toUtf8();
    CXmlLibrary::CSchemaFolderScope scope(m_SchemaFolder);
    xmlSchemaParserCtxtPtr context = xmlSchemaNewDocParserCtxt(schemaDocument);
    if (!context)
        return nullptr;
    xmlSchemaSetParserStructuredErrors(context, NoteMemoryError, &reserve);
    xmlSchemaPtr schema = xmlSchemaParse(context);
    xmlSchemaFreeParserCtxt(context);
    // A schema that declares no target namespace has a null one, which is unequal to a name asked
    // for, so it is refused too. A schema finished after memory ran out is freed here as well, so
    // callers that then throw have nothing left to release.
    if (schema
        && (reserve.RanOut()
            || (!nameSpace.isEmpty()
                && !xmlStrEqual(schema->targetNamespace,
                                reinterpret_cast<const xmlChar*>(nameSpace.constData()))))) {
        xmlSchemaFree(schema);
        return nullptr;
    }
    return schema;
}

_xmlSchema* CMsXmlValidator::WholeSchema()
{
    // A compile that ran out of memory is tried again by the next document: call_once counts a
    // call that throws as none.
    std::call_once(m_WholeOnce, [this] {
        CXmlLibrary::CReserveScope reserve(COMPILE_RESERVE);
        if (!reserve.HasReserve())
            throw std::bad_alloc();
        // A null result without a shortage does not throw, so it counts as done: later calls
        // return null without compiling again, and ValidateDocument has to cope with it.
        m_WholeSchema = Compile(m_SchemaDocument, reserve);
        if (reserve.RanOut())
            throw std::bad_alloc();
    });
    return m_WholeSchema;
}

int CMsXmlValidator::validate(void* document)
{
    auto* xmlDocument = static_cast<xmlDocPtr>(document);
    if (!xmlDocument) {
        SetErrorMsg(CUniString());
        return INVALID;
    }
    if (!m_Schema)
        return 0;

    // PAGE files written by other tools name another host in their namespace: they are checked
    // against our schema of the same version, on a copy, so the caller's document stays as read.
    xmlNodePtr root = xmlDocGetRootElement(xmlDocument);
    if (root && root->ns && root->ns->href && !m_NameSpace.isEmpty()) {
        const CUniString rootNameSpace(
            QString::fromUtf8(reinterpret_cast<const char*>(root->ns->href)));
        const CUniString version =
            CPageXmlValidatorProvider::GetPageVersionOfNamespace(rootNameSpace);
        // The namespace must yield a version, and that version must lead back to exactly the
        // namespace of this validator. A PAGE document of another version fails the second test
        // and is validated unrenamed, as is one that already uses our name.
        if (rootNameSpace != m_NameSpace && !version.isEmpty()
            && CPageXmlValidatorProvider::GetPageNamespace(version) == m_NameSpace) {
            xmlDocPtr copy = xmlCopyDoc(xmlDocument, 1);
            if (!copy) {
                SetErrorMsg(CUniString("The document could not be prepared for validation."));
                return VALIDATOR_FAILED;
            }
            // Both byte arrays are named variables so that the raw pointers taken from them stay
            // valid throughout the renaming.
            const QByteArray from = rootNameSpace.toUtf8();
            const QByteArray to = m_NameSpace.toUtf8();
            RenameNamespace(xmlDocGetRootElement(copy),
                            reinterpret_cast<const xmlChar*>(from.constData()),
                            reinterpret_cast<const xmlChar*>(to.constData()));
            const int result = ValidateDocument(copy);
            xmlFreeDoc(copy);
            return result;
        }
    }
    return ValidateDocument(xmlDocument);
}

int CMsXmlValidator::ValidateDocument(xmlDocPtr document)
{
    CFirstError firstError;
    // Three outcomes follow from this first run. If it gives 0 and the constraints are surely met,
    // the document is valid. If it gives 0 but they may be broken, or if it gives an error, the
    // whole schema is asked. If memory ran out, no second run is tried.
    std::optional<int> result = Validate(m_Schema, document, firstError);
    if (m_IdentityConstraints && result && !firstError.outOfMemory
        && (*result != 0 || !m_IdentityConstraints->AreSurelyMet(document))) {
        // The whole schema gives the verdict, and the first violation in its own order.
        _xmlSchema* whole = nullptr;
        try {
            whole = WholeSchema();
        } catch (const std::bad_alloc&) {
            firstError.outOfMemory = true;
        }
        if (whole) {
            // The record must start afresh: with seen still true from the first run,
            // KeepFirstError would ignore every message of the whole schema.
            firstError = CFirstError();
            result = Validate(whole, document, firstError);
        } else if (*result == 0 && !firstError.outOfMemory) {
            // There is no whole schema to ask, and a 0 from the first run says nothing about the
            // constraints, which could not be shown to hold. The 1 turns this into INVALID below.
            // A first result other than 0 simply stands.
            result = 1;
        }
    }
    // Tested before the result, since a run can note a shortage and still return a number, which
    // must not be reported as a verdict.
    if (firstError.outOfMemory) {
        SetErrorMsg(CUniString("There is not enough memory to validate it."));
        return OUT_OF_MEMORY;
    }
    if (!result) {
        SetErrorMsg(CUniString("The schema validator could not be started."));
        return VALIDATOR_FAILED;
    }
    // The message is left as it was, so after a 0 it may still be that of an earlier document.
    if (*result == 0)
        return 0;
    // The library answers with a positive error code for an invalid document and a negative number
    // when the validation itself failed.
    if (*result > 0) {
        SetErrorMsg(firstError.seen ? firstError.text : CUniString("The document is not valid."));
        return INVALID;
    }
    CUniString message("The schema validator failed");
    if (firstError.seen) {
        message.append(QLatin1String(": "));
        message.append(firstError.text);
    }
    SetErrorMsg(message);
    return VALIDATOR_FAILED;
}

CUniString CMsXmlValidator::GetErrorMsg()
{
    // There is one message for the whole validator, the last one set by any thread. The caller
    // gets a copy made under the lock.
    std::lock_guard<std::mutex> guard(m_ErrorLock);
    return m_ErrorMsg;
}

void CMsXmlValidator::SetErrorMsg(CUniString message)
{
    std::lock_guard<std::mutex> guard(m_ErrorLock);
    m_ErrorMsg = std::move(message);
}

CUniString CMsXmlValidator::GetType(CUniString typeName, CUniString attributeName)
{
    const auto type = m_AttributeTypes.find(typeName);
    if (type == m_AttributeTypes.end())
        return CUniString();
    const auto attribute = type->second.find(attributeName);
    if (attribute != type->second.end() && !attribute->second.isEmpty())
        return attribute->second;
    // Reached for names that are not recorded and for those recorded with an empty type. The type
    // itself must be known: under an unknown one even "Unicode" gives an empty answer.
    if (attributeName.startsWith(QLatin1String("PlainText"))
        || attributeName.startsWith(QLatin1String("Unicode")))
        return CUniString("string");
    return CUniString();
}

std::map<int, CUniString>* CMsXmlValidator::GetSimpleTypeValuesByIndex(CUniString typeName)
{
    // The pointer leads into a member map that is filled only during construction, so it stays
    // good as long as the validator lives. Null means an unknown type; a known type without
    // enumerated values gives an empty map.
    const auto values = m_ValuesByIndex.find(typeName);
    return values == m_ValuesByIndex.end() ? nullptr : &values->second;
}

std::map<CUniString, int>* CMsXmlValidator::GetSimpleTypeValuesByName(CUniString typeName)
{
    const auto values = m_ValuesByName.find(typeName);
    return values == m_ValuesByName.end() ? nullptr : &values->second;
}

CUniString CMsXmlValidator::GetDocumentation(CUniString& typeName, CUniString& attributeName)
{
    if (!m_DocumentationMap)
        return CUniString();
    const CUniString key = DocumentationKey(typeName, attributeName);
    // The guard is optional because the lock may be null. It is held until the text found has been
    // copied into the return value.
    std::optional<CSingleLock> guard;
    if (m_DocumentationLock)
        guard.emplace(*m_DocumentationLock);
    const auto entry = m_DocumentationMap->find(key);
    return entry == m_DocumentationMap->end() ? CUniString() : entry->second;
}

std::map<CUniString, CUniString>* CMsXmlValidator::GetDocumentationMap()
{
    return m_DocumentationMap;
}

void CMsXmlValidator::FillTypeMap(xmlDocPtr schemaDocument)
{
    std::map<CUniString, CUniString> documentation;
    CMsXmlNode root(xmlDocGetRootElement(schemaDocument), schemaDocument);
    // Only named direct children of the schema's root are recorded; a type declared inside another
    // element has no entry of its own.
    for (CMsXmlNode* child = root.GetFirstChild(); child; child = child->GetNextSibling()) {
        const CUniString name = child->GetName();
        if (!child->HasAttribute(u"name"))
            continue;
        const CUniString typeName = child->GetAttribute(u"name");
        // The index operator makes the entry even when the type turns out to have no attributes,
        // which is what lets GetType tell a known type from an unknown one.
        if (name == QLatin1String("complexType"))
            ParseComplexType(child, m_AttributeTypes[typeName], typeName, documentation);
        else if (name == QLatin1String("simpleType"))
            ParseSimpleType(child, m_ValuesByIndex[typeName], m_ValuesByName[typeName]);
    }
    if (!m_DocumentationMap)
        return;
    // Replaced in one step, so a reader holding the lock never sees the map half filled.
    std::optional<CSingleLock> guard;
    if (m_DocumentationLock)
        guard.emplace(*m_DocumentationLock);
    // Swapping keeps the address of the shared map, so pointers to it stay good. The guard is
    // destroyed before the local map, so the old content is freed after the lock is released.
    m_DocumentationMap->swap(documentation);
}

void CMsXmlValidator::ParseComplexType(CMsXmlNode* element, CAttributeMap& attributes,
                                       const CUniString& typeName,
                                       std::map<CUniString, CUniString>& documentation)
{
    HandleSequenceAttributeAndComplexContent(element, attributes, typeName, documentation);
}

void CMsXmlValidator::HandleSequenceAttributeAndComplexContent(
    CMsXmlNode* element, CAttributeMap& attributes, const CUniString& typeName,
    std::map<CUniString, CUniString>& documentation)
{
    // Elements of a sequence are recorded in the same map as attributes. Because emplace keeps an
    // existing entry, the first declaration of a name wins.
    for (CMsXmlNode* child = element->GetFirstChild(); child; child = child->GetNextSibling()) {
        const CUniString name = child->GetName();
        if (name == QLatin1String("attribute")) {
            const CUniString attributeName = child->GetAttribute(u"name");
            if (child->HasAttribute(u"type"))
                attributes.emplace(attributeName, WithoutTypePrefix(child->GetAttribute(u"type")));
            // Runs for an attribute without a type as well, so its documentation is kept although
            // GetType has no entry for it.
            ParseAttribute(child, typeName, attributeName, documentation);
        } else if (name == QLatin1String("sequence")) {
            for (CMsXmlNode* item = child->GetFirstChild(); item; item = item->GetNextSibling()) {
                if (item->GetName() == QLatin1String("element") && item->HasAttribute(u"type"))
                    attributes.emplace(item->GetAttribute(u"name"),
                                       WithoutTypePrefix(item->GetAttribute(u"type")));
            }
        } else if (name == QLatin1String("complexContent")) {
            // The content of an extension is laid out like that of a complex type, so the method
            // calls itself and adds to the same map under the derived type's name. The base type
            // is not followed, so inherited attributes are not added here.
            for (CMsXmlNode* item = child->GetFirstChild(); item; item = item->GetNextSibling()) {
                if (item->GetName() == QLatin1String("extension"))
                    HandleSequenceAttributeAndComplexContent(item, attributes, typeName,
                                                             documentation);
            }
        }
    }
}

void CMsXmlValidator::ParseSimpleType(CMsXmlNode* element, std::map<int, CUniString>& byIndex,
                                      std::map<CUniString, int>& byName)
{
    // Steps over other children, such as an annotation, to the first restriction. Without one both
    // maps stay empty.
    CMsXmlNode* restriction = element->GetFirstChild();
    while (restriction && restriction->GetName() != QLatin1String("restriction"))
        restriction = restriction->GetNextSibling();
    if (!restriction)
        return;
    for (CMsXmlNode* item = restriction->GetFirstChild(); item; item = item->GetNextSibling()) {
        if (item->GetName() != QLatin1String("enumeration"))
            continue;
        // The size before insertion is the next free position, so the values "a", "b" get 0 and 1.
        // Were "a" listed again, it would get position 2 as well, and byName would then give 2 for
        // it.
        const int position = static_cast<int>(byIndex.size());
        const CUniString value = item->GetAttribute(u"value");
        byIndex[position] = value;
        byName[value] = position;
    }
}

void CMsXmlValidator::ParseAttribute(CMsXmlNode* attribute, const CUniString& typeName,
                                     const CUniString& attributeName,
                                     std::map<CUniString, CUniString>& documentation)
{
    const CUniString key = DocumentationKey(typeName, attributeName);
    for (CMsXmlNode* annotation = attribute->GetFirstChild(); annotation;
         annotation = annotation->GetNextSibling()) {
        if (annotation->GetName() != QLatin1String("annotation"))
            continue;
        for (CMsXmlNode* text = annotation->GetFirstChild(); text; text = text->GetNextSibling()) {
            // With several documentation elements the first text is kept, since emplace does not
            // replace an entry.
            if (text->GetName() == QLatin1String("documentation"))
                documentation.emplace(key, text->GetTextContent());
        }
    }
}

} // namespace Ostrel
