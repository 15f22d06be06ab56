#include "scheduling/plannerfile.h"

#include "core/storage/outsidefile.h"
#include "core/storage/preferences.h"
#include "core/storage/testseams.h"
#include "core/storage/textrules.h"
#include "core/storage/wholefile.h"
#include "core/storage/windows1252.h"
#include "core/ui/dialogs.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace keldo {

namespace {

QString readfield(const char *field, int width)
{
    return trimblanks(decodewindows1252(QByteArray(field, width)));
}

void writefield(char *field, int width, const QString &text)
{
    std::memset(field, ' ', width);
    const int n = std::min<int>(width, text.size());
    for (int i = 0; i < n; ++i) {
        const int byte = towindows1252(text.at(i));
        field[i] = byte < 0 ? '?' : static_cast<char>(byte);
    }
}

const char *bytesof(const plannerdayrec &record)
{
    return reinterpret_cast<const char *>(&record);
}

// The bytes a blank file holds from offset `from` to its full size.
QByteArray blankbytes(qint64 from)
{
    static const plannerdayrec blank = plannerdayrec::blank();
    QByteArray bytes;
    bytes.reserve(plannerfilesize - from);
    qint64 at = from;
    while (at < plannerfilesize) {
        const qint64 inrecord = at % plannerrecordsize;
        const qint64 n = plannerrecordsize - inrecord;
        bytes.append(bytesof(blank) + inrecord, n);
        at += n;
    }
    return bytes;
}

// False, with what the agent is told: the file named, what could not be done to it and why.
bool failed(const QString &path, const QString &action, const QString &reason, QString *error)
{
    if (error)
        *error = QStringLiteral("The planner file %1 could not be %2.\n\n%3")
                     .arg(QDir::toNativeSeparators(path), action, reason);
    return false;
}

// The whole file of blank records, written under another name and renamed into place, so that an
// interrupted creation leaves no short file behind.
bool createblankfile(const QString &path, QString *error)
{
    QString reason;
    return writewholefile(path, blankbytes(0), &reason) || failed(path, QStringLiteral("created"), reason, error);
}

qint64 recordoffset(const QDate &date)
{
    return (dayofyear(date) - 1) * plannerrecordsize;
}

// The date's record into plannerday(), a missing file made first (after its notice); false, with what
// the agent is told, when it cannot be.
bool readplannerday(const QDate &date, QWidget *parent, QString *error)
{
    const QString path = plannerfilepath(date);
    if (filekind(path) == FileKind::missing) {
        dialogs().message(parent, QStringLiteral("Please Wait"), QStringLiteral("Creating Planner Database"));
        if (!createblankfile(path, error))
            return false;
    }
    QFile file;
    plannerdayrec record = plannerdayrec::blank();
    const qint64 offset = recordoffset(date);
    // One record is read, whatever the file's size; a pipe or a device in the file's place is refused.
    if (QString reason; !openoutsidefile(file, path, QIODevice::ReadOnly, &reason))
        return failed(path, QStringLiteral("read"), reason, error);
    if (file.size() > offset) {
        QByteArray bytes;
        if (file.seek(offset))
            bytes = file.read(plannerrecordsize);
        if (file.error() != QFileDevice::NoError)
            return failed(path, QStringLiteral("read"), file.errorString(), error);
        // What a short file lacks stays blank.
        std::memcpy(&record, bytes.constData(), bytes.size());
    }
    plannerday() = record;
    return true;
}

std::function<void(QFile &file)> &closeseam()
{
    static std::function<void(QFile & file)> seam;
    return seam;
}

// The step's result, its failure shown.
bool told(bool done, const QString &error, QWidget *parent)
{
    if (!done)
        errorbox(error, parent);
    return done;
}

} // namespace

plannerdayrec plannerdayrec::blank()
{
    plannerdayrec record;
    std::memset(&record, ' ', sizeof record);
    std::memset(record.taskdone, '0', sizeof record.taskdone);
    return record;
}

QString plannerdayrec::slot(int i) const
{
    return readfield(slottext[i], textwidth);
}
QString plannerdayrec::slotlinkcode(int i) const
{
    return readfield(slotlink[i], linkwidth);
}
QString plannerdayrec::notes() const
{
    return readfield(daynotes, textwidth);
}
QString plannerdayrec::task(int j) const
{
    return readfield(tasktext[j], textwidth);
}
QString plannerdayrec::tasklinkcode(int j) const
{
    return readfield(tasklink[j], linkwidth);
}

void plannerdayrec::setslot(int i, const QString &text)
{
    writefield(slottext[i], textwidth, text);
}
void plannerdayrec::setslotlink(int i, const QString &link)
{
    writefield(slotlink[i], linkwidth, link);
}
void plannerdayrec::setnotes(const QString &text)
{
    writefield(daynotes, textwidth, text);
}
void plannerdayrec::settask(int j, const QString &text)
{
    writefield(tasktext[j], textwidth, text);
}
void plannerdayrec::settasklink(int j, const QString &link)
{
    writefield(tasklink[j], linkwidth, link);
}

plannerdayrec &plannerday()
{
    static plannerdayrec day = plannerdayrec::blank();
    return day;
}

qint16 dayofyear(const QDate &date)
{
    return static_cast<qint16>(date.dayOfYear());
}

QString plannerfilename(int year)
{
    return QStringLiteral("P%1.FIL").arg(year);
}

QString plannerfilepath(const QDate &date)
{
    return datafile(plannerfilename(date.year()));
}

bool loadplannerday(const QDate &date, QWidget *parent)
{
    QString error;
    return told(readplannerday(date, parent, &error), error, parent);
}

bool writeplannerday(const QDate &date, QString *error)
{
    const QString path = plannerfilepath(date);
    if (filekind(path) == FileKind::missing && !createblankfile(path, error))
        return false;
    QFile file;
    if (QString reason; !openoutsidefile(file, path, QIODevice::ReadWrite, &reason))
        return failed(path, QStringLiteral("written"), reason, error);
    // Written straight to the file, each write checked to its last byte: a full disk cuts one short
    // without an error.
    const qint64 size = file.size();
    QString reason;
    if (size < plannerfilesize) {
        const QByteArray rest = blankbytes(size);
        if (!writeallat(file.handle(), size, rest.constData(), rest.size(), &reason))
            return failed(path, QStringLiteral("written"), reason, error);
    }
    if (!writeallat(file.handle(), recordoffset(date), bytesof(plannerday()), plannerrecordsize, &reason))
        return failed(path, QStringLiteral("written"), reason, error);
    // A network folder often reports a failed write only at the close: the page is saved once that
    // went through too.
    if (closeseam())
        closeseam()(file);
    file.close();
    if (file.error() != QFileDevice::NoError)
        return failed(path, QStringLiteral("written"), file.errorString(), error);
    return true;
}

void setplannercloseseam(std::function<void(QFile &file)> seam)
{
    closeseam() = std::move(seam);
}

bool saveplannerday(const QDate &date, QWidget *parent)
{
    QString error;
    return told(writeplannerday(date, &error), error, parent);
}

} // namespace keldo
