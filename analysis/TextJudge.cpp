#include "analysis/TextJudge.h"

#include "imaging/ConnectedComponent.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/Run.h"

#include <algorithm>
#include <climits>

namespace Ostrel {

namespace {

// Small text is at least this many strokes tall: lower marks are dots, specks and fragments.
constexpr double SMALL_TEXT_STROKES = 2.0;
// A pair of small text has no blob within this many of its heights around one of its pieces,
constexpr int CLEAR_HEIGHTS = 3;
// ... and none within this many around either.
constexpr int NEAR_HEIGHTS = 2;
// A piece of writing is at most this many times as tall as wide; a sliver of an edge is taller.
constexpr int SLIVER_ASPECT = 3;
// A piece of writing is lower than this many text heights: the text height is that of the ink's
// median, and the capitals and digits of bold print, entry numbers among them, stand taller.
constexpr double WRITING_HEIGHTS = 2.0;
// A large letter spans at most about eight lines of text.
constexpr double LARGE_LETTER_HEIGHTS = 20.0;
// ... and between these shares of its box are black: handwriting's strokes crossing lines hold
// less than a sixth, a letter of print a quarter and more; a blot or a picture's dark patch with a
// hole in it, most of it.
constexpr double LEAST_LETTER_INK = 0.2;
constexpr double MOST_LETTER_INK = 0.6;
// ... and its box holds at most one other component in each square of a text height: a
// photograph's patch holds its grain, six and more.
constexpr double LETTER_PIECES_PER_SQUARE = 1.0;

} // namespace

bool IsBlob(const CConnectedComponent& component, double strokeWidth)
{
    std::vector<int> runs;
    runs.reserve(std::size_t(component.GetRunCount()));
    for (int k = 0; k < component.GetRunCount(); ++k)
        runs.push_back(component.GetRun(k)->GetX2() - component.GetRun(k)->GetX1() + 1);
    if (runs.empty())
        return false;
    const auto middle = runs.begin() + std::ptrdiff_t(runs.size() / 2);
    std::nth_element(runs.begin(), middle, runs.end());
    return *middle >= BLOB_STROKES * strokeWidth;
}

bool HasWhiteInside(const CConnectedComponent& component)
{
    std::vector<int> rows;
    rows.reserve(std::size_t(component.GetRunCount()));
    for (int k = 0; k < component.GetRunCount(); ++k)
        rows.push_back(component.GetRun(k)->GetY());
    std::sort(rows.begin(), rows.end());
    int split = 0;
    int distinct = 0;
    for (std::size_t k = 0; k < rows.size();) {
        std::size_t end = k;
        while (end < rows.size() && rows[end] == rows[k])
            ++end;
        ++distinct;
        split += end - k > 1 ? 1 : 0;
        k = end;
    }
    return distinct > 0 && 4 * split >= distinct;
}

bool IsLargeLetter(const CConnectedComponent& component, const CConnectedComponents& components,
                   const CTextMeasures& measures)
{
    const int width = component.GetWidth();
    const int height = component.GetHeight();
    if (height > LARGE_LETTER_HEIGHTS * measures.textHeight || 2 * width < height
        || 2 * height < width || !HasWhiteInside(component))
        return false;
    long long ink = 0;
    for (int k = 0; k < component.GetRunCount(); ++k)
        ink += component.GetRun(k)->GetX2() - component.GetRun(k)->GetX1() + 1;
    const double box = double(width) * double(height);
    if (double(ink) < LEAST_LETTER_INK * box || double(ink) > MOST_LETTER_INK * box)
        return false;
    const double most =
        LETTER_PIECES_PER_SQUARE * box / (measures.textHeight * measures.textHeight);
    int within = 0;
    for (int i = 0; i < components.GetCcCount() && within <= most; ++i) {
        const CConnectedComponent* c = components.GetCC(i);
        within += c != &component && c->GetX1() >= component.GetX1()
                          && c->GetX2() <= component.GetX2() && c->GetY1() >= component.GetY1()
                          && c->GetY2() <= component.GetY2()
                      ? 1
                      : 0;
    }
    return within <= most;
}

bool IsOpenStroke(const CConnectedComponent& component)
{
    long long black = 0;
    for (int k = 0; k < component.GetRunCount(); ++k)
        black += component.GetRun(k)->GetX2() - component.GetRun(k)->GetX1() + 1;
    return 2 * black < component.GetArea();
}

bool OfASizeInARow(const CConnectedComponent& a, const CConnectedComponent& b)
{
    const int lower = std::min(a.GetHeight(), b.GetHeight());
    const int higher = std::max(a.GetHeight(), b.GetHeight());
    const int shared = std::min(a.GetY2(), b.GetY2()) - std::max(a.GetY1(), b.GetY1()) + 1;
    const int gap = std::max({a.GetX1() - b.GetX2(), b.GetX1() - a.GetX2(), 0}) - 1;
    return 2 * lower >= higher && 2 * shared >= lower && gap <= higher;
}

CTextJudge::CTextJudge(const std::vector<const CConnectedComponent*>& components,
                       const CTextMeasures& measures)
    : m_Measures(measures),
      m_Small(std::max(int(measures.textHeight / 2), 1)),
      m_Blobs(std::max(int(measures.textHeight / 2), 1)),
      m_Writing(std::max(int(measures.textHeight / 2), 1))
{
    for (const CConnectedComponent* c : components)
        Index(c);
}

CTextJudge::CTextJudge(const CConnectedComponents& components, const CTextMeasures& measures)
    : m_Measures(measures),
      m_Small(std::max(int(measures.textHeight / 2), 1)),
      m_Blobs(std::max(int(measures.textHeight / 2), 1)),
      m_Writing(std::max(int(measures.textHeight / 2), 1))
{
    for (int i = 0; i < components.GetCcCount(); ++i)
        Index(components.GetCC(i));
}

void CTextJudge::Index(const CConnectedComponent* component)
{
    if (MayBeWriting(*component))
        m_Writing.Add(component);
    if (component->GetHeight() >= m_Measures.textHeight)
        return;
    if (IsStroked(*component))
        m_Small.Add(component);
    else if (std::max(component->GetWidth(), component->GetHeight())
                 >= SMALL_TEXT_STROKES * m_Measures.strokeWidth
             && IsBlob(*component, m_Measures.strokeWidth))
        m_Blobs.Add(component);
}

bool CTextJudge::IsStroked(const CConnectedComponent& component) const
{
    return component.GetHeight() >= SMALL_TEXT_STROKES * m_Measures.strokeWidth
           && (!IsBlob(component, m_Measures.strokeWidth) || HasWhiteInside(component));
}

int CTextJudge::ClearHeights(const CConnectedComponent& component) const
{
    // The nearest blob within reach, found in one search of the cells around.
    const int height = component.GetHeight();
    int nearest = INT_MAX;
    m_Blobs.AnyWithin(component, CLEAR_HEIGHTS * height, [&](const CConnectedComponent& blob) {
        nearest = std::min(nearest, BoxGap(component, blob));
        return false;
    });
    int heights = 0;
    while (heights < CLEAR_HEIGHTS && nearest > (heights + 1) * height)
        ++heights;
    return heights;
}

bool CTextJudge::IsSmallText(const CConnectedComponent& component) const
{
    if (component.GetHeight() >= m_Measures.textHeight || !IsStroked(component))
        return false;
    // Text has white around it: within a texture of blobs, a border broken up by a binariser,
    // and along its fringe, pieces of a size side by side are two more of its pieces. Beside a
    // border, the piece of a pair nearer to it may stand closer than the other.
    const int clear = ClearHeights(component);
    if (clear < NEAR_HEIGHTS)
        return false;
    // A neighbour in the row lies at most the taller one's height away, and is at most twice as
    // tall as this one.
    return m_Small.AnyWithin(
        component, 2 * component.GetHeight(), [&](const CConnectedComponent& other) {
            if (&other == &component || !OfASizeInARow(component, other))
                return false;
            const int otherClear = ClearHeights(other);
            return otherClear >= NEAR_HEIGHTS && std::max(clear, otherClear) >= CLEAR_HEIGHTS;
        });
}

bool CTextJudge::MayBeWriting(const CConnectedComponent& component) const
{
    return component.GetHeight() < WRITING_HEIGHTS * m_Measures.textHeight
           && component.GetHeight() >= SMALL_TEXT_STROKES * m_Measures.strokeWidth
           && component.GetHeight() <= SLIVER_ASPECT * component.GetWidth()
           && (!IsBlob(component, m_Measures.strokeWidth) || HasWhiteInside(component)
               || IsOpenStroke(component));
}

bool CTextJudge::IsPairedStroke(const CConnectedComponent& component) const
{
    if (!MayBeWriting(component))
        return false;
    const auto partner = [&](const CConnectedComponent& other) {
        return &other != &component && OfASizeInARow(component, other)
               && other.GetHeight() <= SLIVER_ASPECT * other.GetWidth();
    };
    // The partner may be solid: a digit written with a broad pen beside it.
    return m_Writing.AnyWithin(component, 2 * component.GetHeight(), partner)
           || m_Blobs.AnyWithin(component, 2 * component.GetHeight(), partner);
}

} // namespace Ostrel
