#pragma once

#include <QString>
#include <QWidget>

class QPushButton;

namespace keldo {

class RichTextBox;

// The documentation viewer: one of the program's two manuals, read-only, with Print and EXIT.
class instructions : public QWidget {
    Q_OBJECT
public:
    instructions();

    RichTextBox *rtf1 = nullptr;
    QPushButton *Command1 = nullptr; // "Print"
    QPushButton *Command2 = nullptr; // "EXIT"

    // Puts the rich-text file in the box. A file that cannot be read is reported and leaves the
    // box empty.
    void loaddocument(const QString &path);

public Q_SLOTS:
    // Print: the print dialog (offering the selection when there is one), then the selection or
    // the whole document on the chosen printer. A cancelled dialog or a failed job ends quietly.
    void Command1_Click();
    void Command2_Click();
};

// Shows the viewer (made on first use, brought forward when open) and loads the file into it.
void openinstructions(const QString &path);

} // namespace keldo
