#include "core/recordwindow/importrecords.h"

#include "core/recordwindow/recordwindow.h"
#include "core/storage/clock.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>
#include <memory>

namespace keldo {

namespace {

bool startsnumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral(R"(^\$?[+-]?\$?(\d|\.\d))"));
    return number.match(QString(text).remove(u' ')).hasMatch();
}

// Whether the number the text starts with is stored as it reads. The fields hold floating-point
// numbers: one beyond their range would be stored as 0, and a whole number from 2^53 on as some
// neighbour of it.
bool fitsnumberfield(TakeRule take, const QString &text)
{
    constexpr double wholelimit = 9007199254740992.0; // 2^53
    const std::optional<double> value = readfinitenumber(text);
    return value && (take != TakeRule::WholeNumber || std::fabs(std::floor(*value)) < wholelimit);
}

// A one-line box holds no line breaks: each becomes a blank.
QString oneline(const QString &text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

std::optional<int> yesno(const QString &text)
{
    static const QStringList yes{QStringLiteral("yes"), QStringLiteral("y"),  QStringLiteral("true"),
                                 QStringLiteral("1"),   QStringLiteral("-1"), QStringLiteral("x")};
    static const QStringList no{QStringLiteral("no"), QStringLiteral("n"), QStringLiteral("false"),
                                QStringLiteral("0")};
    const QString word = text.trimmed().toLower();
    if (yes.contains(word))
        return 1;
    if (no.contains(word))
        return 0;
    return std::nullopt;
}

QString datemessage(const RecordSetup &setup, const QString &field)
{
    for (const DateCheck &check : setup.checks) {
        if (check.box == field)
            return check.message;
    }
    return QStringLiteral("%1 is not a date").arg(field);
}

// Today's date as stored, asked of the clock at most once a second: every row of a large file wants
// it, and each answer of the clock costs a look at the time zone.
class TodayValue {
public:
    const QVariant &value()
    {
        if (!asked_.isValid() || asked_.hasExpired(1000)) {
            value_ = isodate(clock::today());
            asked_.start();
        }
        return value_;
    }

private:
    QElapsedTimer asked_;
    QVariant value_;
};

// Whether a field takes its text from the file; false, with the reason, when it cannot. Only texts
// read as dates, yes or no and numbers can be refused, and an empty one never is.
bool takes(const RecordSetup &setup, const FieldBinding &binding, const QString &text, QString *reason)
{
    if (text.trimmed().isEmpty())
        return true;
    const QString &field = binding.field;
    switch (binding.take) {
    case TakeRule::Date:
    case TakeRule::DateTime:
        if (!readsasdate(binding, text)) {
            *reason = datemessage(setup, field);
            return false;
        }
        return true;
    case TakeRule::YesNo:
        if (!yesno(text)) {
            *reason = QStringLiteral("%1 is neither yes nor no").arg(field);
            return false;
        }
        return true;
    case TakeRule::Number:
    case TakeRule::WholeNumber:
        if (!startsnumber(text)) {
            *reason = QStringLiteral("%1 is not a number").arg(field);
            return false;
        }
        if (!fitsnumberfield(binding.take, text)) {
            *reason = QStringLiteral("%1 is a number too large or too small to store").arg(field);
            return false;
        }
        return true;
    default:
        return true;
    }
}

// One field's value from its text in the file, or the reason it cannot be taken.
std::optional<QVariant> importvalue(const RecordSetup &setup, const FieldBinding &binding, const QString &text,
                                    TodayValue &today, QString *reason)
{
    if (!takes(setup, binding, text, reason))
        return std::nullopt;
    const QString &field = binding.field;
    const bool empty = text.trimmed().isEmpty();
    switch (binding.take) {
    case TakeRule::Date:
    case TakeRule::DateTime:
        if (empty)
            return setup.newtoday.contains(field) ? today.value() : QVariant();
        return takevalue(binding, text);
    case TakeRule::YesNo:
        return QVariant(empty ? (field == setup.newchecked ? 1 : 0) : *yesno(text));
    case TakeRule::Number:
    case TakeRule::WholeNumber:
        return takevalue(binding, text);
    case TakeRule::CutTrim:
    case TakeRule::TrimCut:
    case TakeRule::LongText:
        return takevalue(binding, binding.multiline ? text : oneline(text));
    case TakeRule::Key:
        break;
    }
    return QVariant();
}

// Whether every field takes its text from the file, without making the values.
bool importcheck(const RecordSetup &setup, const QHash<QString, QString> &texts, QString *reason)
{
    for (const FieldBinding &binding : setup.fields) {
        const auto text = texts.constFind(binding.field);
        if (binding.take != TakeRule::Key && text != texts.cend() && !takes(setup, binding, *text, reason))
            return false;
    }
    return true;
}

std::optional<QVariantMap> importrecord(const RecordSetup &setup, const QHash<QString, QString> &texts,
                                        TodayValue &today, QString *reason)
{
    QVariantMap values;
    for (const FieldBinding &binding : setup.fields) {
        if (binding.take == TakeRule::Key)
            continue; // New gives the id
        const std::optional<QVariant> value = importvalue(setup, binding, texts.value(binding.field), today, reason);
        if (!value)
            return std::nullopt;
        values.insert(binding.field, *value);
    }
    if (setup.newflag >= 0)
        values.insert(QStringLiteral("Flag"), setup.newflag);
    return values;
}

// A long pass shows how far it has come; short ones finish before the box would appear.
class ImportProgressBox {
public:
    ImportProgressBox(QWidget *parent, const QString &title, const QString &label, bool cancellable)
        : box_(label, QStringLiteral("Cancel"), 0, 1, parent)
    {
        makeprogressbox(box_, title, cancellable);
        box_.setAutoReset(false);
    }

    ImportProgress report()
    {
        return [this](qsizetype done, qsizetype total) {
            box_.setMaximum(static_cast<int>(total));
            box_.setValue(static_cast<int>(done));
            return !box_.wasCanceled();
        };
    }

private:
    QProgressDialog box_;
};

// Where the file dialog starts: the documents folder when there is one (a missing folder would be
// offered as a file name), else home.
QString startfolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString counted(qsizetype n, const QString &noun)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(noun, n == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

ImportRules importrules(const RecordSetup &setup)
{
    ImportRules rules;
    for (const FieldBinding &binding : setup.fields) {
        if (binding.take != TakeRule::Key)
            rules.fields << binding.field;
    }
    rules.ignored = QStringList{QStringLiteral("id"), QStringLiteral("Flag")};
    rules.record = [setup, today = std::make_shared<TodayValue>()](const QHash<QString, QString> &texts,
                                                                   QString *reason) {
        return importrecord(setup, texts, *today, reason);
    };
    rules.check = [setup](const QHash<QString, QString> &texts, QString *reason) {
        return importcheck(setup, texts, reason);
    };
    return rules;
}

void importrecords(RecordWindow &window)
{
    const QString noun = window.kind().noun;
    const QString title = QStringLiteral("Import %1s").arg(noun);
    const QString path = dialogs().openfile(&window, title, startfolder(),
                                            QStringLiteral("Comma-Separated Values (*.csv);;") + allfilesfilter());
    if (path.isEmpty())
        return;

    RecordImport import;
    QString error;
    RecordImport::Outcome outcome;
    {
        ImportProgressBox progress(&window, title, QStringLiteral("Reading %1...").arg(QFileInfo(path).fileName()),
                                   true);
        outcome = import.readfile(path, importrules(window.setup()), &error, progress.report());
    }
    if (outcome == RecordImport::Outcome::stopped)
        return;
    if (outcome == RecordImport::Outcome::failed) {
        errorbox(QStringLiteral("%1\nNo %2s were imported.").arg(error, noun.toLower()), &window);
        return;
    }
    if (!confirmbox(QStringLiteral("Import %1?").arg(counted(import.count(), noun)), &window))
        return;

    {
        // Every row was checked; the store is not stopped halfway, as nothing would be gained.
        ImportProgressBox progress(&window, title, QStringLiteral("Importing %1s...").arg(noun.toLower()), false);
        outcome = import.store(window.store(), &error, progress.report());
    }
    if (outcome != RecordImport::Outcome::done) {
        errorbox(QStringLiteral("%1\nNo %2s were imported.").arg(error, noun.toLower()), &window);
        return;
    }
    // The default view holds every imported row; a narrower one (a search, one record) would hide them.
    window.showdefaultview();
    messagebox(QStringLiteral("%1 Imported").arg(counted(import.count(), noun)), &window);
}

} // namespace keldo
