#pragma once

#include <QHash>
#include <QVector>
#include <QWidget>

#include <optional>

class QProgressDialog;
class QSqlRecord;

namespace keldo {

class RichTextBox;
struct LetterMargins;
struct StoredMessage;

// The daily follow-up letter batch: every scheduled letter whose date has come is merged with its
// customer, printed, stamped on the customer and taken off the schedule. A window that is never
// shown; rtf1 is its print buffer. Created on the first run and kept.
//
// A letter is printed at most once: before its job is sent the schedule durably marks it as going out
// (and the letter before it as printed, in the same change). The printed letters' customers are
// stamped together at the end, each stamp noted in its customer database in the same transaction,
// and then the letters leave the schedule. A pass cut short leaves marked letters: the next pass
// finishes those printed, and asks the agent about those whose job went out.
class followupletters : public QWidget {
    Q_OBJECT
public:
    explicit followupletters(QWidget *parent = nullptr);

    RichTextBox *rtf1 = nullptr;

    // The whole pass, ending with one message box. Does nothing while a pass is running, so no
    // letter can be printed twice.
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
        ScheduleLocked // its job could not be marked as going out: not printed
    };
    struct Result {
        Outcome outcome;
        QString why; // for a letter that stays scheduled
    };
    // unrecorded: the letter printed last, whose mark as printed goes with the next letter's mark.
    Result printone(const StoredMessage &message, const LetterMargins &margins, QProgressDialog &progress,
                    std::optional<qint64> &unrecorded);
    // Stamps the customers of printed letters, once per letter however often it runs for one, and
    // takes the letters off the schedule. Returns what the agent must be told.
    QStringList finishprinted(const QVector<StoredMessage> &printed, const QDate &today);
    // Letters a pass sent and did not finish: those printed are finished; for those perhaps printed,
    // one question: Yes prints them again, No takes them off the schedule. False when the pass must
    // stop.
    bool settleunfinished(QVector<StoredMessage> &letters, const QDate &today, QStringList &problems);
    // A template's normalised source, read once per pass; empty, with the reason, when it cannot be
    // loaded.
    std::optional<QString> templatesource(const QString &name, QProgressDialog &progress, QString *why);
    // "Ann Lee: Thank You.rtf", what the agent knows a scheduled letter by.
    QString describe(const StoredMessage &message) const;

    struct Template {
        std::optional<QString> source;
        QString why;
    };
    QHash<QString, Template> m_templates;
};

// Runs the pass of the one batch instance (the main window's button and daily question).
void runfollowupletters();

} // namespace keldo
