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

// Brings the open file up to schemaversion, one step per version in one transaction each. False, with
// the reason, when a step fails or the file is newer than the program.
bool upgradeschema(const QSqlDatabase &db, const QString &filename, QString *error);

} // namespace keldo
