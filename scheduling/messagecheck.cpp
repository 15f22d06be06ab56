#include "scheduling/messagecheck.h"

#include "core/storage/clock.h"
#include "core/storage/sharedstate.h"
#include "scheduling/generalmessage.h"
#include "scheduling/messagestore.h"

namespace keldo {

void checkmessages()
{
    SharedState &s = state();
    const QDateTime now = clock::now();
    if (!openduemessages(now))
        return;
    const QVector<QVariant> due = s.message_rs.keys();
    for (const QVariant &key : due) {
        // Seen before its window opens, so no later check opens a second window for it.
        if (!setmessageflag(key.toLongLong(), true))
            continue;
        if (const std::optional<StoredMessage> message = readmessage(key.toLongLong()))
            openmessagewindow(*message);
    }
}

} // namespace keldo
