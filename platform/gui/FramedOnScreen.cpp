#include "platform/gui/FramedOnScreen.h"

#include <QEvent>
#include <QObject>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace Ostrel {

namespace {

class CFramedOnScreen : public QObject
{
public:
    explicit CFramedOnScreen(QWidget* window) : QObject(window), m_Window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_Window
            || (event->type() != QEvent::Move && event->type() != QEvent::Resize))
            return false;
        // Not framed yet: the window system reports the frame with a later move.
        const QRect frame = m_Window->frameGeometry();
        if (frame == m_Window->geometry())
            return false;
        m_Window->removeEventFilter(this);
        deleteLater();
        if (const QScreen* screen = m_Window->screen())
            BringInside(frame, screen->availableGeometry());
        return false;
    }

private:
    void BringInside(const QRect& frame, const QRect& available) const
    {
        if (available.contains(frame))
            return;
        const QSize fits = frame.size().boundedTo(available.size());
        if (fits != frame.size()) {
            const QSize inside = m_Window->size() - (frame.size() - fits);
            if (m_Window->minimumSize() == m_Window->maximumSize())
                m_Window->setMaximumSize(inside);
            m_Window->setMinimumSize(m_Window->minimumSize().boundedTo(inside));
            m_Window->resize(inside);
        }
        // A top-level window moves by its frame.
        m_Window->move(
            std::clamp(frame.left(), available.left(), available.right() + 1 - fits.width()),
            std::clamp(frame.top(), available.top(), available.bottom() + 1 - fits.height()));
    }

    QWidget* m_Window;
};

} // namespace

void KeepFramedOnScreen(QWidget* window)
{
    // Only before its first showing: a window shown again keeps its old frame until the window
    // system frames it anew, and would be moved by that. One watch at a time.
    if (window->windowHandle())
        return;
    for (const QObject* child : window->children())
        if (dynamic_cast<const CFramedOnScreen*>(child))
            return;
    new CFramedOnScreen(window);
}

} // namespace Ostrel
