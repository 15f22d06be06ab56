#pragma once

#include "scheduling/messagestore.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace keldo {

// The message window "Message": one per shown reminder, not modal. Closing it deletes its reminder
// only when the due check marked that reminder seen.
class generalmessage : public QWidget {
    Q_OBJECT
public:
    explicit generalmessage(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr; // "Date:"
    QLabel *Label2 = nullptr; // "Time:"
    QLabel *messagedate = nullptr;
    QLabel *messagetime = nullptr;
    QLabel *Label3 = nullptr; // "You Have a Message!"
    QPlainTextEdit *messagetext = nullptr;
    QPushButton *Command1 = nullptr;  // "Re-Schedule Message"
    QPushButton *Command3 = nullptr;  // the view button
    QPushButton *Command2 = nullptr;  // "Delete Message"
    QLabel *messageid = nullptr;      // hidden
    QLineEdit *customerid = nullptr;  // hidden
    QLineEdit *messagetype = nullptr; // hidden

    qint64 heldmessageid() const;
    MessageType shownmessagetype() const;
    // Whether the due check marked the reminder shown when it opened this window (Show Today's
    // Messages does not): only such a reminder is deleted by the close, or put back by the run's end.
    bool showsseen() const { return seen_; }
    void setshowsseen(bool seen) { seen_ = seen; }
    // The end of the run: a seen reminder left on screen goes back on the schedule, unseen, so the
    // next start shows it again. False, with SQLite's reason, when that could not be written.
    // takeback() marks it seen again when the end is called off.
    bool putback(QString *reason);
    void takeback();
    // Its close went through; it waits for deletion.
    bool isclosed() const { return closed_; }

public Q_SLOTS:
    void Command1_Click(); // Re-Schedule Message
    void Command2_Click(); // Delete Message
    void Command3_Click(); // View Customer / View Prospect

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Set when the reminder was deleted, or went to the scheduler, which now decides its fate: the
    // close step leaves it alone.
    bool settled_ = false;
    bool seen_ = false;
    bool closed_ = false;
    ReminderPutBack putback_;
};

// Makes, shows and fills a message window for a stored message.
generalmessage *openmessagewindow(const StoredMessage &message);

// The message windows now open, oldest first: also one still being shown, whose native window the
// display is still making (the end of the run may come then, when the display goes).
QList<generalmessage *> openmessagewindows();

} // namespace keldo
