#pragma once
// CXmlLibrary: the one place where the XML library's process-wide state is set up.
//
// Init() runs once per process, whichever thread calls first: it initialises the parser and
// installs an external-entity loader that refuses every load, so no document can pull in a
// local file or a network resource through an entity or an external DTD. The only loads it
// lets through are those of a thread that holds a CSchemaFolderScope, and only of files
// inside that scope's folder: XSD imports and includes of a schema being compiled. It also
// routes the library's allocations through functions of ours, which behave as the C library's
// except on a thread that holds a CReserveScope.

#include <QString>

#include <cstddef>
#include <cstdint>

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

    // For work of the library that does not survive a failed allocation of its own (the schema
    // compiler reads freed or half-made tables after one): a reserve of address space is taken
    // when the scope begins, and the first allocation of the library on this thread that fails
    // while the scope lives releases it and is tried again, so that the work ends with memory
    // to spare and the scope tells that it ran out (its result is not to be used). Without the
    // reserve the work must not start (HasReserve). Scopes do not nest.
    class CReserveScope
    {
    public:
        explicit CReserveScope(std::size_t reserveBytes);
        ~CReserveScope();
        CReserveScope(const CReserveScope&) = delete;
        CReserveScope& operator=(const CReserveScope&) = delete;

        bool HasReserve() const { return m_Reserve != nullptr; }
        // Whether an allocation failed while the scope lived.
        bool RanOut() const { return m_RanOut; }
        // Marks the scope as out of memory for a failure outside the library's allocator (a
        // callback of ours that could not allocate).
        void NoteRanOut() { m_RanOut = true; }
        // For tests: the allocation number failing (1: the first) of every later scope on the
        // calling thread is taken as failed; 0 fails none.
        static void FailAllocationForTests(std::uint64_t failing);

        // The scope of the calling thread, or null.
        static CReserveScope* Current();
        // Called by the allocator hooks: whether this allocation is to be taken as failed.
        bool Counts();
        // Called by the allocator hooks when an allocation failed: releases the reserve and
        // tells whether the allocation is worth trying again.
        bool Release();

    private:
        void* m_Reserve = nullptr;
        std::size_t m_ReserveBytes = 0;
        bool m_RanOut = false;
        std::uint64_t m_Allocations = 0;
        std::uint64_t m_Failing = 0;
    };
};

} // namespace Ostrel
