#pragma once
// CXmlLibrary: the one place where the XML library's process-wide state is set up.
//
// Init() runs once per process, whichever thread calls first: it initialises the parser and
// installs an external-entity loader that refuses every load, so no document can pull in a
// local file or a network resource through an entity or an external DTD. The only loads it
// lets through are those of a thread that holds a CSchemaFolderScope, and only of files
// inside that scope's folder: XSD imports and includes of a schema being compiled.

#include <QString>

namespace Ostrel {

class CXmlLibrary
{
public:
    CXmlLibrary() = delete;

    // Thread-safe; every class that touches the XML library calls it before its first use.
    static void Init();

    // While an object lives, the calling thread may load local files inside folder (and its
    // sub-folders) through the external-entity loader. Scopes do not nest.
    class CSchemaFolderScope
    {
    public:
        explicit CSchemaFolderScope(const QString& folder);
        ~CSchemaFolderScope();
        CSchemaFolderScope(const CSchemaFolderScope&) = delete;
        CSchemaFolderScope& operator=(const CSchemaFolderScope&) = delete;
    };
};

} // namespace Ostrel
