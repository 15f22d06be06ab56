#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Work kept at an end of the run with nobody to ask (a signal, the display gone, a logout that allows
// no questions) goes to the folder "recovered" in the program folder, never over a file of the
// agent's, and the next start names each copy once.
namespace keldo {

QString recoveryfolder();

// A path in the recovery folder, named after the work ("Document 1" gives "Document 1.rtf") and taken
// by no file yet ("Document 1 (2).rtf"). Empty, with the reason, when the folder cannot be made.
QString newrecoverypath(const QString &name, const QString &suffix, QString *error);

// Notes the copy for the next start to name; false, with the reason, when the note was not written.
bool noterecoverycopy(const QString &path, QString *error);

// The copies noted since the last start named them. Empty when there are none; nothing, with the
// reason, when the note cannot be read.
std::optional<QStringList> notedrecoverycopies(QString *error);
// The copies were named: the note is removed. False, with the reason, when it could not be.
bool forgetrecoverycopies(QString *error);

} // namespace keldo
