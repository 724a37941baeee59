#pragma once
// CSimpleThread<T>: runs one member function of an object on a thread of its own, one run at
// a time. No thread is ever killed: Stop gives a running thread up and the run goes on to its
// end unobserved, so the target object must tolerate an abandoned run (and outlive it). What
// the thread itself touches after the member function returns (the running flag and the lock)
// is shared with it and outlives this object.

#include "platform/CriticalSection.h"

#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace Ostrel {

template <class T>
class CSimpleThread
{
public:
    CSimpleThread() : CSimpleThread(false) {}
    explicit CSimpleThread(bool stopOnDestroy) : m_StopOnDestroy(stopOnDestroy) {}
    CSimpleThread(const CSimpleThread&) = delete;
    CSimpleThread& operator=(const CSimpleThread&) = delete;

    // With stop-on-destroy a running thread is given up; otherwise it is waited for.
    ~CSimpleThread()
    {
        if (m_StopOnDestroy)
            Stop();
        if (!m_Thread.joinable())
            return;
        if (m_Thread.get_id() == std::this_thread::get_id())
            m_Thread.detach();
        else
            m_Thread.join();
    }

    // Starts (object->*function)() on a new thread unless a run is going on; then nothing
    // happens. When the thread cannot be created the thread stays not running.
    void Run(T* object, void (T::*function)())
    {
        std::lock_guard<CCriticalSection> guard(m_State->lock);
        if (m_State->running)
            return;
        m_Object = object;
        m_Function = function;
        RunThread();
    }

    // Gives a running thread up and clears the running flag; a later Run starts a new thread
    // at once. Nothing happens when no run is going on.
    void Stop()
    {
        std::lock_guard<CCriticalSection> guard(m_State->lock);
        if (!m_State->running)
            return;
        m_Thread.detach();
        m_State->running = false;
        // The abandoned run must not clear the flag of a later one.
        ++m_State->run;
    }

private:
    struct State
    {
        CCriticalSection lock;
        bool running = false;
        unsigned run = 0;
    };

    // Called with the lock held.
    void RunThread()
    {
        // A previous run that ended by itself has already cleared the flag: its thread is
        // finished or about to be.
        if (m_Thread.joinable())
            m_Thread.join();
        m_State->running = true;
        try {
            m_Thread = std::thread(&CSimpleThread::ThreadInterfaceFunction, m_State, m_Object,
                                   m_Function, m_State->run);
        } catch (const std::system_error&) {
            m_State->running = false;
        }
    }

    static void ThreadInterfaceFunction(std::shared_ptr<State> state, T* object,
                                        void (T::*function)(), unsigned run)
    {
        if (function != nullptr)
            (object->*function)();
        std::lock_guard<CCriticalSection> guard(state->lock);
        if (state->run == run)
            state->running = false;
    }

    bool m_StopOnDestroy;
    T* m_Object = nullptr;
    void (T::*m_Function)() = nullptr;
    std::thread m_Thread;
    std::shared_ptr<State> m_State = std::make_shared<State>();
};

} // namespace Ostrel
