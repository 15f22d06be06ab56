#pragma once

#include <QSqlDatabase>
#include <QString>

// The schema versions of the data folder's database files. A file records its version in
// PRAGMA user_version; opening an older file brings it up to date step by step, and a file written by
// a newer program is refused, so this program never works on a layout it does not know.
namespace keldo {

// The version this program writes for the database file of this name (1 for a file never upgraded;
// 0 for a name that is no file of the data folder, whose layout is not checked).
int schemaversion(const QString &filename);

// Brings the open file up to schemaversion, version by version: all steps of one version and the
// version itself in one transaction, so a file is always at a layout it fully has. False, with the
// reason, when a step fails (the file stays at the last version it reached) or the file is newer than
// the program.
bool upgradeschema(const QSqlDatabase &db, const QString &filename, QString *error);

} // namespace keldo
