#pragma once

// Small routines every window shares. The confirmation box is confirmbox() in core/dialogs.h; the
// millimetre printer routines are in core/printer.h.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

class QCalendarWidget;
class QHBoxLayout;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QRect;
class QSize;
class QWidget;

namespace keldo {

// A month calendar as every calendar of the program shows it: weeks start on Sunday, whatever the
// machine's locale says, and no week numbers.
QCalendarWidget *newcalendar(QWidget *parent, const QString &name);

// A password box: each typed character shows as "*", not as the style's own mask character.
void maskpassword(QLineEdit *box);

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
// available area changes or the program resizes it, until the user moves or resizes it.
void fitonscreenwhenshown(QWidget *window);
// A long pass's progress box: modal, wide enough for its title, shown only when the pass lasts over a
// second; without a Cancel button when the pass cannot stop halfway.
void makeprogressbox(QProgressDialog &box, const QString &title, bool cancellable);

// Selecting a box's text when it gets the focus, so that typing replaces it: the whole text of a
// one-line box (caret at its start), the caret's line of a multi-line box. One filter on the
// application does it for every box that asks, after the focus change (and the click that caused
// it) has been handled.
//
// selecttextonfocus(box): this box (a line edit, editable combo, spin box or multi-line box).
// selecttextonfocus(window): every box inside it, also boxes added later; a box inside can opt
// out with selecttextonfocus(box, false).
// A box set to false keeps its caret also when reached by Tab, where a one-line box would
// otherwise select its text; a box never set either way behaves as the toolkit does.
void selecttextonfocus(QWidget *widget, bool on = true);
// Selects now, as the focus filter does.
void selecttext(QWidget *box);

// Alt with a letter is a reflex for menus and buttons. One that opens no menu and presses no button
// (those run as shortcuts, before any key press is delivered) would be typed into the box with the
// focus, or pick an item of a list by its letter. Once installed, one filter on the application drops
// such key presses for every box of every window; mnemonics and menus work as before.
void guardaltletters();

// Window sizes are given in twips; the screen shows 15 twips to a pixel.
int pixelsfromtwips(int twips);

// A push button with its name and caption, bold when asked.
QPushButton *namedbutton(QWidget *parent, const QString &name, const QString &caption, bool bold = false);
// The buttons side by side, each at least width by height twips and wider when its caption needs it.
QHBoxLayout *buttonrow(std::initializer_list<QPushButton *> buttons, int widthtwips, int heighttwips);

// Tab goes from each widget to the next in this order; missing (null) widgets are passed over.
void settaborder(const QList<QWidget *> &widgets);
// The same for the window's children of these names.
void settaborder(QWidget *window, const QStringList &names);

// Number of days of the date's month, 28 to 31.
int daysinmonth(const QDate &date);
// The last day of the date's month as month-first text without leading zeros ("2/29/2024").
QString lastdayofmonth(const QDate &date);

// The part of a path after its last "\" or "/", blanks around the path ignored; a path ending in a
// separator gives empty text, a path without any gives the trimmed path.
QString filenameofpath(const QString &path);

} // namespace keldo
