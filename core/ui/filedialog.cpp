#include "core/ui/filedialog.h"

#include "core/ui/screenfit.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace keldo {

namespace {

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

QString chosenfile(QFileDialog &dialog)
{
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace keldo
