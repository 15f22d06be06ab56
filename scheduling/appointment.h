#pragma once

#include <QWidget>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;

namespace keldo {

class RecordWindow;

// "Set Appointment": the agent types the appointment's message and clicks its date; the composed
// text then waits, pending, for a double-click on a slot or to-do line of the planner opened on that
// date. Created when shown, freed when it unloads itself.
class appointment : public QWidget {
    Q_OBJECT
public:
    appointment();

    QLabel *Label1 = nullptr; // the three steps
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *apptmessage = nullptr;
    QCalendarWidget *Month1 = nullptr;
    QPushButton *Command1 = nullptr; // E&XIT w/o Setting Appointment

public Q_SLOTS:
    void Month1_DateClick(const QDate &date);
    void Command1_Click() { close(); }
};

// The names an appointment is made out to: the first name, followed by " & " and the co-owner's
// first name when the two last names are the same (two empty last names are the same).
QString appointmentfirstnames(const QString &first, const QString &last, const QString &cofirst, const QString &colast);
// "first last, phone: message", the message without its leading and trailing blanks.
QString appointmenttext(const QString &first, const QString &last, const QString &phone, const QString &message);

// Set Appointment of a record window of this customer kind (1 listing, 2 prospect, 3 sold): saves
// the record on screen (its outcome is not looked at), hands the customer's names, home phone and
// link code over in shared state and shows the appointment window.
void setappointment(int kind, RecordWindow &window);

} // namespace keldo
