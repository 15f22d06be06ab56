#include "correspondence/followupletters.h"

#include "core/printing/printer.h"
#include "core/richtext/richtextbox.h"
#include "core/storage/clock.h"
#include "core/storage/filehold.h"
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
#include <QFileInfo>
#include <QProgressDialog>
#include <QSet>
#include <QSqlRecord>

#include <algorithm>

namespace keldo {

namespace {

bool batchrunning = false;

// Beside the schedule: held by the pass that runs on it.
const QString passlockname = QStringLiteral("letterpass.lock");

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

const QString indent = QStringLiteral("    ");

QString bulleted(const QStringList &lines)
{
    return indent + lines.join(u'\n' + indent);
}

// A failed change of the batch in the shared words, ended as a sentence so that more can follow.
QString failedchange(const Database &db, const QString &change, const QString &reason)
{
    const QString said = writefailure(db, change, reason);
    return said.endsWith(u'.') ? said : said + u'.';
}

QString failedschedulechange(const QString &change, const QString &reason)
{
    return failedchange(state().message_db, change, reason);
}

// Said when printing stops: the letters it did not reach stay on the schedule.
QString stillscheduled(qsizetype count)
{
    return count > 0 ? QStringLiteral("The %1 letters not printed stay scheduled.").arg(count) : QString();
}

// The file name of a customer kind's database, as the agent sees it in the data folder.
QString databasefile(int kind)
{
    return QFileInfo(RecordStore(kind).database().path()).fileName();
}

// Whether a customer database's notes hold the stamp of this marking of the letter: a note vouches
// only for the marking whose token it carries.
bool stampnoted(const QHash<qint64, qint64> &notes, const StoredMessage &message)
{
    const auto note = notes.constFind(message.messageid);
    return note != notes.cend() && *note == message.jobtoken;
}

// The program was asked to end (EXIT, the session's end, an end signal): a box shown now returns at
// once unanswered, and the next run settles what is left, as after a power cut.
bool endasked()
{
    return state().programended || QCoreApplication::closingDown();
}

// Takes the data folder's hold of a pass, or says why there can be no pass now. The start-up hold
// keeps a second KELDO off the folder, but not a process that bypasses start-up, nor a folder shared
// over a network.
bool holdpass(FileHold &hold)
{
    const QString schedule = state().message_db.path();
    if (schedule.isEmpty())
        return true; // no schedule to hold: reading it fails and says so
    const QString folder = QDir::toNativeSeparators(QFileInfo(schedule).absolutePath());
    const QString lock = QDir(QFileInfo(schedule).absolutePath()).filePath(passlockname);
    QString error;
    switch (hold.take(lock, &error)) {
    case FileHold::Take::taken:
        return true;
    case FileHold::Take::elsewhere:
        messagebox(QStringLiteral("A printing of scheduled letters is already running on the data folder %1, in "
                                  "another KELDO or program. Nothing was printed now; try again once it has finished.")
                       .arg(folder));
        return false;
    case FileHold::Take::nolocks:
        // Refused: nothing would keep two printings from printing the same letters.
        errorbox(QStringLiteral("The scheduled letters cannot be printed now: the file system of the data folder %1 "
                                "does not let KELDO lock the file %2 in it, so KELDO cannot make sure that no other "
                                "printing is running. Nothing was printed.\n\n%3")
                     .arg(folder, passlockname, error));
        return false;
    case FileHold::Take::unwritable:
        errorbox(QStringLiteral("The scheduled letters cannot be printed now: KELDO cannot write the file %1 in the "
                                "data folder %2, and the file system of the folder lets KELDO lock only a file that it "
                                "can write, so KELDO cannot make sure that no other printing is running. Nothing was "
                                "printed. %3\n\n%4")
                     .arg(passlockname, folder, whocanmakewritable(lock), error));
        return false;
    case FileHold::Take::failed:
        break;
    }
    errorbox(QStringLiteral("The scheduled letters cannot be printed now: KELDO cannot use the file %1 in the data "
                            "folder %2, which keeps two printings from running at once. Nothing was printed.\n\n%3")
                 .arg(passlockname, folder, error));
    return false;
}

// Said when the record of letters printed may be missing from a copy of messagedata.mdb alone.
QString notwrittenback(qsizetype recorded, LogWrite logwrite, const QString &error)
{
    const QString file = QFileInfo(state().message_db.path()).fileName();
    const QString copy = QStringLiteral("Copy the data folder only while KELDO is closed.");
    if (logwrite == LogWrite::keptbyreader)
        return QStringLiteral("The printing of %1 letters is recorded, but not yet all in %2 itself: another program "
                              "is reading %2, so the latest changes to it are only in the file %2-wal beside it. %3")
            .arg(recorded)
            .arg(file, copy);
    return QStringLiteral("The printing of %1 letters is recorded, but KELDO could not make sure that all of it is "
                          "in %2 itself, not only in the file %2-wal beside it. %3\n%4")
        .arg(recorded)
        .arg(file, copy, error);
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
    if (batchrunning || endasked())
        return;
    batchrunning = true;
    const struct Release {
        ~Release() { batchrunning = false; }
    } release;
    FileHold hold;
    if (!holdpass(hold))
        return;

    // One date for the whole pass, so a pass that runs past midnight neither prints nor deletes
    // letters of the new day.
    const QDate today = clock::today();
    QString error;
    const std::optional<QVector<StoredMessage>> due = dueletters(today, &error);
    if (!due) {
        errorbox(readfailure(state().message_db, QStringLiteral("the scheduled letters"), error)
                 + QStringLiteral("\n\nNothing was printed, and every letter stays scheduled."));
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
        const QString why = heldbyanother(error) ? QStringLiteral("the messages database is in use by another program")
                                                 : QStringLiteral("the messages database cannot be changed");
        errorbox(
            QStringLiteral("The scheduled letters cannot be printed now: %1, so KELDO cannot record which letters "
                           "went out. Nothing was printed: the %2 letters due stay scheduled. Try again later.\n\n%3")
                .arg(why)
                .arg(letters.size())
                .arg(failedschedulechange(QStringLiteral("record which letters go out"), error)));
        return;
    }
    m_names.clear();
    m_unreadable.clear();
    m_unwritable.clear();
    Pass pass;
    if (settleunfinished(letters, today, pass))
        printletters(letters, margins, today, pass);
    endpass(pass);
}

void followupletters::printletters(const QVector<StoredMessage> &letters, const LetterMargins &margins,
                                   const QDate &today, Pass &pass)
{
    // The agent sees a long pass go on, and cannot stop it halfway.
    QProgressDialog progress(QStringLiteral("Printing scheduled letters..."), QString(), 0,
                             static_cast<int>(letters.size()));
    makeprogressbox(progress, QStringLiteral("Print Scheduled Letters"), false);

    // Each template is read from its file once per pass, as it is stored now.
    m_templates.clear();
    const QuietPrintFailures quiet;
    std::optional<LetterJob> unrecorded;
    QList<qint64> passedover;
    QStringList taken;
    // Letters not put back, under why each was not, in the order the reasons came.
    QList<std::pair<QString, QStringList>> notputback;
    // The box moves a few times a second: each move paints it and handles the waiting events.
    QElapsedTimer moved;
    moved.start();
    for (qsizetype i = 0; i < letters.size(); ++i) {
        // Asked to end, the pass stops after the letter in hand; the rest stay scheduled.
        if (endasked()) {
            pass.ended = true;
            break;
        }
        if (i == 0 || moved.elapsed() >= 100) {
            progress.setValue(static_cast<int>(i));
            moved.restart();
        }
        const StoredMessage &message = letters[i];
        const Result result = printone(message, margins, progress, unrecorded);
        if (result.outcome == Outcome::Printed) {
            StoredMessage done = message;
            done.job = StoredMessage::Job::printed;
            done.jobtoken = result.token;
            pass.printed << done;
        } else if (!result.unmarkwhy.isEmpty()) {
            auto same = std::find_if(notputback.begin(), notputback.end(),
                                     [&](const auto &group) { return group.first == result.unmarkwhy; });
            if (same == notputback.end())
                same = notputback.insert(notputback.end(), {result.unmarkwhy, {}});
            same->second << describe(message) + QStringLiteral(" (") + result.why + u')';
        } else if (result.outcome == Outcome::TemplateUnreadable || result.outcome == Outcome::PrintFailed) {
            pass.kept << describe(message) + QStringLiteral(" (") + result.why + u')';
            pass.keptids << message.messageid;
        } else if (result.outcome == Outcome::Taken) {
            taken << describe(message);
        } else if (result.outcome == Outcome::ScheduleLocked) {
            pass.stopped =
                QStringLiteral("The messages database could not be changed, so printing stopped. %1\n%2")
                    .arg(stillscheduled(letters.size() - i),
                         failedschedulechange(QStringLiteral("record the letter to %1 as going out").arg(who(message)),
                                              result.why));
            break;
        } else if (result.outcome == Outcome::CustomerUnreadable) {
            // Every letter to its kind of customer would wait for the database in turn.
            const QString held =
                heldbyanother(result.why) ? QStringLiteral(" (another program may be using it)") : QString();
            pass.stopped = QStringLiteral("KELDO could not read %1 from %2%3, so printing stopped. %4\n%5")
                               .arg(who(message), databasefile(customerkindofletter(message.messagetype)), held,
                                    stillscheduled(letters.size() - i), result.why);
            break;
        } else {
            passedover << message.messageid; // not found, not included in printing, no template named
        }
    }
    for (const auto &[why, unmarked] : std::as_const(notputback))
        pass.problems << Said{
            QStringLiteral("%1 letters could not be printed, and %2 They stay scheduled, and the next printing asks "
                           "about them:")
                .arg(unmarked.size())
                .arg(failedschedulechange(QStringLiteral("put them back on the schedule"), why)),
            unmarked};
    // The last letter printed, whose mark as printed failed as its job ended: unless its contact is
    // written now, the next printing asks about it.
    QString error;
    QString markwhy;
    if (unrecorded && recordletterjobs(unrecorded, std::nullopt, nullptr, &error) != JobMark::marked) {
        markwhy = error.isEmpty() ? QStringLiteral("The schedule could not be written.") : error;
        for (StoredMessage &letter : pass.printed) {
            if (letter.messageid == unrecorded->messageid)
                letter.job = StoredMessage::Job::goingout;
        }
    }
    const Finished finished = finishprinted(pass.printed, today, pass.problems, markwhy);
    if (!finished.gone.isEmpty())
        pass.problems << Said{QStringLiteral("%1 letters were printed, but their customers no longer exist, so no "
                                             "contact date and history was written:")
                                  .arg(finished.gone.size()),
                              finished.gone};
    // Letters that cannot be printed go only on the agent's word, never while the program ends.
    if (!pass.ended && !passedover.isEmpty() && !deletemessages(passedover, &error))
        pass.problems << Said{
            QStringLiteral("%1 letters that cannot be printed could not be taken off the schedule. %2")
                .arg(passedover.size())
                .arg(failedschedulechange(QStringLiteral("take them off the schedule"), error))};
    if (!taken.isEmpty())
        pass.problems << Said{QStringLiteral("These letters were printed or taken off the schedule by another printing "
                                             "meanwhile, so KELDO left them alone:"),
                              taken};
    progress.setValue(static_cast<int>(letters.size()));
    progress.hide();
}

void followupletters::endpass(const Pass &pass)
{
    QString error;
    // Between passes the schedule is whole in its file, so a copy of the data folder holds it.
    QString logerror;
    LogWrite logwrite = checkpointschedule(&logerror);
    if (pass.ended || endasked())
        return; // boxes would return at once; what is left is settled by the next pass
    if (!pass.stopped.isEmpty() || !pass.problems.isEmpty()) {
        const ShortList problems = problemlines(pass);
        dialogs().messagewithdetail(nullptr, QStringLiteral("Error"), problems.shown.join(u'\n'), problems.detail);
    }
    if (!pass.kept.isEmpty()) {
        const ShortList kept = shortlist(pass.kept);
        // Only the No button takes them off; Escape or the close box keeps them.
        const DialogService::Reply reply = dialogs().askyesnoordismiss(
            nullptr, QStringLiteral("Message"),
            QStringLiteral("%1 Letters could not be printed and stay scheduled:\n\n%2\n\nKeep them scheduled? No "
                           "takes them off the schedule.")
                .arg(pass.kept.size())
                .arg(bulleted(kept.shown)),
            kept.detail);
        if (reply == DialogService::Reply::no && !endasked()) {
            if (!deletemessages(pass.keptids, &error))
                errorbox(QStringLiteral("The letters could not be taken off the schedule. %1")
                             .arg(failedschedulechange(QStringLiteral("take them off the schedule"), error)));
            else
                logwrite = checkpointschedule(&logerror);
        }
    }
    // Letters whose printing the schedule records: marked printed, or taken off it. A letter whose mark
    // failed is recorded nowhere, and the box of problems says so.
    const qsizetype recorded =
        pass.finished.size() + std::count_if(pass.printed.cbegin(), pass.printed.cend(), [](const StoredMessage &m) {
            return m.job == StoredMessage::Job::printed;
        });
    if (logwrite != LogWrite::whole && recorded > 0)
        errorbox(notwrittenback(recorded, logwrite, logerror));
    QString said = QStringLiteral("%1 Letters Printed").arg(pass.printed.size());
    const ShortList finished = shortlist(pass.finished);
    if (!pass.finished.isEmpty())
        said += QStringLiteral("\n\n%1 letters printed at an earlier printing were finished now:\n\n%2")
                    .arg(pass.finished.size())
                    .arg(bulleted(finished.shown));
    dialogs().messagewithdetail(nullptr, QStringLiteral("Message"), said, finished.detail);
}

ShortList followupletters::problemlines(const Pass &pass)
{
    QStringList shown;
    if (!pass.stopped.isEmpty())
        shown << pass.stopped;
    QStringList all = shown;
    // The letters of all the lines share the room of one short list.
    int room = 8;
    bool cut = false;
    for (const Said &said : pass.problems) {
        shown << said.text;
        all << said.text;
        for (const QString &letter : said.letters)
            all << indent + letter;
        const ShortList letters = shortlist(said.letters, std::max(room, 1));
        for (const QString &line : letters.shown)
            shown << indent + line;
        cut = cut || !letters.detail.isEmpty();
        room -= static_cast<int>(letters.shown.size());
    }
    return {shown, cut ? all.join(u'\n') : QString()};
}

bool followupletters::settleunfinished(QVector<StoredMessage> &letters, const QDate &today, Pass &pass)
{
    using Job = StoredMessage::Job;
    QVector<StoredMessage> finished;
    QVector<StoredMessage> asked;
    QSet<qint64> settled; // leave this pass: finished, asked about or left for the next one
    for (const int kind : {customerkind::listing, customerkind::prospect, customerkind::sold}) {
        QVector<StoredMessage> marked;
        for (const StoredMessage &message : std::as_const(letters)) {
            if (message.job != Job::scheduled && customerkindofletter(message.messagetype) == kind)
                marked << message;
        }
        const RecordStore customers(kind);
        const QString file = databasefile(kind);
        QString error = m_unreadable.value(kind);
        // A note vouches for the marking whose token it carries, in its own kind's database only.
        std::optional<QHash<qint64, qint64>> notes;
        if (error.isEmpty()) {
            notes = customers.letterstamps(&error);
            if (!notes)
                m_unreadable.insert(kind, error);
        }
        if (!notes) {
            if (marked.isEmpty())
                continue;
            // Which of them were stamped cannot be told: they wait, marked, for the next pass.
            Said waiting{QStringLiteral("KELDO could not read %1 (%2), so %3 letters of an earlier printing wait "
                                        "for the next printing:")
                             .arg(file, error)
                             .arg(marked.size())};
            for (const StoredMessage &message : std::as_const(marked)) {
                waiting.letters << describe(message);
                settled.insert(message.messageid);
            }
            pass.problems << waiting;
            continue;
        }
        // The other notes are left over from passes that finished.
        QHash<qint64, qint64> stalenotes = *notes;
        for (const StoredMessage &message : std::as_const(marked)) {
            if (stampnoted(stalenotes, message))
                stalenotes.remove(message.messageid);
        }
        const QList<qint64> stale = stalenotes.keys();
        if (!stale.isEmpty() && !customers.forgetletterstamps(stale, &error))
            pass.problems << Said{
                QStringLiteral("KELDO could not clear its notes of letters sent earlier from %1. They "
                               "do no harm and are cleared at the next printing. %2")
                    .arg(file, error)};
        for (const StoredMessage &message : std::as_const(marked)) {
            settled.insert(message.messageid);
            if (message.job == Job::printed || stampnoted(*notes, message)) {
                StoredMessage printed = message; // a noted stamp tells it printed, marked so or not
                printed.job = Job::printed;
                finished << printed;
            } else {
                asked << message;
            }
        }
    }
    // One whose customer is gone leaves the schedule too: it is finished, and said so only there.
    const QSet<qint64> done = finishprinted(finished, today, pass.problems).left;
    for (const StoredMessage &message : std::as_const(finished)) {
        if (done.contains(message.messageid))
            pass.finished << describe(message);
    }
    if (!asked.isEmpty()) {
        QStringList names;
        QList<qint64> ids;
        QList<LetterJob> jobs;
        for (const StoredMessage &message : std::as_const(asked)) {
            names << describe(message);
            ids << message.messageid;
            jobs << LetterJob{message.messageid, message.jobtoken};
        }
        const ShortList shown = shortlist(names);
        // Unanswered (Escape, the close box, the program ending), they stay marked and are asked about
        // again next time.
        const DialogService::Reply reply =
            endasked() ? DialogService::Reply::dismissed
                       : dialogs().askyesnoordismiss(
                           nullptr, QStringLiteral("Message"),
                           QStringLiteral("KELDO stopped while these letters were being printed. They may have "
                                          "come out of the printer already:\n\n%1\n\nPrint them again? No takes "
                                          "them off the schedule.")
                               .arg(bulleted(shown.shown)),
                           shown.detail);
        QString error;
        if (reply == DialogService::Reply::yes && !endasked()) {
            // Scheduled again, they are marked afresh as each goes out; one that cannot print now stays
            // scheduled rather than marked as sent.
            if (unmarkletterjobs(jobs, &error)) {
                for (StoredMessage &message : letters) {
                    if (ids.contains(message.messageid)) {
                        message.job = Job::scheduled;
                        message.jobtoken = 0;
                        settled.remove(message.messageid);
                    }
                }
            } else {
                pass.problems << Said{
                    QStringLiteral("%1 letters could not be put back on the schedule, so they were "
                                   "not printed now. %2 They stay scheduled, and the next printing "
                                   "asks about them again:")
                        .arg(names.size())
                        .arg(failedschedulechange(QStringLiteral("put them back on the schedule"), error)),
                    names};
            }
        } else if (reply == DialogService::Reply::no && !endasked() && !deletemessages(ids, &error)) {
            const qsizetype unprinted = std::count_if(letters.cbegin(), letters.cend(), [&](const StoredMessage &m) {
                return !settled.contains(m.messageid);
            });
            const QStringList said{
                QStringLiteral("KELDO could not take the %1 letters asked about off the schedule, so "
                               "printing stopped: they stay scheduled, and the next printing asks "
                               "about them again.")
                    .arg(names.size()),
                stillscheduled(unprinted)};
            pass.stopped = said.join(u' ').trimmed() + u'\n'
                           + failedschedulechange(QStringLiteral("take them off the schedule"), error);
            return false;
        }
    }
    letters.removeIf([&](const StoredMessage &m) { return settled.contains(m.messageid); });
    return true;
}

followupletters::Finished followupletters::finishprinted(const QVector<StoredMessage> &printed, const QDate &today,
                                                         QVector<Said> &problems, const QString &markwhy)
{
    Finished finished;
    if (printed.isEmpty())
        return finished;
    QList<qint64> leaving; // stamped, or their customer is gone
    QHash<int, QList<qint64>> stamped;
    for (const int kind : {customerkind::listing, customerkind::prospect, customerkind::sold}) {
        QVector<StoredMessage> ofkind;
        std::copy_if(printed.begin(), printed.end(), std::back_inserter(ofkind),
                     [&](const StoredMessage &m) { return customerkindofletter(m.messagetype) == kind; });
        if (ofkind.isEmpty())
            continue;
        const RecordStore customers(kind);
        // Named before any stamp is tried, as a database that refuses a stamp is not read again.
        for (const StoredMessage &message : std::as_const(ofkind))
            who(message);
        QString error = failedbefore(kind);
        // A letter whose marking is noted was stamped by an earlier pass.
        std::optional<QHash<qint64, qint64>> noted;
        if (error.isEmpty()) {
            noted = customers.letterstamps(&error);
            if (!noted)
                m_unreadable.insert(kind, error);
        }
        QList<qint64> &done = stamped[kind];
        QVector<StoredMessage> now;
        QVector<StoredMessage> waiting;
        {
            Transaction transaction(customers.database());
            for (const StoredMessage &message : std::as_const(ofkind)) {
                if (noted && stampnoted(*noted, message)) {
                    done << message.messageid;
                } else if (noted && error.isEmpty()
                           && customers.stampcontact(
                               message.customerid, today, message.messagetext, &error, [&](QString *why) {
                                   return customers.noteletterstamp(message.messageid, message.jobtoken, why);
                               })) {
                    now << message;
                } else if (error == customers.kind().notfound) {
                    // Nobody to stamp: a record gone spoils no other stamp.
                    finished.gone << describe(message);
                    leaving << message.messageid;
                    error.clear();
                } else {
                    // A database that refuses one stamp refuses them all.
                    waiting << message;
                }
            }
            // Another program reading the file lets each stamp through and holds off only this.
            if (!now.isEmpty() && !transaction.commit(&error)) {
                waiting << now;
                now.clear();
            }
        }
        if (!waiting.isEmpty())
            m_unwritable.insert(kind, error);
        QStringList writtennext; // marked printed: the next pass stamps them
        QStringList askednext;   // still marked going out: the next pass asks about them
        for (const StoredMessage &message : std::as_const(waiting))
            (message.job == StoredMessage::Job::printed ? writtennext : askednext) << describe(message);
        const QString notstamped =
            failedchange(customers.database(), QStringLiteral("write their contact date and history"), error);
        if (!writtennext.isEmpty())
            problems << Said{QStringLiteral("%1 letters were printed, but %2 They stay scheduled, and the next "
                                            "printing writes it without printing them again:")
                                 .arg(writtennext.size())
                                 .arg(notstamped),
                             writtennext};
        if (!askednext.isEmpty())
            problems << Said{
                QStringLiteral("%1 letters were printed, but KELDO could record neither that on the "
                               "schedule nor their contact date and history. %2 %3 They stay "
                               "scheduled, and the next printing asks about them:")
                    .arg(askednext.size())
                    .arg(failedschedulechange(QStringLiteral("record them as printed"), markwhy), notstamped),
                askednext};
        for (const StoredMessage &message : std::as_const(now))
            done << message.messageid;
        leaving << done;
    }
    // Only letters stamped, or with nobody to stamp, leave; the others stay marked.
    QString error;
    if (!leaving.isEmpty() && !deletemessages(leaving, &error)) {
        problems << Said{QStringLiteral("The %1 letters printed could not be taken off the schedule. They stay "
                                        "scheduled, and the next printing finishes them without printing them "
                                        "again. %2")
                             .arg(leaving.size())
                             .arg(failedschedulechange(QStringLiteral("take them off the schedule"), error))};
        return finished;
    }
    for (auto it = stamped.cbegin(); it != stamped.cend(); ++it) {
        const RecordStore customers(it.key());
        if (!it->isEmpty() && !customers.forgetletterstamps(*it, &error))
            problems << Said{QStringLiteral("KELDO could not clear its notes of the letters just stamped in %1. They "
                                            "do no harm and are cleared at the next printing. %2")
                                 .arg(databasefile(it.key()), error)};
    }
    finished.left = QSet<qint64>(leaving.cbegin(), leaving.cend());
    return finished;
}

followupletters::Result followupletters::printone(const StoredMessage &message, const LetterMargins &margins,
                                                  QProgressDialog &progress, std::optional<LetterJob> &unrecorded)
{
    const int kind = customerkindofletter(message.messagetype);
    const RecordStore customers(kind);
    QString why = m_unreadable.value(kind);
    if (!why.isEmpty())
        return {Outcome::CustomerUnreadable, why};
    // A customer gone takes the letter off the schedule; one that cannot be read now never does.
    const std::optional<QSqlRecord> record = customers.read(message.customerid, &why);
    if (!record && !why.isEmpty())
        m_unreadable.insert(kind, why);
    if (!record)
        return why.isEmpty() ? Result{Outcome::CustomerGone, {}} : Result{Outcome::CustomerUnreadable, why};
    m_names.insert({kind, message.customerid}, customername(*record));
    if (record->value(QStringLiteral("includeinprinting")).toInt() == 0)
        return {Outcome::Excluded, {}};
    // Only the file name counts: the template is taken from the letters folder, wherever it lay
    // when the letter was scheduled.
    const QString name = filenameofpath(message.letterpath);
    if (name.isEmpty())
        return {Outcome::NoTemplateName, {}};
    const std::optional<QString> source = templatesource(name, progress, &why);
    if (!source)
        return {Outcome::TemplateUnreadable, why};
    const QString merged = mergeletter(*source, *record, TagOrder::Listing, QString());
    LetterJob job;
    switch (recordletterjobs(unrecorded, message.messageid, &job, &why)) {
    case JobMark::taken:
        return {Outcome::Taken, {}};
    case JobMark::failed:
        return {Outcome::ScheduleLocked, why};
    case JobMark::marked:
        break;
    }
    unrecorded.reset();
    if (!printmerged(*rtf1, merged, margins)) {
        // The job never went out whole: the letter stays scheduled as it was.
        Result failed{Outcome::PrintFailed, printer().lasterror()};
        QString unmarkwhy;
        if (!unmarkletterjobs({job}, &unmarkwhy))
            failed.unmarkwhy = unmarkwhy.isEmpty() ? QStringLiteral("The schedule could not be written.") : unmarkwhy;
        return failed;
    }
    // Recorded before the next letter is looked at, so a pass cut between two jobs asks about neither;
    // when it cannot be, the next letter's mark carries it.
    if (recordletterjobs(job, std::nullopt) != JobMark::marked)
        unrecorded = job;
    return {Outcome::Printed, {}, job.token};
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

QString followupletters::who(const StoredMessage &message)
{
    const int kind = customerkindofletter(message.messagetype);
    const RecordStore customers(kind);
    const auto key = qMakePair(kind, message.customerid);
    QString name = m_names.value(key);
    if (!m_names.contains(key) && failedbefore(kind).isEmpty()) {
        QString why;
        const std::optional<QSqlRecord> record = customers.read(message.customerid, &why);
        if (record)
            m_names.insert(key, name = customername(*record));
        else if (why.isEmpty())
            m_names.insert(key, QString()); // gone: named by number
        else
            m_unreadable.insert(kind, why);
    }
    return name.isEmpty() ? QStringLiteral("%1 %2").arg(customers.kind().noun).arg(message.customerid) : name;
}

QString followupletters::failedbefore(int kind) const
{
    return m_unreadable.value(kind, m_unwritable.value(kind));
}

QString followupletters::describe(const StoredMessage &message)
{
    const QString file = filenameofpath(message.letterpath);
    return who(message) + QStringLiteral(": ") + (file.isEmpty() ? QStringLiteral("no letter file") : file);
}

void runfollowupletters()
{
    form<followupletters>().printfollowupletters();
}

} // namespace keldo
