#pragma once
// CHybridTextLineSegmenter: divides text regions into text lines. For each text region to
// process it runs one CHybridTextLineSegmenterWorker, on its own thread or on the segmenter's
// thread, within one thread allowance shared by the workers, each of which signals its end. The
// workers write their text lines straight into the layout.
//
// The method's 18 parameters have getters GetParam<Name> and setters SetParam<Name>; the
// parameter map lists them by name with their built-in defaults, and the file
// "data/parameters/linesegmenter/parameters.ini" below the program folder (section "main")
// configures them by name.

#include "analysis/Segmenter.h"
#include "platform/CriticalSection.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace Ostrel {

class CHybridTextLineSegmenterWorker;
class CLayoutRegion;
class CParameterMap;

// Name, field type, parameter class, default, in map order.
#define OSTREL_LINE_SEGMENTER_PARAMETERS(ROW)                                                      \
    ROW(ImmediateMergeThreshold, double, CDoubleParameter, 0.4)                                    \
    ROW(MinMergeThreshold, double, CDoubleParameter, 0.35)                                         \
    ROW(XDistanceScoreCoeff, double, CDoubleParameter, 2.5)                                        \
    ROW(UndersegmentationCoeff, double, CDoubleParameter, 0.5)                                     \
    ROW(SplitComponentCoeff, double, CDoubleParameter, 1.7)                                        \
    ROW(ProjectionWidthCoeff, double, CDoubleParameter, 9.0)                                       \
    ROW(ProjectionWhitespaceCoeff, double, CDoubleParameter, 0.4)                                  \
    ROW(ProjectionTextCoeff, double, CDoubleParameter, 0.7)                                        \
    ROW(ProjectionMinWhitespaceHeightCoeff, double, CDoubleParameter, 0.2)                         \
    ROW(SplitIterations, int, CIntParameter, 2)                                                    \
    ROW(MinComponentCountForSplit, int, CIntParameter, 5)                                          \
    ROW(SmallComponentAreaThreshold, double, CDoubleParameter, 7.0)                                \
    ROW(DotHeightCoeff, double, CDoubleParameter, 0.6)                                             \
    ROW(MaxDotDistCoeff, double, CDoubleParameter, 0.9)                                            \
    ROW(DotLineHeightDiffCoeff, double, CDoubleParameter, 0.7)                                     \
    ROW(CommaMinMergeThresholdFact, double, CDoubleParameter, 0.75)                                \
    ROW(LineSegmentXDistInfluence, double, CDoubleParameter, 0.75)                                 \
    ROW(MaxThreads, int, CIntParameter, 3)

class CHybridTextLineSegmenter : public CSegmenter
{
public:
    CHybridTextLineSegmenter();

#define OSTREL_PARAMETER_ACCESSORS(name, type, parameterClass, value)                              \
    type GetParam##name() const                                                                    \
    {                                                                                              \
        return m_##name;                                                                           \
    }                                                                                              \
    void SetParam##name(type v);
    OSTREL_LINE_SEGMENTER_PARAMETERS(OSTREL_PARAMETER_ACCESSORS)
#undef OSTREL_PARAMETER_ACCESSORS

    // MaxThreads when it is above 0, else the number of processors.
    int GetMaxThreads() const
    {
        return m_MaxThreadsInEffect;
    }

    // Each parameter of the map whose name is exactly one of the 18 names sets that field.
    void ApplyParametersFromMap() override;

    // Under the thread lock: one more unit of the allowance when one is free.
    bool GetThreadAllowance();
    void ReportThreadFinished();
    // Called by a worker on a thread of its own as the last thing it does with the segmenter.
    void ReportWorkerEnded(CHybridTextLineSegmenterWorker* worker);
    // The document lock, held: text lines of all regions draw ids from one register.
    SmartPtr<CSingleLock> LockDocument();
    void ReleaseDocument(SmartPtr<CSingleLock> lock);
    // Adds to the progress accumulator; the progress becomes its integer part.
    void IncProgress(double value);

    // With noiseFilterOnly, the workers drop isolated specks only and keep every other component
    // and line that the filters of no text would take (scan edges, dark borders, components too
    // tall, lines without text): what those filters cost in text is measured against it. Off by
    // default; no setting reaches it.
    void SetNoiseFilterOnly(bool noiseFilterOnly)
    {
        m_NoiseFilterOnly = noiseFilterOnly;
    }
    bool IsNoiseFilterOnly() const
    {
        return m_NoiseFilterOnly;
    }

    // What went wrong during the run, one text a line, each naming the region; empty when all
    // went well.
    CUniString GetWarning() const
    {
        return m_Warning;
    }

protected:
    void AddDefaultParameters(CParameterMap& map) override;
    void Segment() override;
    // Starts the worker on a thread of its own; false when no thread could be created.
    virtual bool StartWorker(CHybridTextLineSegmenterWorker* worker);

private:
    void ComputeMaxThreads();
    // Removes and deletes the workers that have reported their end, each giving its allowance
    // back; with wait, first waits until one has (a worker must be running).
    void RemoveEndedWorkers(bool wait);
    void RunWorker(CLayoutRegion* region, double share);
    // Segments the region on this thread and warns that it got no thread of its own.
    void RunWithoutThread(CLayoutRegion* region, double share);

#define OSTREL_PARAMETER_FIELD(name, type, parameterClass, value) type m_##name = value;
    OSTREL_LINE_SEGMENTER_PARAMETERS(OSTREL_PARAMETER_FIELD)
#undef OSTREL_PARAMETER_FIELD

    int m_MaxThreadsInEffect = 1;
    bool m_NoiseFilterOnly = false;
    int m_ThreadCounter = 0;
    CCriticalSection m_ThreadLock;
    CCriticalSection m_DocumentLock;
    CCriticalSection m_ProgressLock;
    // Guards the workers that have ended and not yet been removed.
    std::mutex m_EndLock;
    std::condition_variable m_EndCondition;
    std::vector<CHybridTextLineSegmenterWorker*> m_EndedWorkers;
    double m_ProgressAccumulator = 0.0;
    std::vector<CHybridTextLineSegmenterWorker*> m_Workers;
    CUniString m_Warning;
};

} // namespace Ostrel
