#pragma once

// The envelope window: one page per customer of a record window's list, with the agent's return
// address and the customer's address at positions given in millimetres.

#include <QWidget>

#include <array>

class QLineEdit;
class QPushButton;

namespace keldo {

class printaddress : public QWidget {
    Q_OBJECT
public:
    printaddress();

    // Which list Print Sheets prints: 1 the listings, 2 the prospects; any other code prints nothing.
    int listcode = 0;

    std::array<QLineEdit *, 8> returnaddress{}; // box 0 starts with the salesperson's name
    QLineEdit *r_x = nullptr;                   // return address, millimetres from the page's left
    QLineEdit *r_y = nullptr;                   // and top
    QLineEdit *a_x = nullptr;                   // customer address
    QLineEdit *a_y = nullptr;
    QPushButton *Command1 = nullptr; // "Print Sheets"
    QPushButton *Command2 = nullptr; // "EXIT"

public Q_SLOTS:
    // Asks "Print Addresses?" and prints one page per customer included in printing.
    void Command1_Click();
    void Command2_Click();
};

// The window's one way in: shows it (created on first use, an open one brought forward) set to
// print the list of this code.
printaddress &showprintaddress(int listcode);

} // namespace keldo
