#pragma once
// CObjectsFromComponents: the four commands that turn the connected components picked with the
// component selection tool into one new layout region, text line, word or glyph whose outline
// encloses them, placed into its parent by position and made the only selected object. The
// outline comes from the component outline generator, run at once on the GUI thread.

#include <vector>

namespace Ostrel {

class CConnectedComponent;
class CRegion;
class CQuilloraDoc;
class CQuilloraView;
class CRegionPointList;

class CObjectsFromComponents
{
public:
    static constexpr int CREATE_WORD = 32848;
    static constexpr int CREATE_TEXT_LINE = 32849;
    static constexpr int CREATE_GLYPH = 33004;
    static constexpr int CREATE_REGION = 33150;

    // view and document: borrowed, outlive the commands.
    CObjectsFromComponents(CQuilloraView& view, CQuilloraDoc& document);

    static bool Handles(int id);
    // Each needs a picked component and the document's components, and no running algorithm.
    bool IsEnabled(int id) const;
    // Nothing unless the layout exists, the display level is the command's and a component is
    // picked; nothing either while an algorithm runs.
    void OnCommand(int id);

    // The parent word of a glyph by the vote of its pixels: the index of the word with the most
    // pixels (the first on a tie), or -1 (the temporary word) when that count is below the
    // count of pixels in no word.
    static int VoteForWord(const std::vector<int>& pixelsPerWord, int pixelsInNoWord);

private:
    // The outline around the picked components; null when the generator failed. allConnected
    // tells whether every component was joined, whether or not an outline came of it.
    CRegionPointList* MakeOutline(bool& allConnected) const;
    void CreateRegion();
    void CreateTextObject(int id);
    // The common end after a text line, word or glyph was made.
    void Finish(CRegion* created);

    CQuilloraView& m_View;
    CQuilloraDoc& m_Document;
};

} // namespace Ostrel
