#include "core/recordwindow/importrecords.h"

#include "core/recordwindow/recordwindow.h"
#include "core/storage/clock.h"
#include "core/storage/failure.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>

#include <cmath>
#include <memory>

namespace keldo {

namespace {

// Whether the text starts as a number does, blanks aside: "$", a sign and "$" again, each optional,
// then a digit or a point and a digit.
bool startsnumber(const QString &text)
{
    qsizetype i = 0;
    auto skipblanks = [&] {
        while (i < text.size() && text.at(i) == u' ')
            ++i;
    };
    auto take = [&](char16_t c) {
        skipblanks();
        if (i == text.size() || text.at(i) != c)
            return false;
        ++i;
        return true;
    };
    auto digit = [&] {
        skipblanks();
        return i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9';
    };
    take(u'$');
    if (!take(u'+'))
        take(u'-');
    take(u'$');
    return digit() || (take(u'.') && digit());
}

// The number the text starts with when it is stored as it reads. The fields hold floating-point
// numbers: one beyond their range would be stored as 0, and a whole number from 2^53 on as some
// neighbour of it.
std::optional<double> numberfitting(TakeRule take, const QString &text)
{
    constexpr double wholelimit = 9007199254740992.0; // 2^53
    const std::optional<double> value = readfinitenumber(text);
    if (!value || (take == TakeRule::WholeNumber && std::fabs(std::floor(*value)) >= wholelimit))
        return std::nullopt;
    return value;
}

// A one-line box holds no line breaks: each becomes a blank.
QString oneline(const QString &text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return text;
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
// read as dates, yes or no and numbers can be refused, and a blank one never is: it gives what New
// gives. value, when given, receives what is stored, so that each text is read once.
bool importvalue(const RecordSetup &setup, const FieldBinding &binding, const QString &text, TodayValue &today,
                 QVariant *value, QString *reason)
{
    const QString &field = binding.field;
    switch (binding.take) {
    case TakeRule::Date:
    case TakeRule::DateTime: {
        if (blank(text)) {
            if (value)
                *value = setup.newtoday.contains(field) ? today.value() : QVariant();
            return true;
        }
        QVariant date = takevalue(binding, text);
        if (!date.isValid())
            return fail(reason, datemessage(setup, field));
        if (value)
            *value = std::move(date);
        return true;
    }
    case TakeRule::YesNo: {
        const std::optional<int> checked = blank(text) ? (field == setup.newchecked ? 1 : 0) : yesno(text);
        if (!checked)
            return fail(reason, QStringLiteral("%1 is neither yes nor no").arg(field));
        if (value)
            *value = *checked;
        return true;
    }
    case TakeRule::Number:
    case TakeRule::WholeNumber: {
        if (blank(text)) {
            if (value)
                *value = takevalue(binding, text);
            return true;
        }
        if (!startsnumber(text))
            return fail(reason, QStringLiteral("%1 is not a number").arg(field));
        const std::optional<double> number = numberfitting(binding.take, text);
        if (!number)
            return fail(reason, QStringLiteral("%1 is a number too large or too small to store").arg(field));
        // As takevalue stores it.
        if (value)
            *value = binding.take == TakeRule::WholeNumber ? std::floor(*number) : *number;
        return true;
    }
    case TakeRule::CutTrim:
    case TakeRule::TrimCut:
    case TakeRule::LongText:
        if (value)
            *value = takevalue(binding, binding.multiline ? text : oneline(text));
        return true;
    case TakeRule::Key:
        break;
    }
    if (value)
        *value = QVariant();
    return true;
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

    // A box on screen is drawn again, and the program's events handled, at each step it is told of:
    // twenty times a second shows it moving and hears Cancel, and costs the import nothing.
    ImportProgress report()
    {
        return [this](qsizetype done, qsizetype total) {
            if (done == total || !told_.isValid() || told_.hasExpired(50)) {
                told_.start();
                box_.setMaximum(static_cast<int>(total));
                box_.setValue(static_cast<int>(done));
            }
            return !box_.wasCanceled();
        };
    }

private:
    QProgressDialog box_;
    QElapsedTimer told_;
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
    std::vector<FieldBinding> bindings;
    for (const FieldBinding &binding : setup.fields) {
        if (binding.take == TakeRule::Key)
            continue; // New gives the id
        rules.fields << binding.field;
        bindings.push_back(binding);
    }
    rules.ignored = QStringList{QStringLiteral("id"), QStringLiteral("Flag")};
    if (setup.newflag >= 0)
        rules.fixed = {{QStringLiteral("Flag"), setup.newflag}};
    const auto today = std::make_shared<TodayValue>();
    rules.value = [setup, bindings, today](int field, const QString &text, QVariant &value, QString *reason) {
        return importvalue(setup, bindings.at(field), text, *today, &value, reason);
    };
    rules.check = [setup, bindings, today](int field, const QString &text, QString *reason) {
        return importvalue(setup, bindings.at(field), text, *today, nullptr, reason);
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
