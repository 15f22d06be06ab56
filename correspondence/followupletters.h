#pragma once

#include <QHash>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

class QProgressDialog;
class QSqlRecord;

namespace keldo {

class RichTextBox;
struct LetterMargins;
struct StoredMessage;
class AttachedSchedule;

// The daily follow-up letter batch: every scheduled letter whose date has come is merged with its
// customer, printed, stamped on the customer and taken off the schedule. A window that is never
// shown; rtf1 is its print buffer. Created on the first run and kept.
//
// A letter is printed at most once: before its job is sent the schedule durably marks it as going out,
// and its contact stamp and its removal from the schedule commit together afterwards. A letter still
// marked when a pass begins was cut off mid-way (the program ended), and the agent decides.
class followupletters : public QWidget {
    Q_OBJECT
public:
    explicit followupletters(QWidget *parent = nullptr);
    ~followupletters() override;

    RichTextBox *rtf1 = nullptr;

    // The whole pass, ending with one message box. Does nothing while a pass is running, so no
    // letter can be printed twice.
    void printfollowupletters();
    static bool running();

private:
    // What became of one scheduled letter.
    enum class Outcome {
        Printed,
        PrintedNotStamped,
        CustomerGone,
        Excluded,
        NoTemplateName,
        TemplateUnreadable,
        PrintFailed,
        ScheduleLocked // its job could not be marked as going out: not printed
    };
    struct Result {
        Outcome outcome;
        QString why; // for a letter that stays scheduled or was not stamped
    };
    Result printone(const StoredMessage &message, const QDate &today, const LetterMargins &margins,
                    QProgressDialog &progress);
    // Stamps the customer and takes the printed letter off the schedule, together when it can.
    Result stampandremove(const StoredMessage &message, const QDate &today, const QString &name);
    // Letters a pass sent and did not finish: one question, Yes prints them again, No takes them off
    // the schedule. False when the pass must stop.
    bool settleunfinished(QVector<StoredMessage> &letters);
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
    std::map<int, std::unique_ptr<AttachedSchedule>> m_attached; // per customer kind, for one pass
};

// Runs the pass of the one batch instance (the main window's button and daily question).
void runfollowupletters();

} // namespace keldo
