#include "correspondence/followupletters.h"

#include "core/printing/printer.h"
#include "core/richtext/richtextbox.h"
#include "core/storage/clock.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"
#include "correspondence/letterprint.h"
#include "correspondence/mergeletter.h"
#include "scheduling/messagestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QSet>
#include <QSqlRecord>

#include <algorithm>

namespace keldo {

namespace {

bool batchrunning = false;

// The customer kind of a scheduled letter; 0 for a reminder.
int customerkindofletter(MessageType type)
{
    return isletter(type) ? customerkindof(type) : 0;
}

QString customername(const QSqlRecord &record)
{
    return trimblanks(trimblanks(record.value(QStringLiteral("first")).toString()) + u' '
                      + trimblanks(record.value(QStringLiteral("last")).toString()));
}

QString bulleted(const QStringList &lines)
{
    return QStringLiteral("    ") + lines.join(QStringLiteral("\n    "));
}

} // namespace

followupletters::followupletters(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("followupletters"));
    rtf1 = new RichTextBox(this);
    rtf1->setObjectName(QStringLiteral("rtf1"));
}

bool followupletters::running()
{
    return batchrunning;
}

void followupletters::printfollowupletters()
{
    if (batchrunning)
        return;
    batchrunning = true;
    const struct Release {
        ~Release() { batchrunning = false; }
    } release;

    // One date for the whole pass, so a pass that runs past midnight neither prints nor deletes
    // letters of the new day.
    const QDate today = clock::today();
    QString error;
    const std::optional<QVector<StoredMessage>> due = dueletters(today, &error);
    if (!due) {
        errorbox(QStringLiteral("The scheduled letters could not be read. %1").arg(error));
        return;
    }
    if (due->empty()) {
        messagebox(QStringLiteral("No Letters to Print"));
        return;
    }
    // General reminders pop up on their own and are never deleted here.
    QVector<StoredMessage> letters;
    std::copy_if(due->begin(), due->end(), std::back_inserter(letters),
                 [](const StoredMessage &m) { return customerkindofletter(m.messagetype) > 0; });
    const LetterMargins margins = preferencemargins();
    if (!letters.isEmpty() && !marginsleaveroom(margins)) {
        errorbox(QLatin1StringView(nomarginroom));
        return;
    }
    // Every letter printed must be marked on the schedule first; a schedule another program holds
    // would print letters that stay scheduled and print again.
    if (!letters.isEmpty() && !schedulewritable(&error)) {
        errorbox(QStringLiteral("The scheduled letters cannot be printed now: the messages database is in use "
                                "by another program, so KELDO cannot record which letters went out. Nothing "
                                "was printed; try again later.\n\n%1")
                     .arg(error));
        return;
    }
    QStringList problems;
    if (!settleunfinished(letters, today, problems))
        return;

    // The agent sees a long pass go on, and cannot stop it halfway.
    QProgressDialog progress(QStringLiteral("Printing scheduled letters..."), QString(), 0,
                             static_cast<int>(letters.size()));
    makeprogressbox(progress, QStringLiteral("Print Scheduled Letters"), false);

    // Each template is read from its file once per pass, as it is stored now.
    m_templates.clear();
    const QuietPrintFailures quiet;
    QVector<StoredMessage> printed;
    std::optional<qint64> unrecorded;
    QStringList kept;
    QList<qint64> keptids, passedover;
    // The box moves a few times a second: each move paints it and handles the waiting events.
    QElapsedTimer moved;
    moved.start();
    for (qsizetype i = 0; i < letters.size(); ++i) {
        if (i == 0 || moved.elapsed() >= 100) {
            progress.setValue(static_cast<int>(i));
            moved.restart();
        }
        const StoredMessage &message = letters[i];
        const Result result = printone(message, margins, progress, unrecorded);
        if (result.outcome == Outcome::Printed) {
            printed << message;
        } else if (result.outcome == Outcome::TemplateUnreadable || result.outcome == Outcome::PrintFailed) {
            kept << describe(message) + QStringLiteral(" (") + result.why + u')';
            keptids << message.messageid;
        } else if (result.outcome == Outcome::ScheduleLocked) {
            problems << QStringLiteral("The messages database could not be changed, so printing stopped. The %1 "
                                       "letters not printed stay scheduled.\n%2")
                            .arg(letters.size() - i)
                            .arg(result.why);
            break;
        } else {
            passedover << message.messageid; // not found, not included in printing, no template named
        }
    }
    // Unmarked, a printed letter is finished below all the same; marked, the next pass finishes it.
    if (unrecorded)
        recordletterjobs(unrecorded, std::nullopt);
    problems << finishprinted(printed, today);
    if (!passedover.isEmpty() && !deletemessages(passedover, &error))
        problems << QStringLiteral("%1 letters that cannot be printed could not be taken off the schedule. %2")
                        .arg(passedover.size())
                        .arg(error);
    progress.setValue(static_cast<int>(letters.size()));
    progress.hide();

    if (!problems.isEmpty())
        errorbox(problems.join(u'\n'));
    if (!kept.isEmpty()
        && !dialogs().askyesno(nullptr, QStringLiteral("Message"),
                               QStringLiteral("%1 Letters could not be printed and stay scheduled:\n\n%2\n\nKeep "
                                              "them scheduled? No takes them off the schedule.")
                                   .arg(kept.size())
                                   .arg(bulleted(kept)))
        && !deletemessages(keptids, &error))
        errorbox(QStringLiteral("The letters could not be taken off the schedule. %1").arg(error));
    messagebox(QStringLiteral("%1 Letters Printed").arg(printed.size()));
}

bool followupletters::settleunfinished(QVector<StoredMessage> &letters, const QDate &today, QStringList &problems)
{
    using Job = StoredMessage::Job;
    QSet<qint64> marked;
    for (const StoredMessage &message : std::as_const(letters)) {
        if (message.job != Job::scheduled)
            marked.insert(message.messageid);
    }
    // The stamps a customer database notes belong to marked letters; the others are left over from
    // passes that finished, and go before their ids are given to new letters.
    QSet<qint64> stamped;
    for (const int kind : {customerkind::listing, customerkind::prospect, customerkind::sold}) {
        const RecordStore customers(kind);
        const QSet<qint64> noted = customers.letterstamps().value_or(QSet<qint64>());
        const QSet<qint64> stale = QSet<qint64>(noted).subtract(marked);
        if (!stale.isEmpty())
            customers.forgetletterstamps(stale);
        stamped.unite(QSet<qint64>(noted).intersect(marked));
    }
    QVector<StoredMessage> finished;
    QStringList names;
    QList<qint64> asked;
    for (const StoredMessage &message : std::as_const(letters)) {
        if (message.job == Job::printed || stamped.contains(message.messageid)) {
            finished << message;
        } else if (message.job == Job::goingout) {
            names << describe(message);
            asked << message.messageid;
        }
    }
    problems << finishprinted(finished, today);
    bool again = true;
    if (!asked.isEmpty()) {
        again = dialogs().askyesno(
            nullptr, QStringLiteral("Message"),
            QStringLiteral("KELDO stopped while these letters were being printed. They may have come out of the "
                           "printer already:\n\n%1\n\nPrint them again? No takes them off the schedule.")
                .arg(bulleted(names)));
        QString error;
        if (!again && !deletemessages(asked, &error)) {
            errorbox(
                QStringLiteral("The letters could not be taken off the schedule. Nothing was printed. %1").arg(error));
            return false;
        }
    }
    letters.removeIf([&](const StoredMessage &m) {
        return marked.contains(m.messageid) && !(again && asked.contains(m.messageid));
    });
    return true;
}

QStringList followupletters::finishprinted(const QVector<StoredMessage> &printed, const QDate &today)
{
    QStringList problems;
    if (printed.isEmpty())
        return problems;
    const auto notstamped = [&](const StoredMessage &message, const QString &error) {
        const std::optional<QSqlRecord> record =
            RecordStore(customerkindofletter(message.messagetype)).read(message.customerid);
        problems << QStringLiteral("The letter to %1 was printed, but the contact date and history could not be "
                                   "written. %2")
                        .arg(record ? customername(*record) : describe(message).section(u':', 0, 0), error);
    };
    QHash<int, QSet<qint64>> stamped;
    for (const int kind : {customerkind::listing, customerkind::prospect, customerkind::sold}) {
        QVector<StoredMessage> ofkind;
        std::copy_if(printed.begin(), printed.end(), std::back_inserter(ofkind),
                     [&](const StoredMessage &m) { return customerkindofletter(m.messagetype) == kind; });
        if (ofkind.isEmpty())
            continue;
        const RecordStore customers(kind);
        QString error;
        // A letter whose stamp is noted was stamped by a pass cut short.
        const std::optional<QSet<qint64>> noted = customers.letterstamps(&error);
        QSet<qint64> &done = stamped[kind];
        QVector<StoredMessage> now;
        {
            Transaction transaction(customers.database());
            for (const StoredMessage &message : std::as_const(ofkind)) {
                if (noted && noted->contains(message.messageid)) {
                    done.insert(message.messageid);
                } else if (noted && error.isEmpty()
                           && customers.stampcontact(
                               message.customerid, today, message.messagetext, &error,
                               [&](QString *why) { return customers.noteletterstamp(message.messageid, why); })) {
                    now << message;
                } else {
                    notstamped(message, error);
                    // A record gone spoils no other stamp; a database that refuses one refuses them all.
                    if (error == customers.kind().notfound)
                        error.clear();
                }
            }
            if (!now.isEmpty() && !transaction.commit()) {
                for (const StoredMessage &message : std::as_const(now))
                    notstamped(message, QStringLiteral("The contact could not be written."));
                now.clear();
            }
        }
        for (const StoredMessage &message : std::as_const(now))
            done.insert(message.messageid);
    }
    // Printed, stamped or not: off the schedule, so none is printed again.
    QList<qint64> ids;
    for (const StoredMessage &message : printed)
        ids << message.messageid;
    QString error;
    if (!deletemessages(ids, &error)) {
        problems << QStringLiteral("The letters printed could not be taken off the schedule; the next printing "
                                   "finishes them without printing them again. %1")
                        .arg(error);
        return problems;
    }
    for (auto it = stamped.cbegin(); it != stamped.cend(); ++it) {
        if (!it->isEmpty())
            RecordStore(it.key()).forgetletterstamps(*it);
    }
    return problems;
}

followupletters::Result followupletters::printone(const StoredMessage &message, const LetterMargins &margins,
                                                  QProgressDialog &progress, std::optional<qint64> &unrecorded)
{
    const int kind = customerkindofletter(message.messagetype);
    const RecordStore customers(kind);
    const QSqlRecord record = customers.read(message.customerid).value_or(QSqlRecord());
    if (record.isEmpty())
        return {Outcome::CustomerGone, {}};
    if (record.value(QStringLiteral("includeinprinting")).toInt() == 0)
        return {Outcome::Excluded, {}};
    // Only the file name counts: the template is taken from the letters folder, wherever it lay
    // when the letter was scheduled.
    const QString name = filenameofpath(message.letterpath);
    if (name.isEmpty())
        return {Outcome::NoTemplateName, {}};
    QString why;
    const std::optional<QString> source = templatesource(name, progress, &why);
    if (!source)
        return {Outcome::TemplateUnreadable, why};
    const QString merged = mergeletter(*source, record, TagOrder::Listing, QString());
    if (!recordletterjobs(unrecorded, message.messageid, &why))
        return {Outcome::ScheduleLocked, why};
    unrecorded.reset();
    if (!printmerged(*rtf1, merged, margins)) {
        // The job never went out whole: the letter stays scheduled as it was.
        unmarkletterjob(message.messageid);
        return {Outcome::PrintFailed, printer().lasterror()};
    }
    unrecorded = message.messageid;
    return {Outcome::Printed, {}};
}

std::optional<QString> followupletters::templatesource(const QString &name, QProgressDialog &progress, QString *why)
{
    auto known = m_templates.constFind(name);
    if (known == m_templates.cend()) {
        // A long template keeps the progress box alive while it loads.
        const QString label = progress.labelText();
        QElapsedTimer loading;
        loading.start();
        const auto reading = [&](qsizetype read, qsizetype total) {
            progress.setLabelText(
                QStringLiteral("Reading the letter %1... %2%").arg(name).arg(total > 0 ? read * 100 / total : 100));
            if (!progress.isVisible() && loading.elapsed() >= progress.minimumDuration() / 2)
                progress.show();
            QCoreApplication::processEvents();
        };
        Template loaded;
        if (loadtemplate(*rtf1, QDir(lettersfolder()).filePath(name), &loaded.why, reading))
            loaded.source = rtf1->textrtf();
        progress.setLabelText(label);
        known = m_templates.insert(name, loaded);
    }
    *why = known->why;
    return known->source;
}

QString followupletters::describe(const StoredMessage &message) const
{
    const RecordStore customers(customerkindofletter(message.messagetype));
    const std::optional<QSqlRecord> record = customers.read(message.customerid);
    QString who = record ? customername(*record) : QString();
    if (who.isEmpty())
        who = QStringLiteral("%1 %2").arg(customers.kind().noun).arg(message.customerid);
    const QString file = filenameofpath(message.letterpath);
    return who + QStringLiteral(": ") + (file.isEmpty() ? QStringLiteral("no letter file") : file);
}

void runfollowupletters()
{
    form<followupletters>().printfollowupletters();
}

} // namespace keldo
