#pragma once
// CRun: a horizontal stretch of pixels of one connected component, row y from column x1 to
// column x2 (both inclusive). A run only points to its component; the set whose row holds the
// run owns it.

namespace Ostrel {

class CConnectedComponent;

class CRun
{
public:
    CRun() = default;

    CConnectedComponent* GetCC() const { return m_CC; }
    void SetCC(CConnectedComponent* component) { m_CC = component; }
    int GetY() const { return m_Y; }
    int GetX1() const { return m_X1; }
    int GetX2() const { return m_X2; }
    // Sets the coordinates; the component stays.
    void Create(int y, int x1, int x2)
    {
        m_Y = y;
        m_X1 = x1;
        m_X2 = x2;
    }

private:
    CConnectedComponent* m_CC = nullptr;
    int m_Y = -1;
    int m_X1 = -1;
    int m_X2 = -1;
};

} // namespace Ostrel
