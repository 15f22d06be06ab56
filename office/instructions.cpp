/*
 * Builds the documentation viewer, a read-only rich-text box above a Print and an EXIT button,
 * sized from twips turned into pixels. openinstructions gets the one viewer from
 * form<instructions>(), shows it, then loads the file. Print passes the box to printwithdialog,
 * and EXIT closes the window, which then deletes itself.
 */
#include "office/instructions.h"

#include "core/printing/printrichtext.h"
#include "core/richtext/richtextbox.h"
#include "core/storage/sharedstate.h"
#include "core/ui/dialogs.h"
#include "core/ui/screenfit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldo {

namespace {

int pixels(int twips)
{
    // Twips to pixels at 15 twips a pixel; integer division drops the remainder, so 1455 twips
    // become 97 pixels.
    return twips / 15;
}

// The manuals print with an inch of paper around them.
constexpr double printmargin = 1440;

} // namespace

instructions::instructions()
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt does not count this window when deciding whether the last window has closed, so closing
    // it cannot end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setObjectName(QStringLiteral("instructions"));
    fitonscreenwhenshown(this);
    setWindowTitle(QStringLiteral("Documentation"));

    rtf1 = new RichTextBox(this);
    rtf1->setObjectName(QStringLiteral("rtf1"));
    // Nothing typed here would be kept, so the manual is only read and selected.
    rtf1->setReadOnly(true);
    rtf1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    Command1 = new QPushButton(QStringLiteral("Print"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("EXIT"), this);
    Command2->setObjectName(QStringLiteral("Command2"));

    auto *buttons = new QHBoxLayout;
    // The gap between the buttons is 1680 - 120 - 1455 = 105 twips, which is 7 pixels.
    buttons->setSpacing(pixels(1680 - 120 - 1455));
    for (QPushButton *button : {Command1, Command2}) {
        button->setMinimumSize(std::max(pixels(1455), button->sizeHint().width()), pixels(495));
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    // The bottom margin is the window height less the button top and height: 7665 - 7080 - 495 =
    // 90 twips, which is 6 pixels.
    layout->setContentsMargins(pixels(120), pixels(120), pixels(120), pixels(7665 - 7080 - 495));
    layout->addWidget(rtf1, 1);
    layout->addLayout(buttons);
    setTabOrder(rtf1, Command1);
    setTabOrder(Command1, Command2);
    resize(pixels(10620), pixels(7665));

    connect(Command1, &QPushButton::clicked, this, &instructions::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &instructions::Command2_Click);
}

void instructions::loaddocument(const QString &path)
{
    QString error;
    if (!rtf1->loadfile(path, &error)) {
        // The one viewer is reused for both manuals, so a failed load clears the manual shown
        // before instead of leaving it in place.
        rtf1->clear();
        errorbox(QStringLiteral("The document %1 cannot be shown: %2").arg(path, error), this);
    }
}

void instructions::Command1_Click()
{
    printwithdialog(this, *rtf1, printmargin, false);
}

void instructions::Command2_Click()
{
    close();
}

void openinstructions(const QString &path)
{
    instructions &viewer = form<instructions>();
    viewer.show();
    viewer.raise();
    viewer.activateWindow();
    viewer.loaddocument(path);
}

} // namespace keldo
