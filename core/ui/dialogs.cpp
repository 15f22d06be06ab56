#include "core/ui/dialogs.h"

#include "core/ui/printsetup.h"
#include "core/ui/routines.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLocale>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace keldo {

namespace {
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
    current() = service ? std::move(service) : std::make_unique<ScreenDialogs>();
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

std::unique_ptr<QMessageBox> newmessagebox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                           const QString &text, QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultbutton)
{
    auto box = std::make_unique<QMessageBox>(icon, title, text, buttons, parent);
    box->setDefaultButton(defaultbutton);
    // The box sizes itself to its text only; a spacer across its layout holds it to the title's width.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(titlebarwidth(title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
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
    return newmessagebox(parent, QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                         QMessageBox::Ok)
               ->exec()
           == QMessageBox::Ok;
}

bool ScreenDialogs::askyesno(QWidget *parent, const QString &title, const QString &text)
{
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
    default:
        return Answer::cancel;
    }
}

bool ScreenDialogs::printersetup(QWidget *parent, QPrinter *printer)
{
    printsetup dialog(printer, parent);
    placenear(&dialog, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool DialogService::printersetup(QWidget *parent, QPrinter *printer)
{
    return ScreenDialogs().printersetup(parent, printer);
}

namespace {

QString chosenfile(QFileDialog &dialog)
{
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// The widest text a column of the file list shows for the files of these filters: a size, the type
// of each extension named (and of a folder), a date and time in the machine's short form.
QStringList widestcells(int column, const QString &filter)
{
    const QLocale locale;
    switch (column) {
    case 1:
        return {locale.formattedDataSize(1023), locale.formattedDataSize(1023LL * 1024 * 1024 * 1024 - 1)};
    case 2: {
        QStringList types{QStringLiteral("Folder")};
        const QMimeDatabase mimes;
        static const QRegularExpression extension(QStringLiteral(R"(\*\.(\w+))"));
        for (auto it = extension.globalMatch(filter); it.hasNext();) {
            const QString suffix = it.next().captured(1);
            types << mimes.mimeTypeForFile(QStringLiteral("file.") + suffix, QMimeDatabase::MatchExtension).comment();
        }
        return types;
    }
    case 3:
        return {locale.toString(QDateTime(QDate(2000, 12, 28), QTime(22, 58)), QLocale::ShortFormat)};
    default:
        return {};
    }
}

// Widens the dialog by what its list misses to show its columns, within the screen.
void widenforcolumns(QFileDialog &dialog, QTreeView &list)
{
    int columns = 0;
    for (int column = 0; column < list.header()->count(); ++column)
        columns += list.header()->sectionSize(column);
    const int scrollbar = list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
    const int missing = columns + 2 * list.frameWidth() + scrollbar - list.width();
    if (missing <= 0)
        return;
    QSize wanted(dialog.width() + missing, dialog.height());
    const QWidget *onscreen = dialog.parentWidget() ? dialog.parentWidget() : &dialog;
    if (const QScreen *screen = onscreen->screen()) // a usual title bar and border around it
        wanted = wanted.boundedTo(screen->availableGeometry().size() - QSize(8, 34));
    dialog.resize(wanted.expandedTo(dialog.minimumSizeHint()));
    if (dialog.isVisible())
        keeponscreen(&dialog);
}

// The toolkit's own file dialog sizes its Size, Type and Date Modified columns for shorter texts than
// it shows and opens too narrow for them: they are widened to the widest texts they may show, and to
// what they show once the folder is read; a desktop's dialog (no list of ours) sizes itself.
void showfilecolumns(QFileDialog &dialog, const QString &filter)
{
    auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!list)
        return;
    QHeaderView *header = list->header();
    const QFontMetrics metrics(list->font());
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 4;
    for (int column = 1; column < header->count(); ++column) {
        int width = std::max(header->sectionSize(column), header->sectionSizeHint(column));
        for (const QString &text : widestcells(column, filter))
            width = std::max(width, metrics.horizontalAdvance(text) + margins);
        header->resizeSection(column, width);
    }
    // The list's share of the dialog as its layout gives it at the dialog's present size.
    dialog.ensurePolished();
    dialog.layout()->activate();
    widenforcolumns(dialog, *list);
    if (auto *files = dialog.findChild<QFileSystemModel *>()) {
        QObject::connect(files, &QFileSystemModel::directoryLoaded, &dialog, [&dialog, list] {
            // Rows come in after the signal; measure them once they are laid out.
            QTimer::singleShot(0, &dialog, [&dialog, list] {
                QHeaderView *header = list->header();
                for (int column = 1; column < header->count(); ++column)
                    header->resizeSection(column,
                                          std::max(header->sectionSize(column),
                                                   static_cast<QAbstractItemView *>(list)->sizeHintForColumn(column)));
                widenforcolumns(dialog, *list);
            });
        });
    }
}

} // namespace

std::unique_ptr<QFileDialog> newfiledialog(QWidget *parent, const QString &title, const QString &folder,
                                           const QString &filter, bool save)
{
    auto dialog = std::make_unique<QFileDialog>(parent, title, folder, filter);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    showfilecolumns(*dialog, filter);
    placenear(dialog.get(), parent);
    return dialog;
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
    dialog.setOption(QAbstractPrintDialog::PrintSelection, offerselection);
    NoPageChoice nopages;
    dialog.installEventFilter(&nopages);
    if (offerselection)
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
    const bool accepted = dialog.exec() == QDialog::Accepted;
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
