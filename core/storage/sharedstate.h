#pragma once

#include "core/storage/database.h"
#include "core/storage/preferences.h"
#include "core/storage/viewread.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <array>
#include <map>
#include <typeindex>

namespace keldo {

// Everything more than one window uses. One object for the whole run; tests make a fresh one per test.
struct SharedState {
    QString programfolder;

    // Open databases, set once at start-up.
    Database pref_db, listings_db, address_db, prospect_db, sold_db, zipcode_db, message_db;

    // Current views, and each record window's list together with how its view was read: its printouts
    // take the list only when it is the view read whole.
    View listings_sql, prospect_sql, sold_sql, address_sql;
    ShownList listings_rs, prospect_rs, sold_rs, address_rs;
    RecordList zipcode_rs, message_rs, pref_rs;

    // Preferences in memory and the products of start-up.
    Preferences prefs;
    QStringList features;              // 22 captions
    std::array<quint8, 31> labelcol{}; // index 1 to 30
    std::array<quint8, 31> labelrow{};
    quint8 printerok = 0;

    // Record-window flags.
    bool listings_firstload = false, prospect_firstload = false, address_firstload = false, sold_firstload = false;
    bool listings_newrecord = false, prospect_newrecord = false, sold_newrecord = false;

    // Codes and texts one window leaves for another.
    quint8 lettermode = 0;
    quint8 labelsource = 0;
    quint8 newmessagetype = 0;
    QVariant chosendate; // a QDate, or empty text when the picker was left without one
    QString appointmentfirst, appointmentlast, appointmentphone, appointmentlink, appointmenttext;
    bool appointmentpending = false;
    QString lettertemplate;

    // Set when the program was told to end (EXIT, close box, failed start-up).
    bool programended = false;
    int exitcode = 0;

    // Windows that exist once: created on first use, freed when unloaded.
    std::map<std::type_index, QPointer<QWidget>> windows;
};

// The current shared state. begin() replaces it with a fresh one (closing the old windows and
// databases); end() drops it.
SharedState &state();
SharedState &beginstate();
void endstate();
bool hasstate();

// The single instance of a window, created (its constructor runs its load) on first use. Windows
// that unload themselves set Qt::WA_DeleteOnClose, so the next use creates a fresh one.
template <class W> W &form()
{
    QPointer<QWidget> &slot = state().windows[std::type_index(typeid(W))];
    if (!slot)
        slot = new W();
    return *static_cast<W *>(slot.data());
}

// The instance when it is loaded, or null.
template <class W> W *loadedform()
{
    auto &windows = state().windows;
    const auto it = windows.find(std::type_index(typeid(W)));
    return it == windows.end() ? nullptr : static_cast<W *>(it->second.data());
}

// Frees a window so its next use loads a fresh one.
template <class W> void unloadform()
{
    if (W *window = loadedform<W>())
        delete window;
}

// Releases the window's slot, so the next use of its kind loads a fresh one.
void forgetform(const QWidget *window);

// Ends the program: the event loop stops, no other window's close handler runs.
void endprogram(int exitcode = 0);

// The folder of letter templates beside the program, where the letter file dialogs start.
QString lettersfolder();

} // namespace keldo
