#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace keldo {

// The password window: the program's first window. Its load runs the start-up sequence.
class security : public QWidget {
    Q_OBJECT
public:
    security();

    // The start-up sequence succeeded (databases open, preferences read).
    bool started() const { return started_; }
    // The reason start-up stopped.
    const QString &startuperror() const { return error_; }

    QLineEdit *password = nullptr;
    QPushButton *Command1 = nullptr; // "&Continue"
    QPushButton *Command2 = nullptr; // "E&XIT"

public Q_SLOTS:
    void Command1_Click();
    void Command2_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void load();
    void showmainwindow();

    bool started_ = false;
    QString error_;
};

// The start-up sequence: flags, the seven databases in order, preferences, the label table. The
// printer probe of start-up runs once the main window is painted (probeprinterafterfirstpaint). False with the reason
// when a database or the preferences cannot be read.
bool opendatabases(QString *error);

// Everything startprogram does before running the event loop: the password window (or the main
// window when protection is off). False when start-up failed; the failure was shown.
bool startup(const QString &programFolder);

// Shows the main window; start-up calls it once the password is accepted.
void showmainwindow();

// Sets the printer flag once, after the window's first paint.
void probeprinterafterfirstpaint(QWidget &window);

} // namespace keldo
