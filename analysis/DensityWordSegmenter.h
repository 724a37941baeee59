#pragma once
// CDensityWordSegmenter: divides the text lines of text regions into words. For each text line
// it cuts the line's image out of the page, finds the columns where the ink is thin compared
// with the line's own ink density, measures the gaps between them, takes the most frequent gap
// width as the letter gap and starts a new word wherever a gap is clearly wider. Each word is
// outlined around its components. It runs on one thread and writes into the layout without a
// lock.
//
// Parameters (getters and setters by name; the parameter map lists them by name with their
// built-in defaults; "data/parameters/wordsegmenter/parameters.ini" below the program folder,
// section "main", configures them):
// - WhiteSpaceCoeff: a column is whitespace when its smoothed black count is below the line's
//   ink density x line height x this;
// - GapWidthCoeff, MinGapWidthCoeff: a gap separates words when it is wider than
//   max(most frequent gap width x GapWidthCoeff rounded, mean segment height x MinGapWidthCoeff
//   truncated).

#include "analysis/WordSegmenter.h"

#include <vector>

namespace Ostrel {

class CParameterMap;
class CTextLine;

class CDensityWordSegmenter : public CWordSegmenter
{
public:
    CDensityWordSegmenter() = default;

    double GetWhiteSpaceCoeff() const { return m_WhiteSpaceCoeff; }
    void SetWhiteSpaceCoeff(double value) { m_WhiteSpaceCoeff = value; }
    double GetGapWidthCoeff() const { return m_GapWidthCoeff; }
    void SetGapWidthCoeff(double value) { m_GapWidthCoeff = value; }
    double GetMinGapWidthCoeff() const { return m_MinGapWidthCoeff; }
    void SetMinGapWidthCoeff(double value) { m_MinGapWidthCoeff = value; }

    // Each parameter of the map whose name is exactly one of the three names sets that field.
    void ApplyParametersFromMap() override;

    // One gap of the column scan: the column to cut at and the gap's width (0 for a gap at
    // either end of the line).
    struct CGap
    {
        int cut;
        int width;
    };
    // The gaps of a smoothed column profile: maximal runs of columns below the threshold, each
    // cut at its lowest column (at the third of them when more than six share the minimum).
    static std::vector<CGap> FindGaps(const std::vector<int>& profile, int threshold);

protected:
    void AddDefaultParameters(CParameterMap& map) override;
    void Segment() override;

private:
    void AddProgress(double value);
    void SegmentLine(CTextLine* line);

    double m_WhiteSpaceCoeff = 0.2;
    double m_GapWidthCoeff = 2.0;
    double m_MinGapWidthCoeff = 0.2;
    double m_ProgressAccumulator = 0.0;
};

} // namespace Ostrel
