#include "scheduling/messagecheck.h"

#include "core/storage/clock.h"
#include "core/storage/sharedstate.h"
#include "core/ui/dialogs.h"
#include "scheduling/generalmessage.h"
#include "scheduling/messagestore.h"

#include <QFileInfo>

namespace keldo {

namespace {

// Whether the agent has been told that the due check cannot do its work on the open messages
// database. Told once, the check keeps quiet at every tick until one gets through again: a file held
// by another program for an hour would otherwise bring a box a minute.
struct Trouble {
    QString connection;
    bool told = false;
};

bool &toldoftrouble()
{
    static Trouble trouble;
    const QString connection = state().message_db.handle().connectionName();
    if (trouble.connection != connection)
        trouble = Trouble{connection, false};
    return trouble.told;
}

void tellonce(const QString &text)
{
    bool &told = toldoftrouble();
    if (told)
        return;
    // Before the box: the next tick may come while it is open.
    told = true;
    errorbox(text);
}

} // namespace

void checkmessages()
{
    const Database &db = state().message_db;
    QString error;
    const std::optional<QVector<StoredMessage>> due = duemessages(clock::now(), &error);
    if (!due) {
        tellonce(readfailure(db, QStringLiteral("the messages"), error)
                 + QStringLiteral("\n\nThe reminders that are due will pop up once it can be read again."));
        return;
    }
    for (const StoredMessage &message : *due) {
        // Seen before its window opens, so no later check opens a second window for it. One that
        // cannot be marked stays unseen for a later check, as do the rest: they would fail alike.
        if (!setmessageflag(message.messageid, true, &error)) {
            tellonce(QStringLiteral("KELDO could not note in %1 that the reminders due are shown (another program may "
                                    "be using it): %2\n\nThey will pop up once it can be written again.")
                         .arg(QFileInfo(db.path()).fileName(), error));
            return;
        }
        openmessagewindow(message);
    }
    toldoftrouble() = false;
}

} // namespace keldo
