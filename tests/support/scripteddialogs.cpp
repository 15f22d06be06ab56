/*
 * Stands in for the program's dialog boxes in tests, recording each call in calls as a kind,
 * title, text and optional detail. Questions, print and file dialogs take their reply from the
 * front of the answers queue and use a fixed default once it is empty. Only confirm, yes/no and
 * yes/no/cancel questions go through ask, which also runs whileasked. Messages record and return
 * without touching the queue. File dialogs also keep the folder and filter they were given.
 */
#include "scripteddialogs.h"

namespace keldo::test {

QVariant ScriptedDialogs::nextanswer(const QVariant &fallback)
{
    // One queue serves every kind of dialog, so a script must list its answers in the order the
    // dialogs are asked.
    return answers.isEmpty() ? fallback : answers.dequeue();
}

void ScriptedDialogs::ask(const Call &call)
{
    calls.append(call);
    // whileasked runs after the question is in calls and before its answer is dequeued, so it may
    // still queue that answer.
    if (whileasked)
        whileasked(call);
}

void ScriptedDialogs::message(QWidget *, const QString &title, const QString &text)
{
    // A message neither runs whileasked nor uses up a scripted answer.
    calls.append({QStringLiteral("message"), title, text});
}

bool ScriptedDialogs::confirm(QWidget *, const QString &title, const QString &text)
{
    ask({QStringLiteral("confirm"), title, text});
    return nextanswer(true).toBool();
}

bool ScriptedDialogs::askyesno(QWidget *, const QString &title, const QString &text)
{
    ask({QStringLiteral("yesno"), title, text});
    return nextanswer(true).toBool();
}

DialogService::Answer ScriptedDialogs::askyesnocancel(QWidget *, const QString &title, const QString &text)
{
    ask({QStringLiteral("yesnocancel"), title, text});
    // The default is wrapped in a QVariant so that value<Answer>() reads it back.
    return nextanswer(QVariant::fromValue(Answer::yes)).value<Answer>();
}

DialogService::Reply ScriptedDialogs::askyesnoordismiss(QWidget *, const QString &title, const QString &text,
                                                        const QString &detail)
{
    ask({QStringLiteral("yesno"), title, text, detail});
    const QVariant answer = nextanswer(true);
    // A bool from the script maps true to Yes and false to No; the unscripted default true
    // therefore gives Yes, and any other entry is read as a Reply.
    if (answer.typeId() == QMetaType::Bool)
        return answer.toBool() ? Reply::yes : Reply::no;
    return answer.value<Reply>();
}

void ScriptedDialogs::messagewithdetail(QWidget *, const QString &title, const QString &text, const QString &detail)
{
    calls.append({QStringLiteral("message"), title, text, detail});
}

QString ScriptedDialogs::openfile(QWidget *, const QString &title, const QString &folder, const QString &filter)
{
    // The text stays empty; the folder and filter are kept in lastfolder and lastfilter.
    calls.append({QStringLiteral("open"), title, QString()});
    lastfolder = folder;
    lastfilter = filter;
    // Unscripted, the empty path reads as a cancelled dialog.
    return nextanswer(QString()).toString();
}

QString ScriptedDialogs::savefile(QWidget *, const QString &title, const QString &folder, const QString &filter)
{
    calls.append({QStringLiteral("save"), title, QString()});
    lastfolder = folder;
    lastfilter = filter;
    return nextanswer(QString()).toString();
}

bool ScriptedDialogs::printdialog(QWidget *, QPrinter *, bool, bool *selectiononly)
{
    calls.append({QStringLiteral("print"), QString(), QString()});
    // selectiononly may be null; when it is given, it gets printselection.
    if (selectiononly)
        *selectiononly = printselection;
    return nextanswer(true).toBool();
}

bool ScriptedDialogs::printersetup(QWidget *, QPrinter *)
{
    calls.append({QStringLiteral("printsetup"), QStringLiteral("Print Setup"), QString()});
    return nextanswer(true).toBool();
}

QVariant ScriptedDialogs::pickdate(QWidget *)
{
    calls.append({QStringLiteral("date"), QStringLiteral("Choose Date"), QString()});
    // The queued QVariant is returned as it is, so a scripted QDate passes straight through.
    return nextanswer(QString());
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    // A call titled "Save" with text "Saved." gives "Save: Saved."; an untitled call gives ": "
    // and its text.
    for (const Call &call : calls)
        out << call.title + QStringLiteral(": ") + call.text;
    return out;
}

} // namespace keldo::test
