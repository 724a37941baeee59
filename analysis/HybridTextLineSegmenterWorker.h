#pragma once
// CHybridTextLineSegmenterWorker: finds the text lines of one text region for the hybrid
// text-line segmenter. It labels the black pixels inside the region, drops isolated specks,
// components that cannot be text and components far taller than the text but for large letters,
// which become lines of their own, clusters the other components into flexible text lines, splits
// lines that hold several text lines, attaches noise lines, dots and commas to their lines, joins
// lines lying within far wider ones, drops lines that are no text (neither a component of text
// height nor small text, only blobs, or strokes far thinner than the text's), and creates one text
// line in the region for each line left, outlined around its components. The new lines get an
// outline only. It works on a copy of the region's box of the page image.
//
// It runs on the segmenter's thread or on a thread of its own, next to the workers of other
// regions, and changes only its own region's text lines; it creates and deletes them under the
// segmenter's document lock, because all regions share the layout's identifier register. The
// segmenter and the region are borrowed.

#include "foundation/Algorithm.h"
#include "foundation/SmartPtr.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Ostrel {

class CConnectedComponent;
class CConnectedComponents;
class CFlexTextLine;
class CFlexTextLineMap;
class CHybridTextLineSegmenter;
class CLayoutRegion;
class COpenCvBiLevelImage;
class CRegionPointList;
class CRun;
class CTextRegionInfo;

class CHybridTextLineSegmenterWorker : public CAlgorithm
{
public:
    // share: the region's part of the segmenter's progress.
    CHybridTextLineSegmenterWorker(CHybridTextLineSegmenter* segmenter, CLayoutRegion* region,
                                   double share);
    ~CHybridTextLineSegmenterWorker() override;

    // True once a run has begun its work (a thread that could not be created never does).
    bool HasStarted() const { return m_Started.load(); }
    // Runs on a thread of its own (RunAsync) that reports the end of the work to the segmenter.
    void RunAsyncReportingEnd();

protected:
    void DoRun() override;

private:
    struct CRunData;

    // The work of DoRun, which then reports the end when asked to.
    void Work();

    // True when the segmenter's stop signal is set.
    bool Stopped() const;
    void Progress(double fraction);
    // Deletes the isolated specks from the region components; the number deleted.
    int FilterNoise(CConnectedComponents* components);
    // Deletes the components far taller than the region's text (rules, scanner edges, parts of
    // pictures), which belong to no text line, and sets aside those that may be large letters,
    // which are lines of their own; the number deleted.
    int RemoveTallComponents(CRunData& data);
    // One line for each large letter set aside.
    void AddLargeLetters(CRunData& data);
    void Cluster(CRunData& data);
    void Split(CRunData& data);
    // The lines the line falls apart into, or none.
    std::vector<SmartPtr<CFlexTextLine>> SplitLine(CRunData& data, CFlexTextLine& line);
    // The rows, in increasing order, at which a tall component of the line is to be cut.
    std::vector<int> FindSplitPoints(const CConnectedComponent& component, CFlexTextLine& line,
                                     const COpenCvBiLevelImage& image,
                                     const CRegionPointList& outline) const;
    void AttachNoiseLines(CRunData& data);
    void AttachDotsAndCommas(CRunData& data);
    // The index of the line nearest to line i among the lines within the rows lower ... upper,
    // nearer than limit; -1 when none.
    int FindNearestLine(CFlexTextLineMap& map, int i, int lower, int upper, double limit) const;
    // Joins each line lying mostly within the box of a far wider line to that line; the number
    // joined.
    int JoinContainedLines(CRunData& data);
    // Drops the lines without a component of text height, small text or more than a few
    // components that are not blobs, and the lines with strokes far thinner than the text's; the
    // number dropped.
    int RemoveLinesWithoutText(CRunData& data);
    void CreateTextLines(CRunData& data, CTextRegionInfo* info);
    // Deletes the region's text lines lying wholly inside another of its lines.
    void RemoveNestedTextLines(CTextRegionInfo* info);

    CHybridTextLineSegmenter* m_Segmenter;
    CLayoutRegion* m_Region;
    double m_WhitespaceCoeff;
    double m_TextCoeff;
    double m_MinWhitespaceHeightCoeff;
    double m_Share;
    std::atomic<bool> m_Started{false};
    bool m_ReportEnd = false;
};

} // namespace Ostrel
