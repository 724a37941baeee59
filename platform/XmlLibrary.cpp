#include "platform/XmlLibrary.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>

#include <QFileInfo>

#include <mutex>

namespace Ostrel {

namespace {

// Canonical folder (ending in '/') whose files this thread may load; empty: none.
thread_local QString t_AllowedFolder;

QString LocalPathOf(const char* url)
{
    const QString text = QString::fromUtf8(url);
    if (text.startsWith(QLatin1String("file://"))) {
        char* unescaped = xmlURIUnescapeString(url + 7, 0, nullptr);
        if (!unescaped)
            return QString();
        QString path = QString::fromUtf8(unescaped);
        xmlFree(unescaped);
        return path;
    }
    if (text.contains(QLatin1String("://")))
        return QString();
    return text;
}

xmlParserInputPtr RefusingLoader(const char* url, const char*, xmlParserCtxtPtr context)
{
    if (!url || t_AllowedFolder.isEmpty())
        return nullptr;
    const QString path = LocalPathOf(url);
    if (path.isEmpty())
        return nullptr;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || !canonical.startsWith(t_AllowedFolder))
        return nullptr;
    return xmlNewInputFromFile(context, canonical.toUtf8().constData());
}

} // namespace

void CXmlLibrary::Init()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(RefusingLoader);
    });
}

CXmlLibrary::CSchemaFolderScope::CSchemaFolderScope(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    t_AllowedFolder = canonical.isEmpty() ? QString() : canonical + QLatin1Char('/');
}

CXmlLibrary::CSchemaFolderScope::~CSchemaFolderScope()
{
    t_AllowedFolder.clear();
}

} // namespace Ostrel
