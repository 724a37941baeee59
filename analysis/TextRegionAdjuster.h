#pragma once
// CTextRegionAdjuster: fits the outline of each given object to its children (a text region to
// its lines, a line to its words, a word to its glyphs) with the text region merger's outline
// calculation, keeping clear of the overlapping children of neighbouring objects. With all
// levels it first fits every level below the objects, bottom-up. Warnings are collected in a
// message, at most MAX_WARNINGS texts per level.
//
// The objects belong to the layout; the adjuster owns the vector that lists them. It runs on the
// algorithm thread while the GUI thread holds the document lock; an outline whose points it
// replaces is in synchronised mode meanwhile.

#include "foundation/Algorithm.h"

#include <memory>
#include <vector>

namespace Ostrel {

class CDocumentLayout;
class CRegion;

class CTextRegionAdjuster : public CAlgorithm
{
public:
    static constexpr int MAX_WARNINGS = 6;

    using RegionVector = std::vector<CRegion*>;

    CTextRegionAdjuster(std::unique_ptr<RegionVector> objects, CDocumentLayout* layout,
                        bool allLevels);

    bool IsStoppable() override { return true; }
    CUniString GetLogMessage() override;

    CUniString GetMessageW() const { return m_Message; }

protected:
    void DoRun() override;

    // Each fits the objects of one level; progressEnd 0.0 lets the outline calculation report
    // the progress, otherwise it runs from progressStart to progressEnd over the objects.
    void AdjustToLines(const RegionVector& regions, double progressStart, double progressEnd);
    void AdjustToWords(const RegionVector& lines, double progressStart, double progressEnd);
    void AdjustToGlyphs(const RegionVector& words, double progressStart, double progressEnd);

private:
    struct CLevel;

    void AdjustLevel(const CLevel& level, const RegionVector& objects, double progressStart,
                     double progressEnd);

    std::unique_ptr<RegionVector> m_Objects;
    CUniString m_Message;
    bool m_AllLevels;
    CDocumentLayout* m_Layout;
};

} // namespace Ostrel
