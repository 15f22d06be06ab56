/*
 * Shared helpers for windows: two application-wide event filters plus sizing, tab-order, date and
 * path routines. One filter selects a box's text after it gains the focus, and the other swallows
 * Alt+letter key presses that would reach boxes and lists. The focus filter reads a dynamic
 * property that selecttextonfocus sets on a box or window, searching from the focused widget up
 * through its parents to its window. textholder decides which widget holds the text, for both
 * filters and for selecttext. Each filter is created at most once, parented to the application.
 */
#include "core/ui/routines.h"

#include "core/storage/textrules.h"
#include "core/ui/screenfit.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace keldo {

namespace {

// An unset property reads as an invalid QVariant, which means no setting at all.
const char *const selectproperty = "keldo_selecttext";

// The nearest setting from the box up through its parents; none when nothing asked either way.
std::optional<bool> selectionsetting(QWidget *widget)
{
    // The walk stops at the first window, so a setting on an opener does not reach into a dialog
    // parented to it.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant setting = w->property(selectproperty);
        if (setting.isValid())
            return setting.toBool();
        if (w->isWindow())
            break;
    }
    return std::nullopt;
}

// The widget that holds the text: a combo's editor, or the box itself.
QWidget *textholder(QWidget *widget)
{
    // A non-editable combo holds no text, so it gets no selection, though takesletters still
    // counts it through its own combo check.
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QAbstractSpinBox *>(widget)
        || qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QTextEdit *>(widget))
        return widget;
    // A multi-line box's viewport gets no focus of its own; spin boxes and combos own their editors.
    if (auto *parent = widget->parentWidget()) {
        // Any other child of a combo or spin box answers as its owner does.
        if (qobject_cast<QComboBox *>(parent) || qobject_cast<QAbstractSpinBox *>(parent))
            return textholder(parent);
    }
    return nullptr;
}

class SelectTextFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            // Widgets that hold no text are never looked up, so their parents' settings do not
            // touch them.
            const std::optional<bool> setting = textholder(widget) ? selectionsetting(widget) : std::nullopt;
            if (setting) {
                // Queued like the keystrokes it stands for: after the focus change and the click.
                // A box that keeps its caret undoes the selection Tab would otherwise leave.
                const bool select = *setting;
                // The QPointer turns null if the box is destroyed before the queued call runs.
                QPointer<QWidget> box(widget);
                QTimer::singleShot(0, this, [box, select] {
                    // The call is skipped when the focus has already moved on by the time it runs.
                    if (!box || !box->hasFocus())
                        return;
                    if (select)
                        selecttext(box);
                    else if (auto *line = qobject_cast<QLineEdit *>(textholder(box)))
                        line->deselect();
                });
            }
        }
        // The filter only watches: returning false lets every event go on to its widget.
        return false;
    }
};

void installfilter()
{
    // The static pointer keeps one filter alive; it turns null if the application and its children
    // are destroyed, so a later application gets a new filter.
    static QPointer<SelectTextFilter> filter;
    if (!filter && qApp) {
        filter = new SelectTextFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

// Boxes and lists, where a key press with a letter changes text or the chosen item.
bool takesletters(QWidget *widget)
{
    return textholder(widget) || qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractItemView *>(widget);
}

class AltLetterGuard : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shift and keypad are ignored, so Alt+Shift+A is dropped too, while Ctrl+Alt+A differs
        // from Alt alone and passes.
        const Qt::KeyboardModifiers held = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        // Returning true swallows the key press before the watched widget sees it.
        return held == Qt::AltModifier && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z
               && takesletters(static_cast<QWidget *>(watched));
    }
};

} // namespace

void guardaltletters()
{
    static QPointer<AltLetterGuard> guard;
    if (!guard && qApp) {
        guard = new AltLetterGuard(qApp);
        qApp->installEventFilter(guard);
    }
}

void selecttextonfocus(QWidget *widget, bool on)
{
    installfilter();
    // False is a valid setting, found before a window's true because the lookup takes the nearest
    // widget first.
    widget->setProperty(selectproperty, on);
}

void selecttext(QWidget *box)
{
    QWidget *holder = textholder(box);
    if (auto *line = qobject_cast<QLineEdit *>(holder)) {
        // End, then Shift+Home: all selected, the caret at the start.
        line->setSelection(int(line->text().size()), -int(line->text().size()));
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(holder)) {
        // A spin box's own selectAll covers its whole editor text.
        spin->selectAll();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(holder)) {
        QTextCursor cursor = plain->textCursor();
        // The anchor goes to the end of the caret's line as laid out, and the caret returns to its
        // start, so only that line is selected.
        cursor.movePosition(QTextCursor::EndOfLine);
        cursor.movePosition(QTextCursor::StartOfLine, QTextCursor::KeepAnchor);
        plain->setTextCursor(cursor);
    } else if (auto *rich = qobject_cast<QTextEdit *>(holder)) {
        QTextCursor cursor = rich->textCursor();
        cursor.movePosition(QTextCursor::EndOfLine);
        cursor.movePosition(QTextCursor::StartOfLine, QTextCursor::KeepAnchor);
        rich->setTextCursor(cursor);
    }
}

int pixelsfromtwips(int twips)
{
    // At 15 twips to a pixel, 1440 twips gives 96 pixels and 1125 gives 75; qRound rounds the
    // fractions in between.
    return qRound(twips / 15.0);
}

QPushButton *namedbutton(QWidget *parent, const QString &name, const QString &caption, bool bold)
{
    // The parent takes ownership of the button; its object name lets settaborder(window, names)
    // find it.
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    if (bold) {
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
    }
    return button;
}

QHBoxLayout *buttonrow(std::initializer_list<QPushButton *> buttons, int widthtwips, int heighttwips)
{
    auto *row = new QHBoxLayout;
    for (QPushButton *button : buttons) {
        // The height is exactly the twips minimum, but the width grows with the caption; 1200
        // twips gives 80 pixels unless the size hint is wider.
        button->setMinimumSize(std::max(pixelsfromtwips(widthtwips), button->sizeHint().width()),
                               pixelsfromtwips(heighttwips));
        row->addWidget(button);
    }
    return row;
}

void settaborder(const QList<QWidget *> &widgets)
{
    // previous holds the last non-null widget, so {a, null, b} links a straight to b.
    QWidget *previous = nullptr;
    for (QWidget *widget : widgets) {
        if (!widget)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void settaborder(QWidget *window, const QStringList &names)
{
    QList<QWidget *> widgets;
    for (const QString &name : names)
        widgets.append(window->findChild<QWidget *>(name));
    settaborder(widgets);
}

int daysinmonth(const QDate &date)
{
    switch (date.month()) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2: {
        const int y = date.year();
        // The Gregorian leap rule gives 29 for 2024 and 2000 but 28 for 1900.
        return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0 ? 29 : 28;
    }
    default:
        return 31;
    }
}

QString lastdayofmonth(const QDate &date)
{
    // For any date in February 2024 this gives "2/29/2024"; the year is padded to four digits, so
    // 987 shows as "0987".
    return QStringLiteral("%1/%2/%3")
        .arg(date.month())
        .arg(daysinmonth(date))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString filenameofpath(const QString &path)
{
    const QString trimmed = trimblanks(path);
    // lastIndexOf gives -1 for a separator that is absent; for "C:\docs/a.txt" the cut is 7 and
    // the result "a.txt", and with no separator at all mid(0) returns the whole trimmed text.
    const qsizetype cut = std::max(trimmed.lastIndexOf(QLatin1Char('\\')), trimmed.lastIndexOf(QLatin1Char('/')));
    return trimmed.mid(cut + 1);
}

QCalendarWidget *newcalendar(QWidget *parent, const QString &name)
{
    auto *calendar = new QCalendarWidget(parent);
    calendar->setObjectName(name);
    calendar->setFirstDayOfWeek(Qt::Sunday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    return calendar;
}

void maskpassword(QLineEdit *box)
{
    box->setEchoMode(QLineEdit::Password);
    // Character code 42 is "*", which replaces the style's own mask character.
    box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

void makeprogressbox(QProgressDialog &box, const QString &title, bool cancellable)
{
    box.setWindowTitle(title);
    // titlebarwidth allows for the window manager's bold title and its buttons, so the title is
    // not cut short.
    box.setMinimumWidth(titlebarwidth(title));
    box.setWindowModality(Qt::ApplicationModal);
    // The box stays hidden unless the pass runs longer than 1000 ms.
    box.setMinimumDuration(1000);
    if (!cancellable)
        box.setCancelButton(nullptr);
}

} // namespace keldo
