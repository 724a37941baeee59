#pragma once
// CProgressMonitor: the progress of a long operation as a value between a minimum and a maximum,
// advanced by a step. GUI timers read it from another thread, so every field is atomic; the
// accessors take no lock.

#include <atomic>

namespace Ostrel {

class CProgressMonitor
{
public:
    CProgressMonitor() = default;
    CProgressMonitor(const CProgressMonitor&) = delete;
    CProgressMonitor& operator=(const CProgressMonitor&) = delete;
    virtual ~CProgressMonitor() = default;

    int GetProgress() const { return m_Progress.load(); }
    void SetProgress(int progress) { m_Progress.store(progress); }
    int GetMin() const { return m_Min.load(); }
    int GetMax() const { return m_Max.load(); }
    int GetStep() const { return m_Step.load(); }

    // Adds the step to the progress, capped at the maximum. Called by the one thread doing the
    // work.
    void Step();

protected:
    void SetMin(int min) { m_Min.store(min); }
    void SetMax(int max) { m_Max.store(max); }
    void SetStep(int step) { m_Step.store(step); }
    // Progress back to the minimum.
    void Reset() { m_Progress.store(m_Min.load()); }
    // Progress 0, minimum 0, maximum 100, step 1.
    void InitDefault();

private:
    std::atomic<int> m_Progress{0};
    std::atomic<int> m_Min{0};
    std::atomic<int> m_Max{100};
    std::atomic<int> m_Step{1};
};

} // namespace Ostrel
