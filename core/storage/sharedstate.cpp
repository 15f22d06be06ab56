/*
 * Keeps the one SharedState behind a static pointer. state() creates it on first use, and
 * beginstate() replaces it after endstate() has closed the old one. Closing deletes the windows
 * first, then clears the lists and closes the databases.
 */
#include "core/storage/sharedstate.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

namespace keldo {

namespace {
std::unique_ptr<SharedState> &current()
{
    static std::unique_ptr<SharedState> instance;
    return instance;
}

void closewindows(SharedState &s)
{
    // Deleting through the QPointer; the map is cleared afterwards so no slot outlives its window.
    for (auto &[type, window] : s.windows)
        delete window.data();
    s.windows.clear();
}

void closedatabases(SharedState &s)
{
    for (ShownList *list : {&s.listings_rs, &s.prospect_rs, &s.sold_rs, &s.address_rs})
        list->clear();
    for (RecordList *list : {&s.zipcode_rs, &s.message_rs, &s.pref_rs})
        list->clear();
    for (Database *db :
         {&s.pref_db, &s.listings_db, &s.address_db, &s.prospect_db, &s.sold_db, &s.zipcode_db, &s.message_db})
        db->close();
}
} // namespace

SharedState &state()
{
    if (!current())
        current() = std::make_unique<SharedState>();
    return *current();
}

SharedState &beginstate()
{
    // The old state is closed completely before the new one is installed.
    endstate();
    current() = std::make_unique<SharedState>();
    return *current();
}

void endstate()
{
    if (!current())
        return;
    closewindows(*current());
    closedatabases(*current());
    current().reset();
}

bool hasstate()
{
    return current() != nullptr;
}

void endprogram(int exitcode)
{
    // The flags are set first, because exit only makes the event loop return.
    state().programended = true;
    state().exitcode = exitcode;
    QCoreApplication::exit(exitcode);
}

QString lettersfolder()
{
    return QDir(state().programfolder).filePath(QStringLiteral("letters"));
}

void forgetform(const QWidget *window)
{
    for (auto &[type, slot] : state().windows) {
        // Only the slot is cleared; the window itself is not deleted here.
        if (slot == window)
            slot = nullptr;
    }
}

} // namespace keldo
