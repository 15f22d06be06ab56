/*
 * Supplies the dialog service through which the program shows its messages, questions, file and
 * print dialogs, along with shorthand boxes built on it. dialogs() returns one service for the
 * whole process: ScreenDialogs, unless setdialogs put another in its place. Message boxes come
 * from newmessagebox, which also widens each box to fit its title. Some DialogService methods,
 * such as askyesnocancel and askyesnoordismiss, build their screen boxes directly, while
 * messagewithdetail and the shorthand boxes call the service's own message and confirm.
 */
#include "core/ui/dialogs.h"

#include "core/ui/filedialog.h"
#include "core/ui/screenfit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpacerItem>

namespace keldo {

namespace {
// Because it is a function-local static, the screen service is made on first use, and setdialogs
// changes what every later dialogs() call returns.
std::unique_ptr<DialogService> &current()
{
    static std::unique_ptr<DialogService> service = std::make_unique<ScreenDialogs>();
    return service;
}

// With a print server that can pick pages itself the toolkit's dialog offers page numbers even when
// told not to. As it is shown (after it set up its controls), all but "Print all" and "Selection"
// of its print-range group are hidden.
class NoPageChoice : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The group box and its controls are found by object name. If the dialog has no group of
        // that name, nothing is hidden. Returning false lets the dialog handle every event as
        // usual.
        if (event->type() == QEvent::Show)
            if (auto *range = watched->findChild<QGroupBox *>(QStringLiteral("gbPrintRange")))
                for (QWidget *control : range->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                    if (control->objectName() != QLatin1String("printAll")
                        && control->objectName() != QLatin1String("printSelection"))
                        control->hide();
        return false;
    }
};
} // namespace

DialogService &dialogs()
{
    return *current();
}

void setdialogs(std::unique_ptr<DialogService> service)
{
    // A null argument puts the screen service back, so dialogs() never dereferences null.
    current() = service ? std::move(service) : std::make_unique<ScreenDialogs>();
}

namespace {
// The box sizes itself to its text only; a spacer across its layout holds it to the title's width.
void holdtotitle(QMessageBox &box, const QString &title)
{
    // This applies only when the box lays itself out on a grid. The spacer sits in a new row
    // across every column and has zero height, so it adds width and no height.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titlebarwidth(title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

// A question that only its buttons answer: Escape and the close box leave it unanswered, where a plain
// box would take its No for them.
class OnlyButtonsAnswer : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // QMessageBox would click its escape button (No) here. reject() closes the box with no
        // button clicked, so clickedButton() stays null.
        if (event->matches(QKeySequence::Cancel)) {
            reject();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    // This skips QMessageBox's own close handling, which would also count as a click on the escape
    // button.
    void closeEvent(QCloseEvent *event) override { QDialog::closeEvent(event); }
};
} // namespace

std::unique_ptr<QMessageBox> newmessagebox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                           const QString &text, QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultbutton)
{
    // The caller owns the box. A temporary one, as used below, is deleted once exec() returns and
    // its answer has been read.
    auto box = std::make_unique<QMessageBox>(icon, title, text, buttons, parent);
    box->setDefaultButton(defaultbutton);
    holdtotitle(*box, title);
    return box;
}

void ScreenDialogs::message(QWidget *parent, const QString &title, const QString &text)
{
    // A failed check ("Error" is the fixed title of those) shows the warning sign, a notice the
    // information sign.
    const QMessageBox::Icon icon = title == QLatin1String("Error") ? QMessageBox::Warning : QMessageBox::Information;
    newmessagebox(parent, icon, title, text, QMessageBox::Ok, QMessageBox::Ok)->exec();
}

bool ScreenDialogs::confirm(QWidget *parent, const QString &title, const QString &text)
{
    // Cancel, Escape and the close box all give false.
    return newmessagebox(parent, QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                         QMessageBox::Ok)
               ->exec()
           == QMessageBox::Ok;
}

bool ScreenDialogs::askyesno(QWidget *parent, const QString &title, const QString &text)
{
    // Escape and the close box count as No here, which is the difference from askyesnoordismiss.
    return newmessagebox(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::Yes)
               ->exec()
           == QMessageBox::Yes;
}

DialogService::Answer DialogService::askyesnocancel(QWidget *parent, const QString &title, const QString &text)
{
    switch (newmessagebox(parent, QMessageBox::Question, title, text,
                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)
                ->exec()) {
    case QMessageBox::Yes:
        return Answer::yes;
    case QMessageBox::No:
        return Answer::no;
    // Cancel, and any other ending the box reports, counts as cancel.
    default:
        return Answer::cancel;
    }
}

DialogService::Reply DialogService::askyesnoordismiss(QWidget *parent, const QString &title, const QString &text,
                                                      const QString &detail)
{
    OnlyButtonsAnswer box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    holdtotitle(box, title);
    if (!detail.isEmpty())
        box.setDetailedText(detail);
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    // Both checks need a non-null clickedButton(), so a box closed by Escape or the close box
    // falls through to dismissed.
    if (clicked && clicked == box.button(QMessageBox::Yes))
        return Reply::yes;
    if (clicked && clicked == box.button(QMessageBox::No))
        return Reply::no;
    return Reply::dismissed;
}

void DialogService::messagewithdetail(QWidget *parent, const QString &title, const QString &text, const QString &detail)
{
    // Without detail, the service's plain message is used, so a replaced service sees the call.
    if (detail.isEmpty()) {
        message(parent, title, text);
        return;
    }
    const QMessageBox::Icon icon = title == QLatin1String("Error") ? QMessageBox::Warning : QMessageBox::Information;
    const std::unique_ptr<QMessageBox> box = newmessagebox(parent, icon, title, text, QMessageBox::Ok, QMessageBox::Ok);
    box->setDetailedText(detail);
    box->exec();
}

ShortList shortlist(const QStringList &lines, int few)
{
    // With few 3: four lines come back whole with no detail. Five lines give three lines plus "and
    // 2 more", and the detail holds all five, joined by newlines.
    if (lines.size() <= few + 1) // "and 1 more" would take the line it spares
        return {lines, QString()};
    QStringList shown = lines.first(few);
    shown << QStringLiteral("and %1 more (Show Details... lists them all)").arg(lines.size() - few);
    return {shown, lines.join(u'\n')};
}

bool DialogService::printersetup(QWidget *parent, QPrinter *printer)
{
    // The base version always builds a ScreenDialogs and uses its printersetup.
    return ScreenDialogs().printersetup(parent, printer);
}

QString ScreenDialogs::openfile(QWidget *parent, const QString &title, const QString &folder, const QString &filter)
{
    return chosenfile(*newfiledialog(parent, title, folder, filter, false));
}

QString ScreenDialogs::savefile(QWidget *parent, const QString &title, const QString &folder, const QString &filter)
{
    return chosenfile(*newfiledialog(parent, title, folder, filter, true));
}

bool ScreenDialogs::printdialog(QWidget *parent, QPrinter *printer, bool offerselection, bool *selectiononly)
{
    QPrintDialog dialog(printer, parent);
    // The callers print the selection or everything: pages chosen here would be ignored.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // When the selection is offered, it is also preselected below.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, offerselection);
    NoPageChoice nopages;
    dialog.installEventFilter(&nopages);
    if (offerselection)
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // selectiononly may be null. When the dialog is cancelled, it is set to false.
    if (selectiononly)
        *selectiononly = accepted && dialog.printRange() == QAbstractPrintDialog::Selection;
    return accepted;
}

QString allfilesfilter()
{
    // "*.*" would hide names without a dot.
    return QStringLiteral("All Files (*)");
}

void messagebox(const QString &text, QWidget *parent)
{
    // The title "Message" gets the information sign from message(), and "Error" below gets the
    // warning sign.
    dialogs().message(parent, QStringLiteral("Message"), text);
}

void errorbox(const QString &text, QWidget *parent)
{
    dialogs().message(parent, QStringLiteral("Error"), text);
}

bool confirmbox(const QString &text, QWidget *parent)
{
    return dialogs().confirm(parent, QStringLiteral("Are You Sure?"), text);
}

} // namespace keldo
