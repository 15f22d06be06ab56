#pragma once

#include "core/ui/dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QVariant>

#include <functional>

namespace keldo::test {

// A dialog service that records every question and answers from a script. Unscripted confirm and
// yes/no questions answer yes; unscripted file dialogs are cancelled; print dialogs accept.
class ScriptedDialogs : public DialogService {
public:
    struct Call {
        // "message", "confirm", "yesno", "yesnocancel", "open", "save", "print", "printsetup", "date"
        QString kind;
        QString title;
        QString text;
        QString detail{}; // the scrolled list of a box that has one
    };

    QList<Call> calls;
    // bool for confirm/yesno/print, QString for file dialogs, QDate for dates, Answer for yes/no/cancel,
    // Reply (or bool) for yes/no/dismissed
    QQueue<QVariant> answers;
    bool printselection = false;
    // Where the last file dialog started, and its filter.
    QString lastfolder, lastfilter;
    // Runs while a question (confirm, yes/no, yes/no/cancel) waits for its answer, as events of the
    // box's own loop would: a tick, a signal.
    std::function<void(const Call &asked)> whileasked;

    void message(QWidget *, const QString &title, const QString &text) override;
    bool confirm(QWidget *, const QString &title, const QString &text) override;
    bool askyesno(QWidget *, const QString &title, const QString &text) override;
    // Unscripted: Yes.
    Answer askyesnocancel(QWidget *, const QString &title, const QString &text) override;
    // Recorded as "yesno"; answers a bool (true Yes) or a Reply from the script, Yes unscripted.
    Reply askyesnoordismiss(QWidget *, const QString &title, const QString &text, const QString &detail) override;
    // Recorded as "message".
    void messagewithdetail(QWidget *, const QString &title, const QString &text, const QString &detail) override;
    QString openfile(QWidget *, const QString &title, const QString &folder, const QString &filter) override;
    QString savefile(QWidget *, const QString &title, const QString &folder, const QString &filter) override;
    bool printdialog(QWidget *, QPrinter *printer, bool offerselection, bool *selectiononly) override;
    // Records "printsetup" and answers from the script (OK unscripted), leaving the printer as it is.
    bool printersetup(QWidget *, QPrinter *printer) override;
    // Answers a QDate, or (unscripted) empty text as if the picker was left.
    QVariant pickdate(QWidget *) override;

    // The texts of the calls, in order ("Title: text").
    QStringList texts() const;
    void reset()
    {
        calls.clear();
        answers.clear();
    }

private:
    QVariant nextanswer(const QVariant &fallback);
    // Records the question and lets whileasked run.
    void ask(const Call &call);
};

} // namespace keldo::test
