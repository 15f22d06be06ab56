#pragma once

// Mailing labels on sheets of 30, three across and ten down, and the window that picks the first
// free label of a partly used sheet.

#include <QString>
#include <QWidget>

#include <array>

class QPushButton;

namespace keldo {

// Prints the list that the customer kind names (see customerlist) as labels from its first record,
// the first label going to label startlabel (1 to 30) of the sheet. Listings all print; prospects
// and sold customers only when included in printing. The record window's position in the list stays.
// False when the list could not be read (nothing printed) or the print job failed; the user has been
// told either way.
bool printlabelsheet(int kind, int startlabel, QWidget *parent = nullptr);

// Print Labels of a record window: when the kind's list holds records, labelsource := kind and the
// label window is shown (an open one is brought forward); otherwise emptyviewtext in a "Message"
// box. True when the label window was shown.
bool handofflabels(int kind, const QString &emptyviewtext, QWidget *parent = nullptr);

// The window "Click on Starting Label": one button per label of the sheet, laid out like it.
class label : public QWidget {
    Q_OBJECT
public:
    label();

    std::array<QPushButton *, 30> Command1{}; // "1" to "30"
    QPushButton *Command2 = nullptr;          // "E&XIT without Printing Labels"

public Q_SLOTS:
    // Asks "Print Labels?", prints from label index + 1 of the list labelsource names, then closes.
    void Command1_Click(int index);
    void Command2_Click();
};

// Shows the label window (created on first use), bringing an open one forward as it is.
label &showlabel();

} // namespace keldo
