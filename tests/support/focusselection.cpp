/*
 * Finds which text boxes of a window select their text when they get the focus. Each named, shown
 * and enabled line edit, editable drop-down or multi-line box gets a text and has its selection
 * cleared. It is then given the focus and checked for a selection once the event queue has run.
 * lineof turns a drop-down into its line edit, so both kinds take the same path.
 */
#include "focusselection.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <algorithm>

namespace keldo::test {

namespace {

// A drop-down that can't be edited yields nullptr, so the caller skips it as having no text to
// select.
QLineEdit *lineof(QWidget *box)
{
    if (auto *combo = qobject_cast<QComboBox *>(box))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    return qobject_cast<QLineEdit *>(box);
}

} // namespace

QStringList boxesselectingonfocus(QWidget *window)
{
    QStringList names;
    for (QWidget *box : window->findChildren<QWidget *>()) {
        // A child of a drop-down, such as its own line edit, is skipped, so each editable
        // drop-down is probed once, under its own name.
        if (box->objectName().isEmpty() || !box->isVisible() || !box->isEnabled()
            || qobject_cast<QComboBox *>(box->parentWidget()))
            continue;
        QLineEdit *line = lineof(box);
        auto *plain = qobject_cast<QPlainTextEdit *>(box);
        if (!line && !plain)
            continue;
        if (line) {
            if (line->text().isEmpty())
                line->setText(QStringLiteral("7"));
            line->deselect();
        } else {
            if (plain->toPlainText().isEmpty())
                plain->setPlainText(QStringLiteral("7"));
            QTextCursor cursor = plain->textCursor();
            cursor.clearSelection();
            plain->setTextCursor(cursor);
        }
        if (box->hasFocus())
            box->clearFocus(); // a box that has the focus already gets no new focus event
        box->setFocus(Qt::TabFocusReason);
        // The selection follows the focus change through the event queue.
        QCoreApplication::processEvents();
        // A second pass delivers any events posted while the first pass ran.
        QCoreApplication::processEvents();
        const bool selected = line ? line->hasSelectedText() : plain->textCursor().hasSelection();
        if (selected)
            names << box->objectName();
    }
    // Sorting makes the result independent of the order in which findChildren returns the boxes.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace keldo::test
