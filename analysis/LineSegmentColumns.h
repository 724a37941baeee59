#pragma once
// CLineSegmentColumns: the segments of a flexible text line by sample column, in one sorted flat
// array. The scores walk a line's segments in column order over and over, which an array serves
// from a few cache lines where a tree chases a node per segment; lines only grow by merges, done
// in one pass over both arrays.

#include "analysis/LineSegment.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Ostrel {

class CLineSegmentColumns
{
public:
    using value_type = std::pair<int, CLineSegment>;
    using const_iterator = std::vector<value_type>::const_iterator;
    using const_reverse_iterator = std::vector<value_type>::const_reverse_iterator;

    std::size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    const_iterator begin() const { return m_Entries.begin(); }
    const_iterator end() const { return m_Entries.end(); }
    const_reverse_iterator rbegin() const { return m_Entries.rbegin(); }
    const_reverse_iterator rend() const { return m_Entries.rend(); }

    // The first entry at or after the column.
    const_iterator lower_bound(int column) const
    {
        return std::lower_bound(m_Entries.begin(), m_Entries.end(), column, Before);
    }
    // The first entry after the column.
    const_iterator upper_bound(int column) const
    {
        return std::upper_bound(m_Entries.begin(), m_Entries.end(), column,
                                [](int c, const value_type& e) { return c < e.first; });
    }
    const_iterator find(int column) const
    {
        const auto it = lower_bound(column);
        return it != end() && it->first == column ? it : end();
    }
    const CLineSegment& at(int column) const
    {
        const auto it = find(column);
        if (it == end())
            throw std::out_of_range("no segment at that column");
        return it->second;
    }

    // Every column from first to last (steps of step) gets the rows start ... end, widened by
    // the segment already there.
    void Widen(int first, int last, int step, int start, int endRow)
    {
        auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), first, Before);
        for (int c = first; c <= last; c += step, ++it) {
            if (it != m_Entries.end() && it->first == c) {
                CLineSegment& s = it->second;
                s.Set(std::min(s.GetStart(), start), std::max(s.GetEnd(), endRow), s.GetFlag());
            } else {
                it = m_Entries.insert(it, value_type(c, CLineSegment(start, endRow, true)));
            }
        }
    }

    // Takes in the other's entries in one pass over both: columns only the other has are
    // copied, and combine(mine, theirs) settles the columns both have.
    template <typename Combine>
    void Merge(const CLineSegmentColumns& other, Combine combine)
    {
        std::vector<value_type> merged;
        merged.reserve(m_Entries.size() + other.m_Entries.size());
        auto mine = m_Entries.begin();
        auto theirs = other.m_Entries.begin();
        while (mine != m_Entries.end() || theirs != other.m_Entries.end()) {
            if (theirs == other.m_Entries.end()
                || (mine != m_Entries.end() && mine->first < theirs->first)) {
                merged.push_back(*mine++);
            } else if (mine == m_Entries.end() || theirs->first < mine->first) {
                merged.push_back(*theirs++);
            } else {
                merged.push_back(*mine++);
                combine(merged.back().second, theirs->second);
                ++theirs;
            }
        }
        m_Entries = std::move(merged);
    }

    // Appends the entry; its column must lie past the last one's.
    void Append(int column, const CLineSegment& segment) { m_Entries.emplace_back(column, segment); }

private:
    static bool Before(const value_type& e, int column) { return e.first < column; }

    std::vector<value_type> m_Entries;
};

} // namespace Ostrel
