#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;
class QLabel;

namespace keldo {

struct ZipCodeRow {
    QString city;
    QString state;
    QString zip;
};

// Opens state().zipcode_rs on the zip rows whose city begins with the typed text (blanks around it
// ignored, letter case ignored, the text taken literally), and gives the first one, trimmed: one of
// the typed state when there is such a row (of the typed zip, when there is one of those too), else
// the typed zip when no state is typed, else the first in the table's own order. Nothing when no row
// matches, and nothing looked up for an empty text; nothing also when the table cannot be read, and
// *error, when given, then says why (it stays empty for a miss).
std::optional<ZipCodeRow> lookupcity(const QString &typed, const QString &typedstate = QString(),
                                     const QString &typedzip = QString(), QString *error = nullptr);

// The city look-up of the record windows, for Enter in their city box: fills city, state and zip
// from the first match (preferring the state and zip already typed) and moves to next; when nothing
// matches, asks "Enter New Zip Code?" and on OK shows the zip-code window. True when a row was found.
// An empty city box looks nothing up, asks nothing and changes nothing. A table that cannot be read
// is said in a box naming the file and the reason, and the boxes keep what was typed.
bool citylookup(QLineEdit *city, QLineEdit *statebox, QLineEdit *zip, QWidget *next);

// The window "Add City, State, Zip Code": adds one row through the list of the latest look-up.
class zipcode : public QWidget {
    Q_OBJECT
public:
    zipcode();

    QLineEdit *zcity = nullptr;
    QLineEdit *zstate = nullptr;
    QLineEdit *zzip = nullptr;
    QPushButton *Command1 = nullptr; // "Add"
    QPushButton *Command2 = nullptr; // "Clear"
    QPushButton *Command3 = nullptr; // "EXIT"

public Q_SLOTS:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
};

// Shows the zip-code window (created on first use) near the opener, bringing an open one forward as
// it is.
zipcode &showzipcode(QWidget *opener = nullptr);

} // namespace keldo
