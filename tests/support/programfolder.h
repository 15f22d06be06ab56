#pragma once

#include "scripteddialogs.h"

#include <QDateTime>
#include <QTemporaryDir>

namespace keldo::test {

// A temporary copy of the data and letters a new program folder gets, with a fresh shared state, a
// fixed clock and scripted dialogs. Tests make one per test function.
class ProgramFolder {
public:
    // Copies the shipped files; opens the databases and reads the preferences unless told not to.
    explicit ProgramFolder(bool open = true, const QDateTime &now = QDateTime(QDate(2025, 6, 16), QTime(9, 0)));
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder &) = delete;
    ProgramFolder &operator=(const ProgramFolder &) = delete;

    QString path() const { return dir_.path(); }
    QString datapath(const QString &name) const;
    ScriptedDialogs &dialogs() { return *dialogs_; }

    // Sets the fixed clock.
    static void setnow(const QDateTime &now);

    // Runs SQL on a database file of the copy, outside the program's connections (for fixtures).
    void sql(const QString &database, const QString &statement, const QVariantList &params = {}) const;
    QVariant sqlvalue(const QString &database, const QString &statement, const QVariantList &params = {}) const;

private:
    QTemporaryDir dir_;
    ScriptedDialogs *dialogs_ = nullptr;
};

// The built program (and, for a start that gets as far as the main window, its timer library and
// registry) beside the folder's data, so that it starts from there.
bool placeprogram(const QString &folder, bool withtimers = false);

// Windows unloaded by their own buttons are deleted once their event has been handled.
void flushdeletes();

} // namespace keldo::test
