#pragma once

#include "scheduling/messagestore.h"

#include <QHash>
#include <QSet>
#include <QVector>
#include <QWidget>

#include <optional>

class QProgressDialog;
class QSqlRecord;

namespace keldo {

class RichTextBox;
struct LetterMargins;
struct ShortList;

// The daily follow-up letter batch: every scheduled letter whose date has come is merged with its
// customer, printed, stamped on the customer and taken off the schedule. A window that is never
// shown; rtf1 is its print buffer. Created on the first run and kept.
//
// One pass at a time per data folder, in whatever process: a pass holds letterpass.lock beside the
// schedule from its first look at the schedule to its last change, so the marks it finds were left by
// a pass that is gone.
//
// A letter is printed at most once: before its job is sent the schedule durably marks it as going out,
// only while it is still scheduled, with a token of this marking, and as printed as soon as the job has
// ended. The printed letters' customers are stamped together at the end, each stamp noted with its
// token in its customer database in the same transaction, and then the letters leave the schedule; a
// letter whose stamp could not be written stays on it, marked printed, for the next pass to stamp. A
// pass cut short leaves marked letters: the next pass finishes those printed, and asks the agent about
// those whose job went out. Only the agent's No takes a letter off unprinted.
class followupletters : public QWidget {
    Q_OBJECT
public:
    explicit followupletters(QWidget *parent = nullptr);

    RichTextBox *rtf1 = nullptr;

    // The whole pass, ending with one message box. Does nothing while a pass of this program is
    // running, and prints nothing, saying so, while one of another process holds the data folder.
    void printfollowupletters();
    static bool running();

private:
    // What became of one scheduled letter.
    enum class Outcome {
        Printed,
        CustomerGone,
        Excluded,
        NoTemplateName,
        TemplateUnreadable,
        PrintFailed,
        Taken,              // another printing marked or deleted it meanwhile: left alone
        ScheduleLocked,     // its job could not be marked as going out: not printed
        CustomerUnreadable, // its customer's database could not be read: not printed
    };
    struct Result {
        Outcome outcome;
        QString why;         // for a letter that stays scheduled
        qint64 token = 0;    // the marking of a letter printed
        QString unmarkwhy{}; // a failed job whose letter could not be put back on the schedule
    };
    // A line of a box saying what happened, with the letters it happened to listed under it.
    struct Said {
        QString text;
        QStringList letters{};
    };
    // What one pass did, for the boxes at its end. Each letter is listed once, under what happened to it.
    struct Pass {
        QString stopped; // that printing stopped, why, and how many letters stay scheduled
        QVector<Said> problems;
        QVector<StoredMessage> printed;
        QStringList finished; // letters of a pass cut short, finished now without printing
        QStringList kept;     // letters that could not be printed, with the reason
        QList<qint64> keptids;
        bool ended = false; // the program was asked to end: nothing more is asked or deleted
    };
    // unrecorded: the letter printed last, whose mark as printed goes with the next letter's mark.
    Result printone(const StoredMessage &message, const LetterMargins &margins, QProgressDialog &progress,
                    std::optional<LetterJob> &unrecorded);
    void printletters(const QVector<StoredMessage> &letters, const LetterMargins &margins, const QDate &today,
                      Pass &pass);
    struct Finished {
        QSet<qint64> left; // off the schedule: stamped, or with nobody to stamp
        QStringList gone;  // of those, the letters whose customer no longer exists
    };
    // Stamps the customers of printed letters, once per marking however often it runs for one, and
    // takes the letters stamped, or whose customer is gone, off the schedule. The others stay marked,
    // for the next pass to stamp; those still marked going out (their mark as printed failed, for
    // markwhy) are asked about by the next pass.
    Finished finishprinted(const QVector<StoredMessage> &printed, const QDate &today, QVector<Said> &problems,
                           const QString &markwhy = QString());
    // Letters a pass sent and did not finish: those printed are finished; for those perhaps printed,
    // one question: Yes prints them again, No takes them off the schedule, and dismissing it leaves them
    // for the next pass. False when the pass must stop.
    bool settleunfinished(QVector<StoredMessage> &letters, const QDate &today, Pass &pass);
    // The boxes that end a pass.
    void endpass(const Pass &pass);
    // The lines of the box of a pass's problems, and its details when some letters are left out of the
    // lines: that printing stopped and every count are in the lines, a few letters under each.
    static ShortList problemlines(const Pass &pass);
    // A template's normalised source, read once per pass; empty, with the reason, when it cannot be
    // loaded.
    std::optional<QString> templatesource(const QString &name, QProgressDialog &progress, QString *why);
    // "Ann Lee", or "Listing 5" when the customer has no name or its database failed in this pass.
    QString who(const StoredMessage &message);
    // "Ann Lee: Thank You.rtf", what the agent knows a scheduled letter by.
    QString describe(const StoredMessage &message);
    // Why the customer database of a kind failed earlier in this pass; empty when it has not.
    QString failedbefore(int kind) const;

    struct Template {
        std::optional<QString> source;
        QString why;
    };
    QHash<QString, Template> m_templates;
    // The customers' names as read in this pass, by kind and id, so a letter is named even once its
    // customer's database cannot be read.
    QHash<QPair<int, qint64>, QString> m_names;
    // The customer databases that failed in this pass, by kind, with the reason. None is asked again in
    // the pass, so a database another program holds costs one busy wait, not one per letter.
    QHash<int, QString> m_unreadable; // its letters are not printed
    QHash<int, QString> m_unwritable; // its stamps wait for the next pass
};

// Runs the pass of the one batch instance (the main window's button and daily question).
void runfollowupletters();

} // namespace keldo
