/*
 * Cuts a segment against the four sides of the client bound in turn, narrowing the range of t that
 * lies inside; both ends stay unchanged when it returns false.
 */
#include "view/ClientCoordinates.h"

namespace Ostrel {

bool ClipToClientBound(QPointF& from, QPointF& to)
{
    // Liang-Barsky: the segment is from + t * (to - from), t in [0, 1], narrowed by each side.
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    double enter = 0.0;
    double leave = 1.0;
    const auto narrow = [&](double direction, double room) {
        // Parallel to this side, the segment lies wholly inside or outside it.
        if (direction == 0.0)
            return room >= 0.0;
        const double t = room / direction;
        if (direction < 0.0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        return enter <= leave;
    };
    const double bound = CLIENT_COORDINATE_BOUND;
    if (!narrow(-dx, from.x() + bound) || !narrow(dx, bound - from.x())
        || !narrow(-dy, from.y() + bound) || !narrow(dy, bound - from.y()))
        return false;
    // Both new ends are measured from the old start, which the next line overwrites.
    const QPointF start = from;
    from = start + enter * QPointF(dx, dy);
    to = start + leave * QPointF(dx, dy);
    return true;
}

} // namespace Ostrel
