#pragma once

#include "scheduling/messagestore.h"

#include <QWidget>

#include <optional>

class QCalendarWidget;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace keldo {

// The message scheduler "Enter Message": one instance, made on first use, unloaded by Save Message,
// EXIT or its close box. Callers set newmessagetype before the first use; its load arranges the
// reminder or the letter boxes by it.
class generalmessagecreate : public QWidget {
    Q_OBJECT
public:
    generalmessagecreate();

    QLabel *Label1_0 = nullptr;        // "Click on Date"
    QLabel *Label1_1 = nullptr;        // "Message"
    QCalendarWidget *Month1 = nullptr; // the message date
    QGroupBox *Frame1 = nullptr;       // "Time"
    QLineEdit *time1 = nullptr;
    QPlainTextEdit *message1 = nullptr;
    QLineEdit *letterpath = nullptr;
    QPushButton *Command3 = nullptr; // "Browse to Letter"
    QPushButton *Command1 = nullptr; // "Save Message"
    QPushButton *Command2 = nullptr; // "EXIT"
    QLineEdit *customerid = nullptr; // hidden

    void showmessageboxes();
    void showletterboxes();
    // The type the entry is saved with: newmessagetype as the window's load or its last caller set it.
    MessageType messagetype() const { return type_; }
    void setmessagetype(MessageType type) { type_ = type; }
    bool showsletterboxes() const;

    // The message box's text with CR LF line ends, and setting it from such a text.
    QString messagetext() const;
    void setmessagetext(const QString &text);

    // Stores the boxes as a new message and unloads the window; on failure shows "Error with Data"
    // and keeps the window with its entries.
    void savemessage();

    // The message this entry replaces: it is deleted when the entry is saved, and stays (shown again
    // by the due check) when the window is left without saving. seen: the due check had marked it
    // shown, so leaving puts it back on the schedule.
    void setreplacing(qint64 messageid, bool seen = true)
    {
        replacing_ = messageid;
        replacingseen_ = seen;
        putback_.forget();
    }
    std::optional<qint64> replacing() const { return replacing_; }
    // Another caller takes the window over: a pending replacement is given up, its message kept and
    // shown again when due. False when the message could not be put back on the schedule (reported):
    // the replacement stays pending.
    bool giveupreplacing();

    // Unloads the window now; the next use loads a fresh one. False, with the window kept, when its
    // pending replacement could not be given up.
    bool unload();

public Q_SLOTS:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void load();
    MessageEntry entry() const;
    // The replaced reminder unseen again, so the due check shows it again; the replacement stays
    // pending. False, with *error in the shared words, when it could not be written.
    bool putbackreplaced(QString *error);
    // The end of the run was called off: a reminder it put back is marked seen again, so the due
    // check does not show it beside the scheduler that still replaces it.
    void takebackreplaced();

    std::optional<qint64> replacing_;
    bool replacingseen_ = true;
    ReminderPutBack putback_;
    MessageType type_ = MessageType::generalreminder;
    bool unloading_ = false;
};

// The scheduler shown for a new message of this type, loaded when needed. An open scheduler keeps
// its date and time; its boxes are rearranged when it was showing the other kind of message. Null
// when an open scheduler's re-scheduled reminder could not be put back (reported): it stays as it is.
generalmessagecreate *showscheduler(MessageType type);

// The hand-offs of the main window and the record windows.
void schedulegeneralmessage();
void schedulereminder(MessageType type, const QString &customerid, const QString &text);
void scheduleletter(MessageType type, const QString &customerid);

} // namespace keldo
