/*
 * Builds paths for copies kept in the "recovered" folder of the program folder and keeps a note,
 * "new copies.txt" in that folder, that lists each copy's path on a line of its own.
 * newrecoverypath picks a free name, noterecoverycopy appends the path to the note,
 * notedrecoverycopies reads the paths back, and forgetrecoverycopies removes the note. The folder
 * follows state().programfolder, so it belongs to whichever shared state is current.
 */
#include "core/storage/recoverycopies.h"

#include "core/storage/failure.h"
#include "core/storage/outsidefile.h"
#include "core/storage/sharedstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace keldo {

namespace {

// One path a line, appended by every end that keeps a copy.
QString notepath()
{
    return QDir(recoveryfolder()).filePath(QStringLiteral("new copies.txt"));
}

} // namespace

QString recoveryfolder()
{
    return QDir(state().programfolder).filePath(QStringLiteral("recovered"));
}

QString newrecoverypath(const QString &name, const QString &suffix, QString *error)
{
    const QDir folder(recoveryfolder());
    // mkpath also succeeds when the folder is already there, so only a folder that cannot be made
    // stops here.
    if (!QDir().mkpath(folder.path())) {
        fail(error, QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(folder.path())));
        return {};
    }
    // A name the agent typed may hold a slash; the copy stays in the folder whatever it holds.
    QString base = name;
    // Only forward slashes are replaced: the name "a/b" with the suffix ".rtf" gives "a_b.rtf".
    base.replace(u'/', u'_');
    QString path = folder.filePath(base + suffix);
    // A link whose target is gone does not count as existing, hence the isSymLink test; taken
    // names go on as "a_b (2).rtf", "a_b (3).rtf" until one is free.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = folder.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
    return path;
}

bool noterecoverycopy(const QString &path, QString *error)
{
    QFile note(notepath());
    const QByteArray line = path.toUtf8() + '\n';
    // Append keeps the earlier lines; a short write or a failed flush fails the note just like a
    // failed open.
    if (!note.open(QIODevice::WriteOnly | QIODevice::Append) || note.write(line) != line.size() || !note.flush())
        return fail(error, QStringLiteral("The file %1 cannot be written: %2")
                               .arg(QDir::toNativeSeparators(note.fileName()), note.errorString()));
    return true;
}

std::optional<QStringList> notedrecoverycopies(QString *error)
{
    QFile note(notepath());
    const QString shown = QDir::toNativeSeparators(note.fileName());
    int why = 0;
    // The kind is checked before opening, so a note that is not there means no copies rather than
    // an error.
    const FileKind kind = filekind(note.fileName(), &why);
    switch (kind) {
    case FileKind::missing:
        return QStringList();
    case FileKind::unreadable:
        fail(error, QStringLiteral("The file %1 cannot be read: %2").arg(shown, errnotext(why)));
        return std::nullopt;
    case FileKind::regular:
        break;
    case FileKind::folder:
    case FileKind::other:
        fail(error, QStringLiteral("The file %1 cannot be read. %2").arg(shown, notafile(kind)));
        return std::nullopt;
    }
    QByteArray text;
    if (note.open(QIODevice::ReadOnly))
        text = note.readAll();
    // Both the open and the read are checked, so a read that fails after the file opened is
    // reported too.
    if (!note.isOpen() || note.error() != QFileDevice::NoError) {
        fail(error, QStringLiteral("The file %1 cannot be read: %2").arg(shown, note.errorString()));
        return std::nullopt;
    }
    // SkipEmptyParts drops the empty piece after the last newline.
    return QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
}

bool forgetrecoverycopies(QString *error)
{
    QFile note(notepath());
    // A note that is already gone counts as forgotten.
    if (!note.exists() || note.remove())
        return true;
    return fail(error, QStringLiteral("The file %1 cannot be removed: %2")
                           .arg(QDir::toNativeSeparators(note.fileName()), note.errorString()));
}

} // namespace keldo
