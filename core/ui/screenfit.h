#pragma once

// Where windows open and how they are kept on the screen: placed near their opener, cascaded, fitted
// to the screen's available area when shown and while the desktop settles, and wide enough for their
// title.

#include <QList>

class QRect;
class QSize;
class QString;
class QWidget;

namespace keldo {

// Moves a small window (not yet shown) near the window that opened it: centred over it, or centred
// on the screen when there is none; either way wholly inside the screen's available area, so its
// buttons are never cut off by an edge. With no opener given, the active window is the opener.
void placenear(QWidget *window, const QWidget *opener = nullptr);
// Where placenear puts a window frame of this size: over opener (an invalid rectangle: none), on
// the available area.
QRect placement(const QSize &frame, const QRect &opener, const QRect &available);
// Where a window frame goes while windows of its kind are open (their frames, oldest first): a step
// down and right of the newest, so that none hides another exactly; at the area's top-left corner
// when the step would leave the area, and a step further while that spot is taken.
QRect cascaded(const QRect &frame, const QList<QRect> &open, const QRect &available, int step);
// A window frame moved up and left as far as needed to lie wholly inside the available area; one
// larger than the area has its top-left corner at the area's.
QRect keptinside(const QRect &frame, const QRect &available);
// Moves a window (being shown) wholly inside its screen's available area.
void keeponscreen(QWidget *window);
// The size a window of this size may have so that, with its frame (decoration: the frame's size
// less the window's), it fits the available area; never below its minimum size.
QSize fittedsize(const QSize &size, const QSize &decoration, const QSize &minimum, const QRect &available);
// Shrinks a window (being shown) to fit its screen's available area, then keeps it on the screen.
void fitonscreen(QWidget *window);
// fitonscreen(window) each time the program shows it (not when the window system restores it), and
// again, from the size it was shown at, when after the show its frame becomes known, the screen's
// available area changes or the program resizes it, until the first move or resize that the program
// did not make itself (the user's or the window manager's, whichever window has the focus).
void fitonscreenwhenshown(QWidget *window);

// The width a window needs for its title to show whole in a title bar.
int titlebarwidth(const QString &title);

} // namespace keldo
