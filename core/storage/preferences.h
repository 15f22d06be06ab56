#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace keldo {

// The preferences row in memory.
struct Preferences {
    qint32 address_counter = 0;
    qint32 listing_counter = 0;
    qint32 prospect_counter = 0;
    qint32 sold_counter = 0;
    QString tmargin, bmargin, lmargin, rmargin;
    int p_bdayschedule = 0; // 0 never, 1 ask each time, 2 always
    QString labeladjust;
    QString p_expire, p_bday, p_customer, p_prospect, p_inmarket;
    QString p_password; // its hashed form; empty while no password was ever set
    bool p_passwordprotect = false;
    QString salespersonname;
    QDate lastdate;
};

inline constexpr int featurecount = 22;

// The row and the feature captions into shared state. False with the reason when the row, one of its
// values or the features file is missing; a read of database.mdb that fails is told with its file.
bool loadpreferences(QString *error = nullptr);
// Stamps today as lastdate and writes every field back; a read or a write that fails is told with
// its file and reason.
bool savepreferences(QString *error = nullptr);

// The id protocol of every New command: reload, count up, save at once. Empty (with the reason) when
// the counter cannot grow or the row cannot be saved; then nothing has changed.
std::optional<qint32> takenewid(qint32 Preferences::*counter, QString *error = nullptr);
// The same for count ids at once (an import): the counter grows by count in one save; the last id.
std::optional<qint32> takenewids(qint32 Preferences::*counter, qint32 count, QString *error = nullptr);

// Data files of the data folder.
QString datafile(const QString &name); // the path of a file in the program's data folder

// Reads items under the files' reading rule: quoted items keep commas, others split at commas.
QStringList readitems(const QByteArray &content);
// A pick-list file's items, empty ones skipped; empty when the file cannot be read.
QStringList readpicklist(const QString &path, QString *error = nullptr);
// Writes a pick-list file from the multi-line box text as typed.
bool writepicklist(const QString &path, const QString &boxtext, QString *error = nullptr);
// Reads and writes the 22 feature captions.
bool readfeatures(const QString &path, QStringList *features, QString *error = nullptr);
bool writefeatures(const QString &path, const QStringList &features, QString *error = nullptr);

// Names of the data files.
inline const char *const featuresfile = "features.txt";
inline const char *const constructionfile = "construction.txt";
inline const char *const basementfile = "basement.txt";
inline const char *const garagefile = "garage.txt";
inline const char *const listingsourcefile = "listingsource.txt";

} // namespace keldo
