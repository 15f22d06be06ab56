#pragma once

#include <QHash>
#include <QWidget>

#include <optional>

class QSqlRecord;

namespace keldo {

class RichTextBox;
struct LetterMargins;
struct StoredMessage;

// The daily follow-up letter batch: every scheduled letter whose date has come is merged with its
// customer, printed, stamped on the customer and taken off the schedule. A window that is never
// shown; rtf1 is its print buffer. Created on the first run and kept.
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
    // What became of one scheduled letter. Those that stay are kept on the schedule.
    enum class Outcome {
        Printed,
        PrintedNotStamped,
        CustomerGone,
        Excluded,
        NoTemplateName,
        TemplateUnreadable,
        PrintFailed
    };
    Outcome printone(const StoredMessage &message, const QDate &today, const LetterMargins &margins,
                     QString *stampfailure);
    // A template's normalised source, read once per pass; empty when it cannot be loaded.
    std::optional<QString> templatesource(const QString &name);

    QHash<QString, std::optional<QString>> m_templates;
};

// Runs the pass of the one batch instance (the main window's button and daily question).
void runfollowupletters();

} // namespace keldo
