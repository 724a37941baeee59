#pragma once
// CPageXmlValidatorProvider: the validators of the schemas below the program folder's
// "schema/" folder: "<version>/pagecontent.xsd" for the four PAGE versions,
// "ALTO/alto-1-4.xsd", "ALTO/alto-v2.0.xsd" and "FineReader10/FineReader10-schema-v1.xml".
// No schema is ever fetched from the network.
//
// The PAGE namespace of schema version V is PAGE_NAMESPACE_BASE followed by V: the reader,
// the writer and this provider all build it with GetPageNamespace. A PAGE namespace of any
// other host with the same path is accepted as the same version (GetPageVersionOfNamespace).
//
// The provider is shared by the GUI thread and the document-loading threads: the cache is
// guarded, so each version gets exactly one validator, and no caller sees a half-made one.

#include "foundation/XmlValidatorProvider.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Ostrel {

// The schema host and path of the PAGE namespaces, followed by the version.
inline constexpr char16_t PAGE_NAMESPACE_BASE[] =
    u"http://schema.quillora.org/PAGE/gts/pagecontent/";

class CPageXmlValidatorProvider : public CXmlValidatorProvider
{
public:
    // programFolder: the folder that holds "schema/". Makes no validator yet.
    explicit CPageXmlValidatorProvider(CUniString programFolder);
    ~CPageXmlValidatorProvider() override;
    CPageXmlValidatorProvider(const CPageXmlValidatorProvider&) = delete;
    CPageXmlValidatorProvider& operator=(const CPageXmlValidatorProvider&) = delete;

    // The validator of the latest PAGE version fills the layout model's shared documentation
    // map (CAttributeDocumentation) when it is made; older versions leave it alone.
    // PAGE versions ("2009-03-16" ... "2013-07-15"), "alto-1-4.xsd", "ns-v2#" (ALTO 2.0) and
    // "FineReader10-schema-v1.xml". Null for a PAGE version outside the list or whose schema
    // file is missing (asked again on the next call). The ALTO and FineReader validators are
    // made even without their schema file and then let documents through unvalidated.
    CValidator* GetValidator(CUniString version) override;
    CValidator* GetLatestValidator() override;
    int GetVersionNumber(CUniString version) override;
    CUniString GetVersionString(int number) override;
    CUniString GetLatestVersion() override;

    // PAGE_NAMESPACE_BASE + version.
    static CUniString GetPageNamespace(const CUniString& version);
    // The version of "http://<any host>/PAGE/gts/pagecontent/<version>" (or https) when the
    // version is one of the PAGE versions; otherwise empty.
    static CUniString GetPageVersionOfNamespace(const CUniString& nameSpace);

private:
    void InitVersionList();

    CUniString m_SchemaFolder;
    std::vector<CUniString> m_VersionList;
    std::vector<CUniString> m_NamespaceList;
    std::map<CUniString, std::unique_ptr<CValidator>> m_Validators;
    std::mutex m_ValidatorsLock;
};

} // namespace Ostrel
