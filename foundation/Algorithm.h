#pragma once
// CAlgorithm: the base of every long operation. It holds the algorithm's name, description and
// options (a parameter map whose parameters it owns), its progress and the running, stop and
// success flags, and runs the subclass's DoRun on the calling thread (Run) or on a worker
// thread (RunAsync). Any thread may read the flags and the progress at any time: they are
// guarded by a lock that is never held while DoRun works.
//
// No thread is ever killed. Stop sends the stop signal, waits, and then gives a thread that
// still runs up: the algorithm reads as not running, later success reports of that run are
// dropped, and the run goes on to the end of DoRun unobserved. Until then the object is still
// in use: the owner of an algorithm that may have a run going deletes it with
// CAlgorithm::Delete, never with delete, and a new run cannot start on it before the old one
// has returned.

#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "foundation/ProgressMonitor.h"
#include "foundation/UniString.h"
#include "platform/CriticalSection.h"

#include <memory>
#include <mutex>

namespace Ostrel {

class CAlgorithm : public CProgressMonitor
{
public:
    CAlgorithm();
    CAlgorithm(CUniString name, CUniString description);
    CAlgorithm(const CAlgorithm&) = delete;
    CAlgorithm& operator=(const CAlgorithm&) = delete;
    // Deletes the parameters of the map. Must not run while a worker thread still works on the
    // object; see Delete.
    ~CAlgorithm() override;

    // Deletes the algorithm at once when no worker thread works on it; otherwise the worker
    // deletes it as soon as its DoRun returns (also a run that Stop gave up). Null does nothing.
    static void Delete(CAlgorithm* algorithm);

    virtual bool CanRun() { return true; }
    virtual const char16_t* GetRunButtonLabel() { return u"Run"; }
    virtual bool IsStoppable() { return false; }
    // The name ("CAlgorithm" when it is empty), then for each parameter in the map's order a
    // blank and the parameter's log message.
    virtual CUniString GetLogMessage();

    CUniString GetName() const { return m_Name; }
    CUniString GetDescription() const { return m_Description; }

    CParameterMap* GetParams() { return &m_Params; }
    int GetParameterCount() const { return m_Params.GetSize(); }
    // The parameter at that position of the map, or null.
    CParameter* GetParameter(int index) const { return m_Params.Get(index); }

    // Runs the work on the calling thread. Throws CBaseException "Algorithm already running"
    // while a run that Stop gave up is still in DoRun.
    void Run();
    // Runs the work on a new thread. Throws CBaseException "Algorithm already running" while it
    // runs, or while a run that Stop gave up is still in DoRun. When no thread can be created
    // the algorithm stays idle, without success, and RanOutOfMemory tells why.
    void RunAsync();
    // Nothing when not running. Otherwise sends the stop signal and, with a positive wait, polls
    // every 50 ms until the run ends or the wait is used up; a wait of 0 or less does not wait.
    // A run still going is then given up (see above); the algorithm reads as not running.
    void Stop(int milliseconds);

    bool IsRunning();
    // True while a run is inside DoRun, also one that Stop gave up: until it turns false the
    // worker may still touch what the algorithm was given.
    bool IsInDoRun();
    void SendStopSignal();
    bool HasStopSignal();
    bool IsSuccess();
    // True when the last run on a worker thread ended because memory ran out (or a thread could
    // not be started), or when its thread could not be started.
    bool RanOutOfMemory();
    // Locked forms of the progress monitor's accessors.
    int GetProgress();
    void SetProgress(int progress);

protected:
    // Progress 0, minimum 0, maximum 100, step 1; running, stop signal and success cleared.
    // A worker thread that still works on the algorithm stays known to it.
    void Init();
    // The parameter is numbered by the map; the algorithm owns it from then on.
    void AddParameter(CParameter* parameter);
    // Subclasses report the outcome of their work; ignored once Stop has given the run up.
    void SetSuccess(bool success);

    // The work. Long loops ask HasStopSignal and end early when it is true.
    virtual void DoRun() = 0;

private:
    // What a worker thread shares with the algorithm; it outlives whichever of the two ends last.
    struct CWorker
    {
        std::mutex lock;
        // True until the worker no longer touches the algorithm.
        bool working = true;
        bool deleteAlgorithm = false;
    };

    // Under m_Lock: progress to the minimum, running and in-DoRun set, stop signal and given-up
    // mark cleared.
    void BeginRun();
    // DoRun, then running and in-DoRun cleared (also when DoRun throws).
    void Work();
    static void WorkerProcedure(CAlgorithm* algorithm, std::shared_ptr<CWorker> worker);

    CParameterMap m_Params;
    bool m_Running = false;
    // A run is in DoRun, also one that Stop gave up.
    bool m_InDoRun = false;
    CUniString m_Name;
    CUniString m_Description;
    // The worker thread of the last RunAsync; null before.
    std::shared_ptr<CWorker> m_Worker;
    bool m_StopSignal = false;
    bool m_Success = false;
    // Set when Stop gave the current run up.
    bool m_GivenUp = false;
    bool m_OutOfMemory = false;
    CCriticalSection m_Lock;
};

} // namespace Ostrel
