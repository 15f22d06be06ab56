#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace keldo {

// "Address Search": up to seven criteria whose Search makes the found entries the address book's
// view. Modal to the program while shown; the minute tick goes on, and the reminders it opens
// meanwhile wait, visible, until the window is left. EXIT hides it (the criteria stay for the next
// time); the close box unloads it. Either way the address book comes back.
class addresssearch : public QWidget {
    Q_OBJECT
public:
    explicit addresssearch(QWidget *parent = nullptr);

    QLineEdit *box(const QString &name) const;
    QPushButton *button(const QString &name) const;

public slots:
    void Command1_Click(); // "&Search"
    void Command2_Click(); // "&Clear Form"
    void Command3_Click(); // "E&XIT"

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Back to the address book; windows that opened while this one was up come forward after it.
    void leave();

    QList<QPointer<QWidget>> m_windowsbefore;
};

// Shows the search window, modal, loading it when it is not loaded.
addresssearch &showaddresssearch();

} // namespace keldo
