#include "geometry/RegionPointPool.h"

#include <mutex>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define OSTREL_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTREL_POOL_ASAN 1
#endif
#endif

#ifdef OSTREL_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace Ostrel::RegionPointPool {

namespace {

// A free block; the first block of a chain in the depot also carries the depot's links.
struct PoolBlock
{
    PoolBlock* next;
    PoolBlock* nextChain;
    int count;
};
static_assert(sizeof(PoolBlock) <= BLOCK_SIZE);

// Free blocks stay poisoned for the address sanitizer, so that a point used after its deletion
// is reported as with the heap.
void PoisonBlock(PoolBlock* block)
{
#ifdef OSTREL_POOL_ASAN
    ASAN_POISON_MEMORY_REGION(block, BLOCK_SIZE);
#else
    (void)block;
#endif
}

void UnpoisonBlock(PoolBlock* block)
{
#ifdef OSTREL_POOL_ASAN
    ASAN_UNPOISON_MEMORY_REGION(block, BLOCK_SIZE);
#else
    (void)block;
#endif
}

// A chain of free blocks linked through `next`.
struct PoolChain
{
    PoolBlock* head = nullptr;
    int count = 0;

    bool IsEmpty() const { return count == 0; }

    void Push(PoolBlock* block)
    {
        block->next = head;
        PoisonBlock(block);
        head = block;
        ++count;
    }

    PoolBlock* Pop()
    {
        PoolBlock* block = head;
        UnpoisonBlock(block);
        head = block->next;
        --count;
        return block;
    }
};

// The chains given up by threads, and every slab. Made once and never destroyed: threads that
// end while the program exits still give their blocks back.
class CPoolDepot
{
public:
    void Give(PoolChain chain)
    {
        if (chain.IsEmpty())
            return;
        const std::lock_guard<std::mutex> guard(m_Mutex);
        UnpoisonBlock(chain.head);
        chain.head->nextChain = m_Chains;
        chain.head->count = chain.count;
        PoisonBlock(chain.head);
        m_Chains = chain.head;
    }

    // A chain from another thread, or the blocks of a new slab.
    PoolChain Take()
    {
        {
            const std::lock_guard<std::mutex> guard(m_Mutex);
            if (PoolBlock* head = m_Chains) {
                UnpoisonBlock(head);
                m_Chains = head->nextChain;
                const PoolChain chain{head, head->count};
                PoisonBlock(head);
                return chain;
            }
        }
        return Cut();
    }

private:
    PoolChain Cut()
    {
        auto* slab = static_cast<unsigned char*>(
            ::operator new(BLOCK_SIZE* MAGAZINE_BLOCKS, std::align_val_t(BLOCK_SIZE)));
        {
            const std::lock_guard<std::mutex> guard(m_Mutex);
            // The slab's first block keeps the list of slabs: LeakSanitizer sees them held.
            *reinterpret_cast<unsigned char**>(slab) = m_Slabs;
            m_Slabs = slab;
        }
        PoolChain chain;
        // Pushed from the end, so that the blocks are handed out in address order.
        for (int i = MAGAZINE_BLOCKS - 1; i >= 1; --i)
            chain.Push(reinterpret_cast<PoolBlock*>(slab + std::size_t(i) * BLOCK_SIZE));
        return chain;
    }

    std::mutex m_Mutex;
    PoolBlock* m_Chains = nullptr;
    unsigned char* m_Slabs = nullptr;
};

CPoolDepot& PoolDepot()
{
    static CPoolDepot* const depot = new CPoolDepot;
    return *depot;
}

// A thread's two magazines: the current one serves, the spare one keeps a full or empty
// magazine in reserve, so that a thread that makes and deletes points in turn at a magazine's
// edge does not go to the depot every time.
class CPoolMagazines
{
public:
    constexpr CPoolMagazines() = default;
    CPoolMagazines(const CPoolMagazines&) = delete;
    CPoolMagazines& operator=(const CPoolMagazines&) = delete;

    ~CPoolMagazines()
    {
        PoolDepot().Give(std::exchange(m_Current, PoolChain()));
        PoolDepot().Give(std::exchange(m_Spare, PoolChain()));
        t_Gone = true;
    }

    void* Allocate()
    {
        if (m_Current.IsEmpty()) {
            if (!m_Spare.IsEmpty())
                std::swap(m_Current, m_Spare);
            else
                m_Current = PoolDepot().Take();
        }
        return m_Current.Pop();
    }

    void Free(PoolBlock* block)
    {
        if (m_Current.count == MAGAZINE_BLOCKS) {
            PoolDepot().Give(std::exchange(m_Spare, m_Current));
            m_Current = PoolChain();
        }
        m_Current.Push(block);
    }

    // Set once the thread's magazines are destroyed: points deleted later by other
    // thread-local objects go straight to the depot.
    static thread_local bool t_Gone;

private:
    PoolChain m_Current;
    PoolChain m_Spare;
};

thread_local bool CPoolMagazines::t_Gone = false;
thread_local CPoolMagazines t_Magazines;

} // namespace

void* Allocate()
{
    if (!CPoolMagazines::t_Gone)
        return t_Magazines.Allocate();
    PoolChain chain = PoolDepot().Take();
    void* block = chain.Pop();
    PoolDepot().Give(chain);
    return block;
}

void Free(void* block) noexcept
{
    if (block == nullptr)
        return;
    auto* free = static_cast<PoolBlock*>(block);
    if (!CPoolMagazines::t_Gone) {
        t_Magazines.Free(free);
        return;
    }
    PoolChain chain;
    chain.Push(free);
    PoolDepot().Give(chain);
}

} // namespace Ostrel::RegionPointPool
