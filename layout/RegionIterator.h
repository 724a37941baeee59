#pragma once
// Iterators over all objects of one level of a document layout: layout regions, text lines,
// words or glyphs, in the stored order of their containers (not reading order, not position).
// A layer limits the walk to the layout regions it references; the lower levels follow from
// those regions, and only text regions are entered for lines, words and glyphs.
//
// With nested regions, the regions nested in a layout region (a table's cells) follow it, each
// before those nested in it, and count as the layout's own: the lower levels follow from them
// too, and a layer limits them by their own ids.
//
// Positions are indexes into the layout's lists: the layout must not change while an iterator
// is in use. The layout and the layer are not owned. Iterators are not copied; an outer
// iterator owns its inner one. GetParent names the container of the object that Next last
// returned until a later HasNext or Next moves on to another container.

#include <vector>

namespace Ostrel {

class CDocumentLayout;
class CLayer;
class CLayoutRegion;
class CRegion;
class CTextRegionInfo;

class CRegionIterator
{
public:
    // A new iterator for level 1 (layout regions, with typeFilter), 2 (text lines), 3 (words) or
    // 4 (glyphs), limited to layer when it is not null; null for a null layout or another
    // level. The caller owns it and deletes it through this base.
    static CRegionIterator* GetRegionIterator(CDocumentLayout* layout, int level, int typeFilter,
                                              CLayer* layer);
    // The same, walking the nested regions too when nested is true.
    static CRegionIterator* GetRegionIterator(CDocumentLayout* layout, int level, int typeFilter,
                                              CLayer* layer, bool nested);
    // The same with no type filter.
    static CRegionIterator* GetRegionIterator(CDocumentLayout* layout, int level, CLayer* layer);

    CRegionIterator(CDocumentLayout* layout, CLayer* layer);
    virtual ~CRegionIterator();

    CRegionIterator(const CRegionIterator&) = delete;
    CRegionIterator& operator=(const CRegionIterator&) = delete;

    // True while a further object exists; does not advance.
    virtual bool HasNext() = 0;
    // The next object, advancing past it; null when there is none.
    virtual CRegion* Next() = 0;
    // The container being walked: null for layout regions, the layout region for text lines,
    // the line for words, the word for glyphs; null when exhausted.
    virtual CRegion* GetParent() = 0;
    // Back to the first object.
    virtual void Reset() = 0;

protected:
    int m_Position = 0;
    CDocumentLayout* m_DocumentLayout;
    CLayer* m_Layer;
};

class CLayoutRegionIterator : public CRegionIterator
{
public:
    // typeFilter: a region type of CLayoutRegion, compared for equality (not as a bit mask), or
    // negative for all types.
    CLayoutRegionIterator(CDocumentLayout* layout, int typeFilter);
    CLayoutRegionIterator(CDocumentLayout* layout, int typeFilter, CLayer* layer,
                          bool nested = false);

    bool HasNext() override;
    CRegion* Next() override;
    CRegion* GetParent() override;
    void Reset() override;

private:
    // The index of the first matching region from the position onwards, or -1.
    int FindMatch() const;
    bool Matches(const CLayoutRegion* region) const;
    int GetWalkCount() const;
    CLayoutRegion* GetWalkRegion(int index) const;
    static void AppendTree(CLayoutRegion* region, std::vector<CLayoutRegion*>& walk);

    int m_TypeFilter;
    bool m_Nested;
    // With nested regions: every region of the layout in walking order, taken at construction.
    std::vector<CLayoutRegion*> m_Walk;
};

class CTextLineIterator : public CRegionIterator
{
public:
    CTextLineIterator(CDocumentLayout* layout, CLayer* layer, bool nested = false);
    ~CTextLineIterator() override;

    bool HasNext() override;
    CRegion* Next() override;
    CRegion* GetParent() override;
    void Reset() override;

private:
    // Moves to the next text region; false when there is none.
    bool FindNextTextRegionInfo();

    CLayoutRegionIterator* m_RegionIterator;
    CTextRegionInfo* m_CurrentRegionInfo = nullptr;
};

// The children of each container that an inner iterator returns, in turn: the words of each
// line, the glyphs of each word.
class CChildRegionIterator : public CRegionIterator
{
public:
    ~CChildRegionIterator() override;

    bool HasNext() override;
    CRegion* Next() override;
    CRegion* GetParent() override;
    void Reset() override;

protected:
    // Takes ownership of containers.
    CChildRegionIterator(CDocumentLayout* layout, CLayer* layer, CRegionIterator* containers);

    virtual int GetChildCount(CRegion* container) const = 0;
    virtual CRegion* GetChild(CRegion* container, int index) const = 0;

private:
    CRegionIterator* m_Containers;
    CRegion* m_CurrentContainer = nullptr;
};

class CWordIterator : public CChildRegionIterator
{
public:
    CWordIterator(CDocumentLayout* layout, CLayer* layer, bool nested = false);

private:
    int GetChildCount(CRegion* line) const override;
    CRegion* GetChild(CRegion* line, int index) const override;
};

class CGlyphIterator : public CChildRegionIterator
{
public:
    CGlyphIterator(CDocumentLayout* layout, CLayer* layer, bool nested = false);

private:
    int GetChildCount(CRegion* word) const override;
    CRegion* GetChild(CRegion* word, int index) const override;
};

} // namespace Ostrel
