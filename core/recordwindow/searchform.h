#pragma once

#include <QString>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

// Pieces the record windows' search windows share.
namespace keldo {

// The "Personal Information" frame: Last Name, First Name, Business Name, City, State, Phone and
// Employer, one box a row, each box named after its criterion.
QGroupBox *personalinformationframe(QWidget *window, const QString &framename);

// The "D" button beside a date box: the picker's date, or an emptied box when it was left without one.
QPushButton *datepickerbutton(QLineEdit *box, const QString &buttonname, QWidget *parent);

} // namespace keldo
