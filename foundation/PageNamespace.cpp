/*
 * Builds and takes apart PAGE namespaces, and decides which host a new document's namespace names.
 * A host here includes its scheme and has no slash at the end, so that Make can append the path
 * directly. The configured host and the last one read are shared by the whole process behind one
 * mutex.
 */
#include "foundation/PageNamespace.h"

#include "foundation/IniReader.h"
#include "foundation/PageXmlValidatorProvider.h"

#include <QRegularExpression>

#include <mutex>

namespace Ostrel {

namespace {

const QLatin1String PAGE_PATH("/PAGE/gts/pagecontent/");

struct NewDocumentHosts
{
    std::mutex lock;
    CUniString configured;
    CUniString lastRead;
};

NewDocumentHosts& Hosts()
{
    // A local static is made at the first call, and the language makes that initialisation safe
    // between threads.
    static NewDocumentHosts hosts;
    return hosts;
}

// The length of "http://" or "https://" at the start of text; 0 for any other start.
qsizetype SchemeLength(const QString& text)
{
    if (text.startsWith(QLatin1String("http://")))
        return 7;
    if (text.startsWith(QLatin1String("https://")))
        return 8;
    return 0;
}

} // namespace

CUniString CPageNamespace::Make(const CUniString& host, const CUniString& version)
{
    return CUniString(host + PAGE_PATH + version);
}

CUniString CPageNamespace::HostOf(const CUniString& nameSpace)
{
    const qsizetype hostStart = SchemeLength(nameSpace);
    if (hostStart == 0)
        return CUniString();
    // The search starts behind the scheme, whose own slashes would otherwise be found. With a
    // scheme of 7 characters and the name "abc" the slash is at 10, and the first 10 characters
    // are the host. No slash gives -1, an empty name gives 7; both are refused.
    const qsizetype pathStart = nameSpace.indexOf(QLatin1Char('/'), hostStart);
    if (pathStart <= hostStart || QStringView(nameSpace).mid(pathStart, PAGE_PATH.size()) != PAGE_PATH)
        return CUniString();
    return CUniString(nameSpace.left(pathStart));
}

CUniString CPageNamespace::HostOfSetting(const CUniString& setting, bool* valid)
{
    static const QRegularExpression NAME(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?(?::[0-9]{1,5})?$"));
    QString text = setting.trimmed();
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const qsizetype nameStart = SchemeLength(text);
    const bool empty = text.isEmpty();
    // "abc:8080" passes, "-abc" and "abc/x" do not. An empty setting is valid and means that no
    // host is configured.
    const bool ok = empty || NAME.match(QStringView(text).mid(nameStart)).hasMatch();
    if (valid)
        *valid = ok;
    if (empty || !ok)
        return CUniString();
    return CUniString(nameStart == 0 ? QStringLiteral("http://") + text : text);
}

CUniString CPageNamespace::GetBuiltInHost()
{
    return HostOf(CUniString(PAGE_NAMESPACE_BASE));
}

bool CPageNamespace::ConfigureFromStartUpFile(const CUniString& iniFile, CUniString* setting)
{
    CIniReader ini(iniFile);
    const CUniString value = ini.getKeyValue(CUniString("namespaceHost"), CUniString("page"));
    bool valid = true;
    // An invalid setting yields an empty host, which also clears one configured earlier. The raw
    // text still goes to setting, so the caller can show it.
    SetConfiguredHost(HostOfSetting(value, &valid));
    if (setting)
        *setting = value;
    return valid;
}

void CPageNamespace::SetConfiguredHost(const CUniString& host)
{
    std::lock_guard<std::mutex> guard(Hosts().lock);
    Hosts().configured = host;
}

CUniString CPageNamespace::GetConfiguredHost()
{
    std::lock_guard<std::mutex> guard(Hosts().lock);
    return Hosts().configured;
}

void CPageNamespace::SetLastReadHost(const CUniString& host)
{
    std::lock_guard<std::mutex> guard(Hosts().lock);
    Hosts().lastRead = host;
}

CUniString CPageNamespace::GetLastReadHost()
{
    std::lock_guard<std::mutex> guard(Hosts().lock);
    return Hosts().lastRead;
}

CUniString CPageNamespace::GetNewDocumentHost()
{
    std::lock_guard<std::mutex> guard(Hosts().lock);
    // Both hosts are read under one lock. Calling GetConfiguredHost here would lock the same mutex
    // twice, which std::mutex does not allow.
    NewDocumentHosts& hosts = Hosts();
    if (!hosts.configured.isEmpty())
        return hosts.configured;
    if (!hosts.lastRead.isEmpty())
        return hosts.lastRead;
    return HostOf(CUniString(PAGE_NAMESPACE_BASE));
}

} // namespace Ostrel
