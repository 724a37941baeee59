#pragma once
// CSegmenter: the base of the algorithms that divide text regions into text lines and text
// lines into words. It holds the layout to write the results into, the black-and-white image to
// analyse and, optionally, the one layout region to process (null: every layout region). The
// layout and the image are shared with the document; the region is borrowed.

#include "foundation/Algorithm.h"
#include "foundation/Diagnostics.h"
#include "foundation/SmartPtr.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Ostrel {

class CParameterMap;
class CRegion;
class CTextRegionInfo;

class CSegmenter : public CAlgorithm
{
public:
    // While set, the segmenters and the classes they run print progress lines to standard output.
    static bool IS_DEBUG;

    CSegmenter() = default;
    ~CSegmenter() override;

    // printf-style text to standard output (through CDiagnostics) while IS_DEBUG is set.
    template <class... Args>
    static void Debug(const char* format, Args... args)
    {
        if (!IS_DEBUG)
            return;
        if constexpr (sizeof...(Args) == 0) {
            CDiagnostics::Print(CDiagnostics::Stream::Output, format);
        } else {
            const int length = std::snprintf(nullptr, 0, format, args...);
            if (length < 0)
                return;
            std::string text(static_cast<std::size_t>(length), '\0');
            std::snprintf(text.data(), text.size() + 1, format, args...);
            CDiagnostics::Print(CDiagnostics::Stream::Output, text);
        }
    }

    void SetDocumentLayout(SmartPtr<CDocumentLayout> layout) { m_Layout = layout; }
    SmartPtr<CDocumentLayout> GetDocumentLayout() const { return m_Layout; }
    void SetImage(SmartPtr<COpenCvBiLevelImage> image) { m_Image = image; }
    SmartPtr<COpenCvBiLevelImage> GetImage() const { return m_Image; }
    // Restricts the run to this layout region; null for all of them.
    void SetRegionToProcess(CRegion* region) { m_RegionToProcess = region; }
    CRegion* GetRegionToProcess() const { return m_RegionToProcess; }

    // The segmenter's map (owned here), made on the first call with the built-in defaults.
    CParameterMap* GetParameterMap();
    // Deletes the present map with its parameters, takes ownership of the given one and applies
    // it.
    void SetParameterMap(CParameterMap* map);
    // Each parameter of the map whose name is exactly one of the segmenter's parameter names
    // sets that field; nothing without a map.
    virtual void ApplyParametersFromMap() {}

    // Whole-layout removals, without lock and whatever the region to process; nothing without a
    // layout. Text lines go with their words, words with their glyphs.
    void RemoveAllTextLines();
    void RemoveAllWords();
    void RemoveAllRegions();

protected:
    // Segment, then success (also when Segment ended early on the stop signal).
    void DoRun() override;
    virtual void Segment() {}

    // Stores a parameter's value in the field, read as the field's type whatever the
    // parameter's type (a bool is 0 or 1, a text is read as a number).
    static void ReadValue(const CParameter* parameter, double& field);
    static void ReadValue(const CParameter* parameter, int& field);
    // Fills a new map with the built-in parameters and their defaults.
    virtual void AddDefaultParameters(CParameterMap& /*map*/) {}
    // The map as it is: null until made or given.
    CParameterMap* GetParameterMapIfMade() const { return m_ParameterMap; }

private:
    // The text attributes of the layout's text regions; none without a layout.
    std::vector<CTextRegionInfo*> GetTextRegionInfos() const;

    CParameterMap* m_ParameterMap = nullptr;
    SmartPtr<CDocumentLayout> m_Layout;
    SmartPtr<COpenCvBiLevelImage> m_Image;
    CRegion* m_RegionToProcess = nullptr;
};

} // namespace Ostrel
