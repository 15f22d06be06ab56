#pragma once

#include <QDate>
#include <QString>

#include <cstddef>

class QWidget;

namespace keldo {

// One day of a planner year file, byte for byte as it is stored: fixed-width Windows-1252 texts
// padded with blanks on the right, done marks "1" or "0", no padding between the fields.
struct plannerdayrec {
    static constexpr int slotcount = 60; // quarter hours from 7:00 AM to 9:45 PM
    static constexpr int taskcount = 80;
    static constexpr int textwidth = 100;
    static constexpr int linkwidth = 8;

    char slottext[slotcount][textwidth];
    char slotlink[slotcount][linkwidth];
    char daynotes[textwidth];
    char tasktext[taskcount][textwidth];
    char taskdone[taskcount];
    char tasklink[taskcount][linkwidth];

    // A day with blanks in every text and link and "0" in every done mark.
    static plannerdayrec blank();

    // Texts as stored, without leading and trailing blanks.
    QString slot(int i) const;
    QString slotlinkcode(int i) const;
    QString notes() const;
    QString task(int j) const;
    // Only "1" marks a line done; any other byte (a damaged file) reads as not done.
    bool done(int j) const { return taskdone[j] == '1'; }
    QString tasklinkcode(int j) const;

    // Each text is cut to its field and padded with blanks; a character the code page lacks is
    // stored as "?".
    void setslot(int i, const QString &text);
    void setslotlink(int i, const QString &link);
    void setnotes(const QString &text);
    void settask(int j, const QString &text);
    void setdone(int j, bool done) { taskdone[j] = done ? '1' : '0'; }
    void settasklink(int j, const QString &link);
};

inline constexpr qint64 plannerrecordsize = 15300;
inline constexpr int plannerrecords = 366;
inline constexpr qint64 plannerfilesize = plannerrecordsize * plannerrecords; // 5,599,800

static_assert(sizeof(plannerdayrec) == plannerrecordsize);
static_assert(offsetof(plannerdayrec, slotlink) == 6000);
static_assert(offsetof(plannerdayrec, daynotes) == 6480);
static_assert(offsetof(plannerdayrec, tasktext) == 6580);
static_assert(offsetof(plannerdayrec, taskdone) == 14580);
static_assert(offsetof(plannerdayrec, tasklink) == 14660);

// The one day record of the run, the only buffer between the year files and the planner window.
plannerdayrec &plannerday();

// The date's record number in its year file: 1 for 1 January, 365 or 366 for 31 December.
qint16 dayofyear(const QDate &date);

// "P2024.FIL", and its path in the data folder.
QString plannerfilename(int year);
QString plannerfilepath(const QDate &date);

// Reads the date's record into plannerday(). A missing year file is first created whole, with
// blank records, after the notice "Creating Planner Database". Bytes past the end of a short file
// read as blank. On a failure the error names the file and the reason, plannerday() is left as it
// was and the result is false.
bool loadplannerday(const QDate &date, QWidget *parent = nullptr);

// Writes plannerday() as the date's record, in place: the file is opened for reading and writing,
// never truncated. A missing file is created whole first; a short one is first extended with blank
// records to its full size. On a failure the error names the file and the reason (false).
bool saveplannerday(const QDate &date, QWidget *parent = nullptr);
// The same without a box: *error says what the agent is to be told, for a caller that asks in one box
// what to do about it.
bool writeplannerday(const QDate &date, QString *error);

} // namespace keldo
