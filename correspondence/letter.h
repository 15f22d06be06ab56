#pragma once

#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSqlRecord;

namespace keldo {

class RichTextBox;

// "Print Letters": one template merged with the customer a record window shows, or with every
// customer of its current view, as lettermode says when Print Letter is pressed. The customer shown is
// the stored record the window shows in record mode; where it shows none, one box says why and nothing
// is printed. Printing changes no record. Created on first use; Exit and the close box free it.
class letter : public QWidget {
    Q_OBJECT
public:
    explicit letter(QWidget *parent = nullptr);

    RichTextBox *rtf1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLineEdit *top_margin = nullptr;
    QLineEdit *bottom_margin = nullptr;
    QLineEdit *left_margin = nullptr;
    QLineEdit *right_margin = nullptr;
    QPlainTextEdit *ps = nullptr;
    QPushButton *Command1 = nullptr; // Load Letter
    QPushButton *Command2 = nullptr; // Print Letter
    QPushButton *Command4 = nullptr; // Exit

    // The letter for the record the window of the kind lettermode names shows (readshowncustomer).
    void printletter();

    static QString openingtext();

public Q_SLOTS:
    void Command1_Click();
    void Command2_Click();
    void Command4_Click();

private:
    void load();
    void showopeningtext();
    // One letter: the template read again, merged, printed, and shown again. False when it stopped
    // (reported).
    bool printfor(const QSqlRecord &record, int kind);
    void printwholelist(int kind);
    void printcurrent(int kind);
};

} // namespace keldo
