#pragma once
// CTextRegionSplitter: splits the text line, word or glyph that a drawn polyline crosses most.
// The object's outline is rasterised, the line is drawn across it in the background colour, and
// every piece left becomes a new sibling whose outline is generated from the ink of the page
// that falls into the piece; each new object stands where the object stood among its siblings
// and gets a copy of its text and attributes. A split needs at least two pieces with an outline.
//
// The run only adds objects. ReassignChildRegionsAfterSplit, called on the GUI thread after the
// run whatever its outcome, removes what has to go: after a split the object itself (its
// children then move to the new objects under their centres, its links and joins go to every
// new object) and the pieces without outline;
// after a failure or a stop exactly the objects the run created, so that the object stays as
// it was, children included.
//
// The run works under the document lock on the algorithm thread; the new siblings belong to the
// layout. The component set is the document's and is not owned.

#include "foundation/Algorithm.h"
#include "geometry/RegionPoint.h"

#include <functional>
#include <memory>
#include <vector>

namespace Ostrel {

class CConnectedComponents;
class CDocumentLayout;
class CLayoutRegion;
class COpenCvBiLevelImage;
class CRegion;
class CRegionPointList;
class CTextLine;
class CTextRegionInfo;
class CWord;

class CTextRegionSplitter : public CAlgorithm
{
public:
    // level: CRegion::TYPE_TEXT_LINE, TYPE_WORD or TYPE_GLYPH. useComponents: a piece takes the
    // document's components that overlap it most (whole components); otherwise the black pixels
    // of the page inside the piece. The splitter owns the line (page coordinates).
    CTextRegionSplitter(int level, bool useComponents,
                        std::unique_ptr<std::vector<CRegionPoint>> splitLine,
                        CDocumentLayout* layout, CConnectedComponents* components);
    ~CTextRegionSplitter() override;

    bool IsStoppable() override { return true; }
    CUniString GetLogMessage() override;

    // Why the split failed; empty after success and after a run that ended early.
    CUniString GetMessage() const { return m_Message; }
    // The split object had text, which every new object now carries.
    bool IsTextCopied() const { return m_TextCopied; }
    // Set by ReassignChildRegionsAfterSplit when a child found no new parent.
    bool IsNotAllChildrenReassigned() const { return m_NotAllChildrenReassigned; }

protected:
    void DoRun() override;

private:
    friend void ReassignChildRegionsAfterSplit(CTextRegionSplitter* splitter);

    // What the shared split steps need of one level.
    struct CSplitTarget
    {
        CRegion* object = nullptr;
        // Puts a new child with the object's attributes and text at that index of the container
        // and returns it: a piece stays where the object was in the reading of its container.
        std::function<CRegion*(int)> addSibling;
        // The outline a new object starts from without components; null: its own empty one.
        CRegionPointList* area = nullptr;
        const char16_t* failureText = nullptr;
    };

    // Each true when the object was split.
    bool SplitTextLine();
    bool SplitWord();
    bool SplitGlyph();
    // The text region the line crosses most, else the temporary text region; null when that is
    // not a text region.
    CLayoutRegion* FindTextRegion();
    // The line of region the split line crosses most, else the temporary text line.
    CTextLine* FindContainerLine(CLayoutRegion* region);
    bool SplitObject(const CSplitTarget& target);
    // After a split, before the object goes: its links and joins go over to the pieces.
    void PassRelationsToPieces();
    // The document's components drawn into a page-sized image; null without components.
    std::unique_ptr<COpenCvBiLevelImage> CreateInkImage() const;

    bool m_UseComponents;
    int m_Level;
    std::unique_ptr<std::vector<CRegionPoint>> m_SplitLine;
    CDocumentLayout* m_Layout;
    CConnectedComponents* m_Components;
    CUniString m_Message;
    CTextRegionInfo* m_ParentRegion = nullptr;
    CTextLine* m_ParentLine = nullptr;
    CWord* m_ParentWord = nullptr;
    // Indices within the container, increasing, of the children the follow-up step deletes.
    std::vector<int> m_DeletionList;
    bool m_TextCopied = false;
    bool m_NotAllChildrenReassigned = false;
    // Bookkeeping of one run, turned into the deletion list at its end.
    int m_ObjectIndex = -1;
    std::vector<int> m_Created;
    std::vector<int> m_WithoutOutline;
};

// The follow-up of a run (see above), on the thread that holds the document lock. Words or
// glyphs that the reassigner cannot place stay in the layout's temporary line or word.
void ReassignChildRegionsAfterSplit(CTextRegionSplitter* splitter);

} // namespace Ostrel
