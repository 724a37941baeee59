#pragma once
// CViewCursors: the view's cursors by cursor kind (0 the system arrow, 1 to 22 the editor's own
// images, drawn at run time). Each is made on first use and kept for the life of the view.
// GUI thread only.

#include <QCursor>

#include <array>
#include <optional>

namespace Ostrel {

class CViewCursors
{
public:
    static constexpr int KIND_COUNT = 23;

    // The cursor of a kind; the arrow for a kind outside 0 to 22.
    const QCursor& Get(int kind) const;

private:
    static QCursor Make(int kind);

    mutable std::array<std::optional<QCursor>, KIND_COUNT> m_Cursors;
};

} // namespace Ostrel
