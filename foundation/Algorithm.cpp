#include "foundation/Algorithm.h"

#include "foundation/Exceptions.h"
#include "foundation/MemoryFailure.h"

#include <chrono>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace Ostrel {

namespace {

constexpr int STOP_POLL_MS = 50;

} // namespace

CAlgorithm::CAlgorithm()
{
    Init();
}

CAlgorithm::CAlgorithm(CUniString name, CUniString description)
    : m_Name(std::move(name)), m_Description(std::move(description))
{
    Init();
}

CAlgorithm::~CAlgorithm()
{
    m_Params.DeleteAll();
}

void CAlgorithm::Delete(CAlgorithm* algorithm)
{
    if (algorithm == nullptr)
        return;
    std::shared_ptr<CWorker> worker;
    {
        CSingleLock lock(algorithm->m_Lock);
        worker = algorithm->m_Worker;
    }
    if (worker) {
        std::lock_guard<std::mutex> guard(worker->lock);
        if (worker->working) {
            worker->deleteAlgorithm = true;
            return;
        }
    }
    delete algorithm;
}

CUniString CAlgorithm::GetLogMessage()
{
    CUniString message = m_Name.isEmpty() ? CUniString("CAlgorithm") : m_Name;
    for (int i = 0; i < m_Params.GetSize(); ++i) {
        message.Append(" ");
        message.Append(m_Params.Get(i)->GetLogMessage());
    }
    return message;
}

void CAlgorithm::Run()
{
    {
        CSingleLock lock(m_Lock);
        if (m_InDoRun)
            throw CBaseException("Algorithm already running");
        BeginRun();
    }
    Work();
}

void CAlgorithm::RunAsync()
{
    CSingleLock lock(m_Lock);
    if (m_Running || m_InDoRun)
        throw CBaseException("Algorithm already running");
    // The run starts here rather than on the new thread, so that a stop signal sent right
    // after RunAsync is not cleared by the thread's start.
    BeginRun();
    auto worker = std::make_shared<CWorker>();
    try {
        std::thread(&CAlgorithm::WorkerProcedure, this, worker).detach();
    } catch (const std::system_error&) {
        // A thread that cannot be started is memory (its stack) that cannot be had.
        m_Running = false;
        m_InDoRun = false;
        m_OutOfMemory = true;
        return;
    }
    m_Worker = std::move(worker);
}

void CAlgorithm::Stop(int milliseconds)
{
    if (!IsRunning())
        return;
    // Also without a wait: a run that is given up should end as early as it can.
    SendStopSignal();
    for (int waited = 0; waited < milliseconds && IsRunning(); waited += STOP_POLL_MS)
        std::this_thread::sleep_for(std::chrono::milliseconds(STOP_POLL_MS));

    CSingleLock lock(m_Lock);
    if (m_Running) {
        m_GivenUp = true;
        m_Running = false;
    }
}

bool CAlgorithm::IsRunning()
{
    CSingleLock lock(m_Lock);
    return m_Running;
}

bool CAlgorithm::IsInDoRun()
{
    CSingleLock lock(m_Lock);
    return m_InDoRun;
}

void CAlgorithm::SendStopSignal()
{
    CSingleLock lock(m_Lock);
    m_StopSignal = true;
}

bool CAlgorithm::HasStopSignal()
{
    CSingleLock lock(m_Lock);
    return m_StopSignal;
}

bool CAlgorithm::IsSuccess()
{
    CSingleLock lock(m_Lock);
    return m_Success;
}

bool CAlgorithm::RanOutOfMemory()
{
    CSingleLock lock(m_Lock);
    return m_OutOfMemory;
}

int CAlgorithm::GetProgress()
{
    CSingleLock lock(m_Lock);
    return CProgressMonitor::GetProgress();
}

void CAlgorithm::SetProgress(int progress)
{
    CSingleLock lock(m_Lock);
    CProgressMonitor::SetProgress(progress);
}

void CAlgorithm::Init()
{
    InitDefault();
    CSingleLock lock(m_Lock);
    m_Running = false;
    m_StopSignal = false;
    m_Success = false;
    m_GivenUp = false;
}

void CAlgorithm::AddParameter(CParameter* parameter)
{
    m_Params.Add(parameter);
}

void CAlgorithm::SetSuccess(bool success)
{
    CSingleLock lock(m_Lock);
    if (!m_GivenUp)
        m_Success = success;
}

void CAlgorithm::BeginRun()
{
    Reset();
    m_Running = true;
    m_InDoRun = true;
    m_StopSignal = false;
    m_GivenUp = false;
    m_OutOfMemory = false;
}

void CAlgorithm::Work()
{
    struct RunEnd
    {
        CAlgorithm* algorithm;
        ~RunEnd()
        {
            CSingleLock lock(algorithm->m_Lock);
            algorithm->m_Running = false;
            algorithm->m_InDoRun = false;
        }
    } runEnd{this};
    DoRun();
}

void CAlgorithm::WorkerProcedure(CAlgorithm* algorithm, std::shared_ptr<CWorker> worker)
{
    try {
        algorithm->Work();
    } catch (const std::bad_alloc&) {
        // The owner tells the user; the run counts as failed unless the work said otherwise.
        CSingleLock lock(algorithm->m_Lock);
        algorithm->m_OutOfMemory = true;
    } catch (const std::exception& exception) {
        // A thread the work could not start is told as memory too.
        CSingleLock lock(algorithm->m_Lock);
        algorithm->m_OutOfMemory = IsMemoryFailure(exception);
    } catch (...) {
        // Nobody waits for a worker: an exception ends the run, with success as the work left it.
    }
    bool deleteAlgorithm = false;
    {
        std::lock_guard<std::mutex> guard(worker->lock);
        worker->working = false;
        deleteAlgorithm = worker->deleteAlgorithm;
    }
    // From here on the algorithm may be gone unless this worker was asked to delete it.
    if (deleteAlgorithm)
        delete algorithm;
}

} // namespace Ostrel
