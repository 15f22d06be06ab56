#include "core/recordwindow/searchform.h"

#include "core/office/choosedate.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace keldo {

QGroupBox *personalinformationframe(QWidget *window, const QString &framename)
{
    auto *frame = new QGroupBox(QStringLiteral("Personal Information"), window);
    frame->setObjectName(framename);
    auto *grid = new QGridLayout(frame);
    const std::pair<const char *, const char *> rows[] = {
        {"Last Name:", "last"}, {"First Name:", "first"}, {"Business Name:", "businessname"}, {"City:", "city"},
        {"State:", "state"},    {"Phone:", "phone"},      {"Employer:", "employer"},
    };
    for (const auto &[caption, name] : rows) {
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(QString::fromLatin1(caption), frame), row, 0);
        auto *box = new QLineEdit(frame);
        box->setObjectName(QString::fromLatin1(name));
        grid->addWidget(box, row, 1);
    }
    grid->setRowStretch(grid->rowCount(), 1);
    return frame;
}

QPushButton *datepickerbutton(QLineEdit *box, const QString &buttonname, QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("D"), parent);
    button->setObjectName(buttonname);
    button->setAutoDefault(false);
    const int side = box->sizeHint().height();
    button->setFixedSize(side, side);
    QObject::connect(button, &QPushButton::clicked, box, [box] { box->setText(showchoosedate(box->window())); });
    return button;
}

} // namespace keldo
