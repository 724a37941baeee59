#pragma once
// CLineSegment: the vertical extent (start to end row, inclusive) of a flexible text line's ink
// in one sample column.

namespace Ostrel {

class CLineSegment
{
public:
    CLineSegment(int start, int end, bool flag)
        : m_Start(start), m_End(end), m_Flag(flag), m_Length(end - start + 1)
    {
    }

    int GetStart() const { return m_Start; }
    int GetEnd() const { return m_End; }
    int GetLength() const { return m_Length; }
    bool GetFlag() const { return m_Flag; }
    // The rows become start ... end; the length follows.
    void Set(int start, int end, bool flag)
    {
        m_Start = start;
        m_End = end;
        m_Flag = flag;
        m_Length = end - start + 1;
    }

private:
    int m_Start;
    int m_End;
    // Set on every segment made; a merge keeps it only when both had it. Nothing reads it.
    bool m_Flag;
    int m_Length;
};

} // namespace Ostrel
