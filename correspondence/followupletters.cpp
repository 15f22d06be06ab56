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

#include <QDir>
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
    const LetterMargins margins = preferencemargins();
    const bool anyletter = std::any_of(due->begin(), due->end(),
                                       [](const StoredMessage &m) { return customerkindofletter(m.messagetype) > 0; });
    if (anyletter && !marginsleaveroom(margins)) {
        errorbox(QLatin1StringView(nomarginroom));
        return;
    }

    // The agent sees a long pass go on, and cannot stop it halfway.
    QProgressDialog progress(QStringLiteral("Printing scheduled letters..."), QString(), 0,
                             static_cast<int>(due->size()));
    makeprogressbox(progress, QStringLiteral("Print Scheduled Letters"), false);

    // Each template is read from its file once per pass, as it is stored now.
    m_templates.clear();
    const QuietPrintFailures quiet;
    int printed = 0, kept = 0;
    QStringList problems;
    for (qsizetype i = 0; i < due->size(); ++i) {
        progress.setValue(static_cast<int>(i));
        const StoredMessage &message = (*due)[i];
        if (customerkindofletter(message.messagetype) == 0)
            continue; // general reminders pop up on their own and are never deleted here
        QString stampfailure;
        const Outcome outcome = printone(message, today, margins, &stampfailure);
        if (outcome == Outcome::TemplateUnreadable || outcome == Outcome::PrintFailed) {
            ++kept;
            continue;
        }
        if (outcome == Outcome::Printed)
            ++printed;
        if (!stampfailure.isEmpty())
            problems << stampfailure;
        if (!deletemessage(message.messageid))
            problems << QStringLiteral("A letter dated %1 could not be taken off the schedule.")
                            .arg(datetext(message.messagedate));
    }
    progress.setValue(static_cast<int>(due->size()));

    if (!problems.isEmpty())
        errorbox(problems.join(u'\n'));
    if (kept > 0)
        messagebox(QStringLiteral("%1 Letters could not be printed and stay scheduled").arg(kept));
    messagebox(QStringLiteral("%1 Letters Printed").arg(printed));
}

followupletters::Outcome followupletters::printone(const StoredMessage &message, const QDate &today,
                                                   const LetterMargins &margins, QString *stampfailure)
{
    const int kind = customerkindofletter(message.messagetype);
    const RecordStore customers(kind);
    const QSqlRecord record = customers.read(message.customerid).value_or(QSqlRecord());
    if (record.isEmpty())
        return Outcome::CustomerGone;
    if (record.value(QStringLiteral("includeinprinting")).toInt() == 0)
        return Outcome::Excluded;
    // Only the file name counts: the template is taken from the letters folder, wherever it lay
    // when the letter was scheduled.
    const QString name = filenameofpath(message.letterpath);
    if (name.isEmpty())
        return Outcome::NoTemplateName;
    const std::optional<QString> source = templatesource(name);
    if (!source)
        return Outcome::TemplateUnreadable;
    const QString merged = mergeletter(*source, record, TagOrder::Listing, QString());
    if (!printmerged(*rtf1, merged, margins))
        return Outcome::PrintFailed;
    QString error;
    if (!customers.stampcontact(message.customerid, today, message.messagetext, &error)) {
        *stampfailure = QStringLiteral("The letter to %1 was printed, but the contact date and history could not be "
                                       "written. %2")
                            .arg(customername(record), error);
        return Outcome::PrintedNotStamped;
    }
    return Outcome::Printed;
}

std::optional<QString> followupletters::templatesource(const QString &name)
{
    const auto known = m_templates.constFind(name);
    if (known != m_templates.cend())
        return *known;
    std::optional<QString> source;
    if (loadtemplate(*rtf1, QDir(lettersfolder()).filePath(name)))
        source = rtf1->textrtf();
    m_templates.insert(name, source);
    return source;
}

void runfollowupletters()
{
    form<followupletters>().printfollowupletters();
}

} // namespace keldo
