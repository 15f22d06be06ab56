#pragma once

#include <QDialog>
#include <QVariant>

class QCalendarWidget;
class QPushButton;

namespace keldo {

// The date picker: a modal month calendar that opens at today. A click on a day chooses it; EXIT,
// tabbing onto EXIT, Esc and the close box leave it without a date.
class choosedate : public QDialog {
    Q_OBJECT
public:
    explicit choosedate(QWidget *parent = nullptr);

    QCalendarWidget *MonthView1 = nullptr;
    QPushButton *Command1 = nullptr; // "E&XIT"

    // What the picker hands back once closed: a QDate, or empty text. Also left in state().chosendate.
    QVariant chosen() const { return m_chosen; }

public Q_SLOTS:
    void MonthView1_DateClick(const QDate &date);
    void Command1_Click();
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVariant m_chosen = QString();
    bool m_finished = false;
};

// Shows the picker modally (through the dialog service, so tests script it), leaves its result in
// state().chosendate and returns it as short date text: "3/15/2025", or empty text.
QString showchoosedate(QWidget *parent = nullptr);

} // namespace keldo
