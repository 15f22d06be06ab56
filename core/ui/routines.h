#pragma once

// Small routines every window shares. The confirmation box is confirmbox() in core/ui/dialogs.h; where
// windows open and how they fit the screen is in core/ui/screenfit.h; the millimetre printer routines
// are in core/printing/printer.h.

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
class QWidget;

namespace keldo {

// A month calendar as every calendar of the program shows it: weeks start on Sunday, whatever the
// machine's locale says, and no week numbers.
QCalendarWidget *newcalendar(QWidget *parent, const QString &name);

// A password box: each typed character shows as "*", not as the style's own mask character.
void maskpassword(QLineEdit *box);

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
