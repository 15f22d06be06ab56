#include "scheduling/messagecheck.h"

#include "core/storage/clock.h"
#include "core/storage/sharedstate.h"
#include "core/ui/dialogs.h"
#include "scheduling/generalmessage.h"
#include "scheduling/messagestore.h"

namespace keldo {

namespace {

// What the agent has been told that the due check cannot do on the open messages database: read the
// due reminders, or mark them shown. Each is told once, and again only after that step has worked
// since: a file held by another program for an hour would otherwise bring a box a minute.
struct Trouble {
    QString connection;
    bool readtold = false;
    bool marktold = false;
};

Trouble &trouble()
{
    static Trouble told;
    const QString connection = state().message_db.handle().connectionName();
    if (told.connection != connection)
        told = Trouble{connection};
    return told;
}

void tellonce(bool Trouble::*told, const QString &text)
{
    if (trouble().*told)
        return;
    // Before the box: the next tick may come while it is open.
    trouble().*told = true;
    errorbox(text);
}

} // namespace

void checkmessages()
{
    const Database &db = state().message_db;
    QString error;
    const std::optional<QVector<StoredMessage>> due = duemessages(clock::now(), &error);
    if (!due) {
        tellonce(&Trouble::readtold,
                 readfailure(db, QStringLiteral("the messages"), error)
                     + QStringLiteral("\n\nThe reminders that are due will pop up once it can be read again."));
        return;
    }
    trouble().readtold = false;
    for (const StoredMessage &message : *due) {
        // Seen before its window opens, so no later check opens a second window for it. One that
        // cannot be marked stays unseen for a later check, as do the rest: they would fail alike.
        if (!setmessageflag(message.messageid, true, &error)) {
            tellonce(&Trouble::marktold, writefailure(db, QStringLiteral("mark the reminders due as shown"), error)
                                             + QStringLiteral("\n\nThey will pop up once it can be written again."));
            return;
        }
        trouble().marktold = false;
        StoredMessage shown = message;
        shown.messageflag = true;
        openmessagewindow(shown);
    }
}

} // namespace keldo
