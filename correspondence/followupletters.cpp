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

followupletters::~followupletters() = default;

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
        followupletters *batch;
        ~Release()
        {
            batch->m_attached.clear();
            batchrunning = false;
        }
    } release{this};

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
    if (!settleunfinished(letters))
        return;

    // The agent sees a long pass go on, and cannot stop it halfway.
    QProgressDialog progress(QStringLiteral("Printing scheduled letters..."), QString(), 0,
                             static_cast<int>(letters.size()));
    makeprogressbox(progress, QStringLiteral("Print Scheduled Letters"), false);

    // Each template is read from its file once per pass, as it is stored now.
    m_templates.clear();
    const QuietPrintFailures quiet;
    int printed = 0;
    QStringList problems, kept;
    QList<qint64> keptids;
    qsizetype i = 0;
    for (; i < letters.size(); ++i) {
        progress.setValue(static_cast<int>(i));
        const StoredMessage &message = letters[i];
        const Result result = printone(message, today, margins, progress);
        switch (result.outcome) {
        case Outcome::Printed:
            ++printed;
            break;
        case Outcome::PrintedNotStamped:
            ++printed;
            problems << result.why;
            break;
        case Outcome::TemplateUnreadable:
        case Outcome::PrintFailed:
            kept << describe(message) + QStringLiteral(" (") + result.why + u')';
            keptids << message.messageid;
            break;
        case Outcome::CustomerGone:
        case Outcome::Excluded:
        case Outcome::NoTemplateName:
            if (!deletemessage(message.messageid))
                problems << QStringLiteral("A letter dated %1 could not be taken off the schedule.")
                                .arg(datetext(message.messagedate));
            break;
        case Outcome::ScheduleLocked:
            break;
        }
        if (result.outcome == Outcome::ScheduleLocked) {
            problems << QStringLiteral("The messages database could not be changed, so printing stopped. The %1 "
                                       "letters not printed stay scheduled.\n%2")
                            .arg(letters.size() - i)
                            .arg(result.why);
            break;
        }
    }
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
    messagebox(QStringLiteral("%1 Letters Printed").arg(printed));
}

bool followupletters::settleunfinished(QVector<StoredMessage> &letters)
{
    QStringList names;
    QList<qint64> ids;
    for (const StoredMessage &message : std::as_const(letters)) {
        if (message.jobstarted) {
            names << describe(message);
            ids << message.messageid;
        }
    }
    if (ids.isEmpty())
        return true;
    const bool again = dialogs().askyesno(
        nullptr, QStringLiteral("Message"),
        QStringLiteral("KELDO stopped while these letters were being printed. They may have come out of the "
                       "printer already:\n\n%1\n\nPrint them again? No takes them off the schedule.")
            .arg(bulleted(names)));
    if (again)
        return true;
    QString error;
    if (!deletemessages(ids, &error)) {
        errorbox(QStringLiteral("The letters could not be taken off the schedule. Nothing was printed. %1").arg(error));
        return false;
    }
    letters.removeIf([](const StoredMessage &m) { return m.jobstarted; });
    return true;
}

followupletters::Result followupletters::printone(const StoredMessage &message, const QDate &today,
                                                  const LetterMargins &margins, QProgressDialog &progress)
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
    if (!markletterjob(message.messageid, true, &why))
        return {Outcome::ScheduleLocked, why};
    if (!printmerged(*rtf1, merged, margins)) {
        // The job never went out whole: the letter is as it was, and stays scheduled unmarked.
        markletterjob(message.messageid, false);
        return {Outcome::PrintFailed, printer().lasterror()};
    }
    return stampandremove(message, today, customername(record));
}

followupletters::Result followupletters::stampandremove(const StoredMessage &message, const QDate &today,
                                                        const QString &name)
{
    const int kind = customerkindofletter(message.messagetype);
    const RecordStore customers(kind);
    std::unique_ptr<AttachedSchedule> &attached = m_attached[kind];
    if (!attached)
        attached = std::make_unique<AttachedSchedule>(customers.database());
    QString error;
    const bool stamped =
        attached->isattached()
            ? customers.stampcontact(message.customerid, today, message.messagetext, &error,
                                     [&](QString *why) { return attached->deletemessage(message.messageid, why); })
            : customers.stampcontact(message.customerid, today, message.messagetext, &error)
                  && deletemessage(message.messageid);
    if (stamped)
        return {Outcome::Printed, {}};
    QString why = QStringLiteral("The letter to %1 was printed, but the contact date and history could not be "
                                 "written. %2")
                      .arg(name, error);
    // It went out: off the schedule, so it is not printed again.
    if (!deletemessage(message.messageid))
        why += QStringLiteral(" It could not be taken off the schedule either; the next printing will ask about it.");
    return {Outcome::PrintedNotStamped, why};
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
