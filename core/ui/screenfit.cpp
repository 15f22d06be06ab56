#include "core/ui/screenfit.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace keldo {

QRect placement(const QSize &frame, const QRect &opener, const QRect &available)
{
    QRect placed(QPoint(), frame);
    placed.moveCenter(opener.isValid() ? opener.center() : available.center());
    return keptinside(placed, available);
}

QRect cascaded(const QRect &frame, const QList<QRect> &open, const QRect &available, int step)
{
    if (open.isEmpty())
        return frame;
    QRect placed = frame;
    placed.moveTopLeft(open.last().topLeft() + QPoint(step, step));
    if (!available.contains(placed))
        placed.moveTopLeft(available.topLeft());
    const auto taken = [&open](const QPoint &corner) {
        return std::any_of(open.begin(), open.end(), [&corner](const QRect &r) { return r.topLeft() == corner; });
    };
    for (qsizetype tries = 0; tries < open.size() && taken(placed.topLeft()); ++tries)
        placed.translate(step, step);
    return keptinside(placed, available);
}

QRect keptinside(const QRect &frame, const QRect &available)
{
    // A window larger than the area keeps its top-left corner there, so its title bar stays reachable.
    QRect placed = frame;
    placed.moveLeft(std::max(available.left(), std::min(placed.left(), available.right() - frame.width() + 1)));
    placed.moveTop(std::max(available.top(), std::min(placed.top(), available.bottom() - frame.height() + 1)));
    return placed;
}

namespace {

QMargins framemargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

// The window manager's frame around this window, once it has one.
std::optional<QMargins> ownframe(const QWidget *window)
{
    if (window->frameGeometry() != window->geometry())
        return framemargins(window);
    return std::nullopt;
}

// A window not mapped yet has no frame; one already on the screen shows the window manager's.
std::optional<QMargins> knownframe(const QWidget *window)
{
    if (const std::optional<QMargins> own = ownframe(window))
        return own;
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible())
            if (const std::optional<QMargins> frame = ownframe(other))
                return frame;
    }
    return std::nullopt;
}

// Where nothing shows the frame yet (a window manager that started after the program never tells it
// the frames of the windows it already showed), a usual title bar and border, so the bottom does not
// end up below the screen's edge once the frame is added.
QMargins expectedframe(const QWidget *window)
{
    return knownframe(window).value_or(QMargins(4, 30, 4, 4));
}

QSize decorationof(const QWidget *window)
{
    const QMargins frame = expectedframe(window);
    return QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

void keepinside(QWidget *window, const QRect &available)
{
    const QRect frame = window->geometry().marginsAdded(expectedframe(window));
    const QRect placed = keptinside(frame, available);
    if (placed == frame)
        return;
    window->move(window->pos() + (placed.topLeft() - frame.topLeft()));
    // Some window systems put the inner area, not the frame, where it was asked for: correct once.
    const QRect moved = window->geometry().marginsAdded(expectedframe(window));
    if (moved.topLeft() != placed.topLeft())
        window->move(window->pos() + (placed.topLeft() - moved.topLeft()));
}

void fitinside(QWidget *window, const QSize &wanted, const QRect &available)
{
    const QSize fitted = fittedsize(wanted, decorationof(window), window->minimumSizeHint(), available);
    if (fitted != window->size())
        window->resize(fitted);
    keepinside(window, available);
}

// Fits a window each time the program shows it, and again while the desktop settles after the show:
// a window manager started just before the program adds its frame, and publishes its work area,
// only once the window is on the screen, and a font that arrives late changes the minimum size.
// Each refit starts from the size the window was shown at; none comes after a move or resize that the
// program did not make, by the user or the window manager, with or without the focus.
class OnScreenFitter : public QObject {
public:
    explicit OnScreenFitter(QWidget *window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            if (!event->spontaneous())
                shown();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (!event->spontaneous())
                left_ = window_->geometry();
            if (!fitting_ && window_->isVisible())
                changed(event->spontaneous());
            break;
        case QEvent::Paint:
        case QEvent::WindowActivate:
            // A window manager may frame the window where the program asked for it, which moves
            // nothing; the frame shows by the time the window is painted.
            if (!fitting_ && !userplaced_ && !framecheckqueued_ && window_->isVisible()
                && ownframe(window_) != frame_) {
                framecheckqueued_ = true;
                QMetaObject::invokeMethod(
                    this, [this] { framed(); }, Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // A window manager that keeps moving a window back off the screen is let be after a few tries.
    static constexpr int mostrefits = 8;

    void shown()
    {
        wanted_ = window_->size();
        userplaced_ = false;
        refits_ = 0;
        followscreen();
        if (QScreen *screen = window_->screen())
            fit(screen->availableGeometry());
    }

    void followscreen()
    {
        QScreen *screen = window_->screen();
        if (screen == screen_)
            return;
        disconnect(screenlink_);
        screen_ = screen;
        if (screen)
            screenlink_ = connect(screen, &QScreen::availableGeometryChanged, this, [this](const QRect &available) {
                if (window_->isVisible() && !userplaced_)
                    fit(available);
            });
    }

    void changed(bool spontaneous)
    {
        QScreen *screen = window_->screen();
        if (userplaced_ || !screen)
            return;
        followscreen();
        const std::optional<QMargins> frame = ownframe(window_);
        if (!spontaneous) {
            // The program itself resized it, or its layout grew to a new minimum.
            wanted_ = window_->size();
        } else if (frame == frame_ && window_->geometry() != left_) {
            // The frame is settled and the window is where the program never put it: the user dragged
            // or resized it, or the window manager placed it, whether or not it has the focus.
            userplaced_ = true;
            return;
        }
        const bool framechanged = frame != frame_;
        if (!framechanged && fits(screen->availableGeometry()))
            return;
        if (++refits_ <= mostrefits)
            fit(screen->availableGeometry());
    }

    void framed()
    {
        framecheckqueued_ = false;
        QScreen *screen = window_->screen();
        if (screen && window_->isVisible() && !userplaced_ && ownframe(window_) != frame_ && ++refits_ <= mostrefits)
            fit(screen->availableGeometry());
    }

    bool fits(const QRect &available) const
    {
        return available.contains(window_->geometry().marginsAdded(expectedframe(window_)));
    }

    void fit(const QRect &available)
    {
        fitting_ = true;
        fitinside(window_, wanted_, available);
        fitting_ = false;
        frame_ = ownframe(window_);
        left_ = window_->geometry();
    }

    QWidget *window_;
    QSize wanted_;                  // the size the window was shown at, or the program gave it since
    std::optional<QMargins> frame_; // the window's own frame when it was last fitted
    QRect left_;                    // where the program last put it: the last fit or its own move
    bool fitting_ = false;
    bool userplaced_ = false;
    bool framecheckqueued_ = false;
    int refits_ = 0;
    QPointer<QScreen> screen_;
    QMetaObject::Connection screenlink_;
};

} // namespace

void keeponscreen(QWidget *window)
{
    if (QScreen *screen = window->screen())
        keepinside(window, screen->availableGeometry());
}

QSize fittedsize(const QSize &size, const QSize &decoration, const QSize &minimum, const QRect &available)
{
    return size.boundedTo(available.size() - decoration).expandedTo(minimum);
}

void fitonscreen(QWidget *window)
{
    if (QScreen *screen = window->screen())
        fitinside(window, window->size(), screen->availableGeometry());
}

void fitonscreenwhenshown(QWidget *window)
{
    window->installEventFilter(new OnScreenFitter(window));
}

void placenear(QWidget *window, const QWidget *opener)
{
    if (!opener)
        opener = QApplication::activeWindow();
    if (opener == window || (opener && !opener->isVisible()))
        opener = nullptr;
    if (opener)
        opener = opener->window();
    QScreen *screen = opener ? opener->screen() : window->screen();
    if (!screen)
        return;
    window->ensurePolished();
    // The size it will have when shown: its layout does not let it be smaller than its minimum.
    QSize size = window->size().expandedTo(window->minimumSizeHint());
    if (!window->testAttribute(Qt::WA_Resized))
        size = size.expandedTo(window->sizeHint());
    // The window manager's frame around it, taken as the opener's when the window has none yet.
    const QRect openerframe = opener ? opener->frameGeometry() : QRect();
    const QSize decoration = opener ? openerframe.size() - opener->size() : QSize();
    const QRect placed = placement(size + decoration, openerframe, screen->availableGeometry());
    window->move(placed.topLeft());
}

int titlebarwidth(const QString &title)
{
    // Window managers draw titles in a bold font, often larger than the application's, beside an
    // icon and up to four buttons.
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    const int buttonsandicon = 5 * 32 + 2 * 12;
    return QFontMetrics(font).horizontalAdvance(title) + buttonsandicon;
}

} // namespace keldo
