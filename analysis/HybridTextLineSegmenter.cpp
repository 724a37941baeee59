/*
 * Hands the text regions of a layout to workers and keeps count of the threads they use. The
 * regions are taken in order; the last text region runs on the calling thread, the earlier ones on
 * threads of their own as far as the limit allows. A worker with its own thread puts itself on a
 * list of ended workers, from which the segmenter's thread collects it, deletes it and returns its
 * unit of the allowance. That thread alone touches m_Workers, which therefore has no lock. Workers
 * point back to the segmenter, so a run ends only when none is left.
 */
#include "analysis/HybridTextLineSegmenter.h"

#include "analysis/HybridTextLineSegmenterWorker.h"
#include "foundation/ParameterMap.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"

#include <algorithm>
#include <string_view>
#include <thread>

namespace Ostrel {

CHybridTextLineSegmenter::CHybridTextLineSegmenter()
{
    ComputeMaxThreads();
}

#define OSTREL_PARAMETER_SETTER(name, type, parameterClass, value)                                 \
    void CHybridTextLineSegmenter::SetParam##name(type v)                                          \
    {                                                                                              \
        m_##name = v;                                                                              \
        if (std::string_view(#name) == "MaxThreads")                                               \
            ComputeMaxThreads();                                                                   \
    }
OSTREL_LINE_SEGMENTER_PARAMETERS(OSTREL_PARAMETER_SETTER)
#undef OSTREL_PARAMETER_SETTER

void CHybridTextLineSegmenter::ComputeMaxThreads()
{
    if (m_MaxThreads > 0) {
        m_MaxThreadsInEffect = m_MaxThreads;
    } else {
        // The library may return 0 when the number of processors is unknown; one thread is assumed
        // then.
        const unsigned processors = std::thread::hardware_concurrency();
        m_MaxThreadsInEffect = processors > 0 ? int(processors) : 1;
    }
    Debug("Max threads: %d\n", m_MaxThreadsInEffect);
}

void CHybridTextLineSegmenter::AddDefaultParameters(CParameterMap& map)
{
#define OSTREL_PARAMETER_ADD(name, type, parameterClass, value)                                    \
    map.Add(new parameterClass(#name, "", value, 0, 0, 0));
    OSTREL_LINE_SEGMENTER_PARAMETERS(OSTREL_PARAMETER_ADD)
#undef OSTREL_PARAMETER_ADD
}

void CHybridTextLineSegmenter::ApplyParametersFromMap()
{
    CParameterMap* map = GetParameterMapIfMade();
    if (map == nullptr)
        return;
    for (int i = 0; i < map->GetSize(); ++i) {
        const CParameter* parameter = map->Get(i);
        const CUniString name = parameter->GetName();
#define OSTREL_PARAMETER_APPLY(paramName, type, parameterClass, value)                             \
    if (name == QStringLiteral(#paramName))                                                        \
        ReadValue(parameter, m_##paramName);
        // These reads write the fields directly, not through the setters, so the limit in effect
        // has to be recomputed separately below.
        OSTREL_LINE_SEGMENTER_PARAMETERS(OSTREL_PARAMETER_APPLY)
#undef OSTREL_PARAMETER_APPLY
        if (name == QStringLiteral("MaxThreads"))
            ComputeMaxThreads();
    }
}

bool CHybridTextLineSegmenter::GetThreadAllowance()
{
    // Test and increment share one lock, so two callers cannot both take the last unit. Each
    // success must be matched by one ReportThreadFinished.
    CSingleLock lock(m_ThreadLock);
    if (m_ThreadCounter >= m_MaxThreadsInEffect)
        return false;
    ++m_ThreadCounter;
    return true;
}

void CHybridTextLineSegmenter::ReportThreadFinished()
{
    CSingleLock lock(m_ThreadLock);
    --m_ThreadCounter;
}

void CHybridTextLineSegmenter::ReportWorkerEnded(CHybridTextLineSegmenterWorker* worker)
{
    // Notified under the lock: once the run sees the end it may finish and destroy the
    // segmenter, which it can only do after the worker has let go of the lock.
    std::lock_guard<std::mutex> lock(m_EndLock);
    m_EndedWorkers.push_back(worker);
    m_EndCondition.notify_all();
}

SmartPtr<CSingleLock> CHybridTextLineSegmenter::LockDocument()
{
    return SmartPtr<CSingleLock>(new CSingleLock(m_DocumentLock));
}

void CHybridTextLineSegmenter::ReleaseDocument(SmartPtr<CSingleLock> lock)
{
    // Unlocks at once instead of when the last handle goes: a worker may lock the document again
    // while its earlier handle is still in scope.
    if (!lock.IsNull() && lock->owns_lock())
        lock->unlock();
}

void CHybridTextLineSegmenter::IncProgress(double value)
{
    CSingleLock lock(m_ProgressLock);
    // Summed as a double because single steps can be below 1: with 100 regions, a step of 0.05
    // adds 0.0425, which whole numbers would lose.
    m_ProgressAccumulator += value;
    SetProgress(int(m_ProgressAccumulator));
}

void CHybridTextLineSegmenter::Segment()
{
    {
        CSingleLock lock(m_ProgressLock);
        m_ProgressAccumulator = 5.0;
        SetProgress(5);
    }
    m_Warning.Clear();
    SmartPtr<CDocumentLayout> layout = GetDocumentLayout();
    if (layout.IsNull())
        return;
    const int regionCount = layout->GetRegionCount();
    CRegion* only = GetRegionToProcess();
    // Non-text regions count too, though they add no progress: four regions get 21.25 each. A
    // worker's steps can add up to 1.1 shares, so the total reaches at most about 5 + 93.5 = 98.5.
    // With no regions the share is never used.
    const double share = only != nullptr ? 85.0 : 85.0 / double(regionCount);

    std::vector<CRegion*> regions;
    if (only != nullptr) {
        regions.push_back(only);
    } else {
        for (int i = 0; i < regionCount; ++i)
            regions.push_back(layout->GetRegion(i));
    }
    const auto isText = [](CRegion* object) {
        auto* region = dynamic_cast<CLayoutRegion*>(object);
        return region != nullptr && region->GetType() == CLayoutRegion::TYPE_TEXT;
    };
    // The last text region is segmented on this thread, which would only wait otherwise: a
    // single region gets no thread of its own to start and to warm up.
    const auto lastText = std::find_if(regions.rbegin(), regions.rend(), isText);
    for (CRegion* object : regions) {
        // A stopped run starts no more regions; the workers running see the signal too.
        if (HasStopSignal())
            break;
        // Serves the debug output only; it stays -1 for a region that is not in the layout.
        int index = -1;
        for (int i = 0; i < regionCount; ++i) {
            if (layout->GetRegion(i) == object)
                index = i;
        }
        CUniString id = object->GetId();
        Debug("Region %d of %d (id %s)\n", index, regionCount, id.ToC_Str());
        if (!isText(object)) {
            Debug("  No text region\n");
            continue;
        }
        auto* region = static_cast<CLayoutRegion*>(object);
        // Dereferencing is valid here: this object is a text region, so the search found at least
        // one.
        if (object == *lastText) {
            CHybridTextLineSegmenterWorker worker(this, region, share);
            worker.Run();
        } else {
            RunWorker(region, share);
        }
    }
    // Also needed after a stop, as running workers still use the segmenter and their regions.
    while (!m_Workers.empty())
        RemoveEndedWorkers(true);
}

void CHybridTextLineSegmenter::RunWorker(CLayoutRegion* region, double share)
{
    // A limit of 1 or 2 starts no threads: the regions run one after another here. A limit of 3
    // allows two workers beside this thread.
    if (m_MaxThreadsInEffect <= 2) {
        CHybridTextLineSegmenterWorker worker(this, region, share);
        worker.Run();
        return;
    }
    for (;;) {
        RemoveEndedWorkers(false);
        // The size is tested first, so that no unit is taken from the allowance when there is no
        // room for a worker.
        if (int(m_Workers.size()) < m_MaxThreadsInEffect - 1 && GetThreadAllowance())
            break;
        if (m_Workers.empty()) {
            // The allowance is held outside the run, and no worker of it will give any back.
            RunWithoutThread(region, share);
            return;
        }
        // At least one worker is in the list here, so an end will be reported and the wait
        // returns.
        RemoveEndedWorkers(true);
    }
    auto* worker = new CHybridTextLineSegmenterWorker(this, region, share);
    if (StartWorker(worker)) {
        // The worker may already have reported its end. That does no harm, as only this thread
        // looks ended workers up, and does so after this insertion.
        m_Workers.push_back(worker);
        return;
    }
    // The thread never started, so the worker never ran and reports nothing.
    delete worker;
    ReportThreadFinished();
    RunWithoutThread(region, share);
}

void CHybridTextLineSegmenter::RunWithoutThread(CLayoutRegion* region, double share)
{
    CUniString warning("Region ");
    warning.Append(region->GetId());
    warning.Append(": no thread could be started, so its text lines were detected on the "
                   "segmenter's own thread.");
    if (!m_Warning.isEmpty())
        m_Warning.Append("\n");
    m_Warning.Append(warning);
    Debug("  %s\n", warning.ToC_Str());
    CHybridTextLineSegmenterWorker worker(this, region, share);
    worker.Run();
}

// A quick worker can be finished before IsRunning is asked. Taking it for a failed start would
// make RunWorker delete it while it is still on the list of ended workers.
bool CHybridTextLineSegmenter::StartWorker(CHybridTextLineSegmenterWorker* worker)
{
    worker->RunAsyncReportingEnd();
    // A failed start leaves the worker idle; a started one is running or has begun its work.
    return worker->IsRunning() || worker->HasStarted();
}

void CHybridTextLineSegmenter::RemoveEndedWorkers(bool wait)
{
    std::vector<CHybridTextLineSegmenterWorker*> ended;
    {
        std::unique_lock<std::mutex> lock(m_EndLock);
        if (wait)
            m_EndCondition.wait(lock, [&] { return !m_EndedWorkers.empty(); });
        // Takes the whole list at once, so that the deletions below run without the lock and other
        // workers can report meanwhile.
        ended.swap(m_EndedWorkers);
    }
    for (CHybridTextLineSegmenterWorker* worker : ended) {
        m_Workers.erase(std::find(m_Workers.begin(), m_Workers.end(), worker));
        // Its thread may still be leaving the run; Delete leaves the object to it then.
        CAlgorithm::Delete(worker);
        ReportThreadFinished();
    }
}

} // namespace Ostrel
