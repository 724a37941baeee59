/*
 * Installs libxml2's process-wide allocator and entity loader hooks once, and steers them for each
 * thread through thread-local state. The allocating hooks go through Allocation, which asks the
 * thread's CReserveScope, if it has one, whether to fail or to retry; the loader opens files under
 * the folder that CSchemaFolderScope set. Both scopes clear their thread-local in the destructor,
 * so each must end on the thread that made it.
 */
#include "platform/XmlLibrary.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>

#include <QFileInfo>

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace Ostrel {

namespace {

// Canonical folder (ending in '/') whose files this thread may load; empty: none.
thread_local QString t_AllowedFolder;
thread_local CXmlLibrary::CReserveScope* t_ReserveScope = nullptr;
thread_local std::uint64_t t_FailingAllocation = 0;

// An allocation of the library: allocate() as the C library makes it, taken as failed where a
// test asks, and tried once more after the reserve of the thread's scope is released.
template <class Allocate>
void* Allocation(Allocate allocate)
{
    CXmlLibrary::CReserveScope* scope = CXmlLibrary::CReserveScope::Current();
    if (!scope)
        return allocate();
    // A counted failure skips allocate(), so a block given to realloc is still untouched for the
    // retry. With 3 as the failing number, the third request gets null here and is made below once
    // the reserve is gone.
    void* block = scope->Counts() ? nullptr : allocate();
    if (!block && scope->Release())
        block = allocate();
    return block;
}

void* Malloc(std::size_t size)
{
    return Allocation([size] { return std::malloc(size); });
}

void* Realloc(void* block, std::size_t size)
{
    return Allocation([block, size] { return std::realloc(block, size); });
}

char* Strdup(const char* text)
{
    const std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(Malloc(size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

void Free(void* block)
{
    std::free(block);
}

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
    // The canonical path has links and ".." resolved and is empty for a file that does not exist.
    // As t_AllowedFolder ends in '/', the folder /a/b does not also let in /a/bc/x.xsd.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || !canonical.startsWith(t_AllowedFolder))
        return nullptr;
    return xmlNewInputFromFile(context, canonical.toUtf8().constData());
}

// The library calls the loader from C: no exception may leave it.
xmlParserInputPtr Loader(const char* url, const char* id, xmlParserCtxtPtr context)
{
    try {
        return RefusingLoader(url, id, context);
    } catch (const std::bad_alloc&) {
        // To the library a null looks like a refused load; the note lets the scope's owner tell
        // the shortage apart.
        if (CXmlLibrary::CReserveScope* scope = CXmlLibrary::CReserveScope::Current())
            scope->NoteRanOut();
        return nullptr;
    }
}

} // namespace

void CXmlLibrary::Init()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Comes before xmlInitParser, so that what the parser's set-up allocates already comes
        // from these hooks.
        xmlMemSetup(Free, Malloc, Realloc, Strdup);
        xmlInitParser();
        xmlSetExternalEntityLoader(Loader);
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

CXmlLibrary::CReserveScope::CReserveScope(std::size_t reserveBytes) : m_Failing(t_FailingAllocation)
{
    Init();
    // Address space, which the limit counts, and no pages: nothing is touched.
    void* reserve =
        mmap(nullptr, reserveBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserve != MAP_FAILED) {
        m_Reserve = reserve;
        m_ReserveBytes = reserveBytes;
    }
    t_ReserveScope = this;
}

CXmlLibrary::CReserveScope::~CReserveScope()
{
    t_ReserveScope = nullptr;
    if (m_Reserve)
        munmap(m_Reserve, m_ReserveBytes);
}

void CXmlLibrary::CReserveScope::FailAllocationForTests(std::uint64_t failing)
{
    t_FailingAllocation = failing;
}

CXmlLibrary::CReserveScope* CXmlLibrary::CReserveScope::Current()
{
    return t_ReserveScope;
}

bool CXmlLibrary::CReserveScope::Counts()
{
    // Counts before comparing: the first allocation is 1, so an m_Failing of 0 does not match it.
    return ++m_Allocations == m_Failing;
}

bool CXmlLibrary::CReserveScope::Release()
{
    // Set even when no reserve is left, so RanOut() holds either way. A second failure finds
    // m_Reserve null, and its null goes on to the library.
    m_RanOut = true;
    if (!m_Reserve)
        return false;
    munmap(m_Reserve, m_ReserveBytes);
    m_Reserve = nullptr;
    return true;
}

} // namespace Ostrel
