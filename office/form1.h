#pragma once

#include "office/controlhost.h"
#include "scheduling/messagestore.h"

#include <QMainWindow>
#include <QVariant>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSessionManager;

namespace keldo {

// The main window: one button for every part of the program, the File menu, the web label and the
// minute tick. Never hidden; EXIT and its close box end the program.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    Form1();

    QLabel *Image1 = nullptr; // banner pictures
    QLabel *Image2 = nullptr;
    QLabel *Label2 = nullptr;         // product title
    QLabel *Label4 = nullptr;         // web address
    QPushButton *Command9 = nullptr;  // Current Listings
    QPushButton *Command3 = nullptr;  // Prospects
    QPushButton *Command7 = nullptr;  // Homes Sold
    QPushButton *Command2 = nullptr;  // Daily Planner & To Do List
    QPushButton *Command1 = nullptr;  // Address Book
    QPushButton *Command5 = nullptr;  // Word Processor
    QPushButton *Command4 = nullptr;  // Payment Calculator
    QPushButton *Command6 = nullptr;  // Graphs
    QPushButton *Command10 = nullptr; // Preferences
    QPushButton *Command11 = nullptr; // Schedule Message
    QPushButton *Command12 = nullptr; // Show Today's Messages
    QPushButton *Command13 = nullptr; // Print Today's Messages
    QPushButton *Command14 = nullptr; // Print Scheduled Letters
    QPushButton *Command8 = nullptr;  // EXIT
    QMenu *mfile = nullptr;
    QAction *mviewinstr = nullptr;
    QAction *mviewtutorial = nullptr;
    QAction *m_changeprinter = nullptr;
    QAction *m_version = nullptr;
    // The minute timer: an MTimer of the timer library, made from the saved design when the window is
    // created; its Timer event runs MTimer1_Timer. Null when it could not be made (load then ends the
    // program).
    std::unique_ptr<ControlHost> MTimer1;

    // Calls into the parts of the program that other folders build. Each is wired with one line in
    // Form1's constructor (form1.cpp) once its part exists; until then it does nothing. Tests may
    // replace any of them.
    std::function<void()> armMTimer1;           // MTimer1: Enabled = True, Interval = 1
    std::function<void()> checkmessages;        // the due-message check
    std::function<void()> printfollowupletters; // the daily follow-up letter batch
    std::function<void(const StoredMessage &message)> openmessagewindow;
    std::function<void(const QString &path)> viewdocument; // the documentation viewer

    // The load: the messages list, the minute timer armed, the first due-message check. Runs once.
    void load();
    bool isloaded() const { return m_loaded; }

    // Before the program ends: asks about the word processor's changed documents, then keeps what the
    // open windows hold (the planner's page, a reminder being re-scheduled, the reminders on screen),
    // asking in one box about any that cannot be kept. False when the user chose to go on working.
    bool mayend();
    // The same writes with nobody asked, when the session ends (logout, quit, signal); the word
    // processor's changed documents go to recovery copies.
    void keepwork();
    // keepwork, unless a way out of the run has kept the work already: the quit at the end of the
    // main loop and the loss of the display connection run it.
    void keepworkunlesskept();

    // The address the web label shows and opens (a setting of the data folder).
    QString webaddress() const { return m_webaddress; }

public Q_SLOTS:
    void Command9_Click();
    void Command3_Click();
    void Command7_Click();
    void Command2_Click();
    void Command1_Click();
    void Command5_Click();
    void Command4_Click();
    void Command6_Click();
    void Command10_Click();
    void Command11_Click();
    void Command12_Click();
    void Command13_Click();
    void Command14_Click();
    void Command8_Click();
    void mviewinstr_Click();
    void mviewtutorial_Click();
    void m_changeprinter_Click();
    void m_version_Click();
    void Label4_Click();
    // The minute tick: the Timer event of MTimer1.
    void MTimer1_Timer();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Today's unseen reminders; nothing when there are none or they could not be read (said in a box).
    std::optional<QVector<StoredMessage>> todaysmessages();
    // mayend(), then the end of the program; false when the program goes on.
    bool endprogramifallowed();
    void endsession();
    void commitdata(QSessionManager &manager);

    QString m_webaddress;
    bool m_loaded = false;
    // The work was kept on the way out; the quit that follows need not write it again.
    bool m_workkept = false;
    // An end is asking about the work (mayend): the minute tick leaves the reminders alone meanwhile.
    bool m_ending = false;
    QString m_timererror;
};

// Creates the main window, runs its load once and shows it (start-up).
Form1 &showform1();

// The file that holds the program's own settings (the web address), in the data folder.
inline const char *const programsettingsfile = "keldo.ini";

} // namespace keldo
