/*
 * Turns the name of a layout schema into a validator, made on the first request and then kept in a
 * map for as long as the provider lives. The constructor fixes the schema folder and fills two
 * lists of equal length, versions and their namespaces; the number of a version is its index in
 * both. GetValidator holds one lock from the lookup to the insertion. The static namespace
 * functions use no provider state, so they need neither an instance nor the lock.
 */
#include "foundation/PageXmlValidatorProvider.h"

#include "foundation/AttributeDocumentation.h"
#include "foundation/ExtraFileHelper.h"
#include "foundation/MsXmlValidator.h"

namespace Ostrel {

namespace {

// Ordered from oldest to latest: the index becomes the version number and the last entry is the
// version GetLatestVersion reports, so a newer version belongs at the end.
const char* const PAGE_VERSIONS[] = {"2009-03-16", "2010-01-12", "2010-03-19", "2013-07-15"};
const QLatin1String PAGE_NAMESPACE_PATH("/PAGE/gts/pagecontent/");

const QLatin1String ALTO_1_4("alto-1-4.xsd");
const QLatin1String ALTO_2_0("ns-v2#");
const char16_t ALTO_2_0_NAMESPACE[] = u"http://www.loc.gov/standards/alto/ns-v2#";
const QLatin1String FINEREADER_10("FineReader10-schema-v1.xml");

// The pointer leads into the text's own buffer, so the text must stay alive and unchanged while it
// is used; the callers here pass named strings, not temporaries.
const char16_t* Wide(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

bool IsPageVersion(const QString& version)
{
    for (const char* known : PAGE_VERSIONS) {
        if (version == QLatin1String(known))
            return true;
    }
    return false;
}

} // namespace

CUniString CPageXmlValidatorProvider::GetPageNamespace(const CUniString& version)
{
    CUniString nameSpace(PAGE_NAMESPACE_BASE);
    nameSpace.append(version);
    return nameSpace;
}

CUniString CPageXmlValidatorProvider::GetPageVersionOfNamespace(const CUniString& nameSpace)
{
    qsizetype hostStart = 0;
    if (nameSpace.startsWith(QLatin1String("http://")))
        hostStart = 7;
    else if (nameSpace.startsWith(QLatin1String("https://")))
        hostStart = 8;
    else
        return CUniString();
    const qsizetype pathStart = nameSpace.indexOf(QLatin1Char('/'), hostStart);
    // One comparison covers both a missing slash (-1) and an empty host (the slash right at
    // hostStart); mid stops at the end of the text, so a short one just compares unequal.
    if (pathStart <= hostStart
        || nameSpace.mid(pathStart, PAGE_NAMESPACE_PATH.size()) != PAGE_NAMESPACE_PATH)
        return CUniString();
    const QString version = nameSpace.mid(pathStart + PAGE_NAMESPACE_PATH.size());
    return IsPageVersion(version) ? CUniString(version) : CUniString();
}

CPageXmlValidatorProvider::CPageXmlValidatorProvider(CUniString programFolder)
    : m_SchemaFolder(std::move(programFolder))
{
    if (!m_SchemaFolder.isEmpty() && !m_SchemaFolder.endsWith(QLatin1Char('/')))
        m_SchemaFolder.append(QLatin1Char('/'));
    m_SchemaFolder.append(QLatin1String("schema/"));
    InitVersionList();
}

CPageXmlValidatorProvider::~CPageXmlValidatorProvider() = default;

void CPageXmlValidatorProvider::InitVersionList()
{
    for (const char* version : PAGE_VERSIONS) {
        m_VersionList.emplace_back(version);
        m_NamespaceList.push_back(GetPageNamespace(CUniString(version)));
    }
}

CValidator* CPageXmlValidatorProvider::GetValidator(CUniString version)
{
    // Held while the validator is made too: a second thread asking for the same version waits and
    // then finds it in the map.
    std::lock_guard<std::mutex> guard(m_ValidatorsLock);
    const auto cached = m_Validators.find(version);
    if (cached != m_Validators.end())
        return cached->second.get();

    std::unique_ptr<CValidator> validator;
    if (version == FINEREADER_10) {
        // Never fetched from the network: a local copy beside the other schemas, when there is one.
        const CUniString file = m_SchemaFolder + QLatin1String("FineReader10/") + version;
        validator = std::make_unique<CMsXmlValidator>(Wide(file), nullptr, nullptr);
    } else if (version == ALTO_1_4) {
        const CUniString file = m_SchemaFolder + QLatin1String("ALTO/alto-1-4.xsd");
        validator = std::make_unique<CMsXmlValidator>(Wide(file), nullptr, nullptr);
    } else if (version == ALTO_2_0) {
        const CUniString file = m_SchemaFolder + QLatin1String("ALTO/alto-v2.0.xsd");
        validator = std::make_unique<CMsXmlValidator>(Wide(file), ALTO_2_0_NAMESPACE, nullptr);
    } else {
        // Only a version of the list is joined into a path.
        const int number = GetVersionNumber(version);
        if (number < 0)
            return nullptr;
        const CUniString file = m_SchemaFolder + version + QLatin1String("/pagecontent.xsd");
        if (!CExtraFileHelper::FileExists(file))
            return nullptr;
        // Only the latest version documents the attributes, so the map never changes with
        // the version of the file a loading thread happens to read.
        if (version == GetLatestVersion())
            validator = std::make_unique<CMsXmlValidator>(Wide(file), Wide(m_NamespaceList[number]),
                                                          CAttributeDocumentation::GetMap(),
                                                          &CAttributeDocumentation::GetLock());
        else
            validator = std::make_unique<CMsXmlValidator>(Wide(file), Wide(m_NamespaceList[number]),
                                                          nullptr);
    }
    // Taken before the move, which leaves validator empty; the map owns the object and callers
    // only borrow it.
    CValidator* made = validator.get();
    m_Validators.emplace(version, std::move(validator));
    return made;
}

CValidator* CPageXmlValidatorProvider::GetLatestValidator()
{
    return GetValidator(GetLatestVersion());
}

// "2010-03-19" gives 2; the ALTO and FineReader names are not in the list and give -1.
int CPageXmlValidatorProvider::GetVersionNumber(CUniString version)
{
    for (size_t i = 0; i < m_VersionList.size(); ++i) {
        if (m_VersionList[i] == version)
            return static_cast<int>(i);
    }
    return -1;
}

CUniString CPageXmlValidatorProvider::GetVersionString(int number)
{
    if (number < 0 || number >= static_cast<int>(m_VersionList.size()))
        return CUniString();
    return m_VersionList[number];
}

CUniString CPageXmlValidatorProvider::GetLatestVersion()
{
    return m_VersionList.back();
}

} // namespace Ostrel
