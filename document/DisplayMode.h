#pragma once
// CDisplayMode: the eight display levels of the document view. The records are made once at
// start and compared by identity (their addresses); a view's level is a pointer to one of them.
// The object type is the layout level the view selects and edits at (0 for the image and
// default levels).

namespace Ostrel {

class CDisplayMode
{
public:
    static const CDisplayMode IMAGE;
    static const CDisplayMode BORDER;
    static const CDisplayMode PRINTSPACE;
    static const CDisplayMode REGIONS;
    static const CDisplayMode TEXTLINES;
    static const CDisplayMode WORDS;
    static const CDisplayMode GLYPHS;
    static const CDisplayMode DEFAULT;

    CDisplayMode(const CDisplayMode&) = delete;
    CDisplayMode& operator=(const CDisplayMode&) = delete;

    int GetModeId() const { return m_ModeId; }
    int GetObjectType() const { return m_ObjectType; }

private:
    constexpr CDisplayMode(int modeId, int objectType) : m_ModeId(modeId), m_ObjectType(objectType)
    {
    }

    int m_ModeId;
    int m_ObjectType;
};

} // namespace Ostrel
