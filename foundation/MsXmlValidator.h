#pragma once
// CMsXmlValidator: checks loaded documents against one XML schema (an XSD file) and keeps,
// read from the same XSD, the type of each attribute of each complex type, the values of
// each enumerated simple type and the documentation text of attributes.
//
// The schema is compiled once at construction; imports and includes are loaded only from the
// schema file's own folder and below. Validation may run on several threads at once. Identity
// constraints of the kind layout schemas declare are checked apart (CIdentityConstraints): the
// schema is compiled without them, and whole only for a document that may break them, whose
// verdict and messages are then those of the whole schema.
// A validator whose schema could not be loaded lets every document through unvalidated
// (validate answers 0, HasSchema false). A schema that cannot be read or compiled for want of
// memory throws std::bad_alloc from the constructor instead.

#include "foundation/IdentityConstraints.h"
#include "foundation/Validator.h"
#include "platform/CriticalSection.h"
#include "platform/XmlLibrary.h"

#include <libxml/tree.h>

#include <map>
#include <memory>
#include <mutex>

struct _xmlSchema;

namespace Ostrel {

class CMsXmlNode;

class CMsXmlValidator : public CXmlValidator
{
public:
    // Results of validate besides 0 and OUT_OF_MEMORY.
    static constexpr int INVALID = -1;
    static constexpr int VALIDATOR_FAILED = -2;

    // nameSpace: the target namespace the schema must declare (null: any). documentationMap
    // (not owned, may be null): a shared map whose content this validator replaces in one step
    // with the schema's documentation, and reads, while holding documentationLock (not owned;
    // null when the map is not shared between threads).
    CMsXmlValidator(const char16_t* schemaFile, const char16_t* nameSpace,
                    std::map<CUniString, CUniString>* documentationMap,
                    CCriticalSection* documentationLock = nullptr);
    ~CMsXmlValidator() override;
    CMsXmlValidator(const CMsXmlValidator&) = delete;
    CMsXmlValidator& operator=(const CMsXmlValidator&) = delete;

    // document: an xmlDocPtr, not changed. 0 when valid or when there is no schema; INVALID
    // with the first violation and its line as the error message; VALIDATOR_FAILED when the
    // validation itself could not run; OUT_OF_MEMORY when it could not for want of memory. A null
    // document is INVALID and clears the message. A PAGE document whose namespace names another
    // host than ours is validated as if it named ours.
    int validate(void* document) override;
    CUniString GetErrorMsg() override;
    void SetErrorMsg(CUniString message) override;

    // The recorded type of the attribute (or element) of a complex type, without "pc:";
    // "string" for an unrecorded name beginning with "PlainText" or "Unicode" under a known
    // type; empty for an unknown type.
    CUniString GetType(CUniString typeName, CUniString attributeName) override;
    std::map<int, CUniString>* GetSimpleTypeValuesByIndex(CUniString typeName) override;
    std::map<CUniString, int>* GetSimpleTypeValuesByName(CUniString typeName) override;
    // The text under typeName + "::" + attributeName in the documentation map, or empty.
    CUniString GetDocumentation(CUniString& typeName, CUniString& attributeName) override;
    std::map<CUniString, CUniString>* GetDocumentationMap() override;

    bool HasSchema() const { return m_Schema != nullptr; }

private:
    using CAttributeMap = std::map<CUniString, CUniString>;

    void CompileSchema(xmlDocPtr schemaDocument, const CUniString& schemaFile);
    // The schema of schemaDocument with the target namespace asked for, or null; run within
    // reserve, which tells whether it is null for want of memory.
    _xmlSchema* Compile(xmlDocPtr schemaDocument, CXmlLibrary::CReserveScope& reserve) const;
    // The schema with its identity constraints, compiled at the first call; std::bad_alloc
    // when memory runs out, and the next call tries again.
    _xmlSchema* WholeSchema();
    void FillTypeMap(xmlDocPtr schemaDocument);
    void ParseComplexType(CMsXmlNode* element, CAttributeMap& attributes,
                          const CUniString& typeName,
                          std::map<CUniString, CUniString>& documentation);
    void HandleSequenceAttributeAndComplexContent(CMsXmlNode* element, CAttributeMap& attributes,
                                                  const CUniString& typeName,
                                                  std::map<CUniString, CUniString>& documentation);
    void ParseSimpleType(CMsXmlNode* element, std::map<int, CUniString>& byIndex,
                         std::map<CUniString, int>& byName);
    static void ParseAttribute(CMsXmlNode* attribute, const CUniString& typeName,
                               const CUniString& attributeName,
                               std::map<CUniString, CUniString>& documentation);
    int ValidateDocument(xmlDocPtr document);
    void FreeSchemas();

    xmlDocPtr m_SchemaDocument = nullptr;
    // The schema documents are validated against: the whole one, or without the identity
    // constraints when m_IdentityConstraints holds them (its document then m_BareDocument).
    _xmlSchema* m_Schema = nullptr;
    std::unique_ptr<CIdentityConstraints> m_IdentityConstraints;
    xmlDocPtr m_BareDocument = nullptr;
    CUniString m_SchemaFolder;
    std::once_flag m_WholeOnce;
    _xmlSchema* m_WholeSchema = nullptr;
    CUniString m_NameSpace;
    std::map<CUniString, CAttributeMap> m_AttributeTypes;
    std::map<CUniString, std::map<int, CUniString>> m_ValuesByIndex;
    std::map<CUniString, std::map<CUniString, int>> m_ValuesByName;
    std::map<CUniString, CUniString>* m_DocumentationMap = nullptr;
    CCriticalSection* m_DocumentationLock = nullptr;
    std::mutex m_ErrorLock;
    CUniString m_ErrorMsg;
};

} // namespace Ostrel
