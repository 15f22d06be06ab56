/*
 * Turns a search window's boxes into criterion values for the storage layer's search view, empties
 * named boxes, and reports a search's count in a message box. The searchview overload here hands
 * the storage overload a reader that looks up each criterion's boxes in the form by object name.
 */
#include "core/recordwindow/searchcriteria.h"

#include "core/recordwindow/fieldrules.h"
#include "core/ui/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace keldo {

View searchview(const Database &db, const Condition &base, const QVector<SearchCriterion> &criteria,
                const QWidget *form, const QStringList &order)
{
    return searchview(
        db, base, criteria, [form](const SearchCriterion &c) { return readcriterion(form, c); }, order);
}

CriterionValues readcriterion(const QWidget *form, const SearchCriterion &criterion)
{
    CriterionValues values;
    if (criterion.kind == SearchCriterion::Checked) {
        // A null form or a missing check box reads as unchecked. Other kinds take the text of both
        // boxes, box2 included.
        const auto *check = form ? form->findChild<const QCheckBox *>(criterion.box) : nullptr;
        values.checked = check && check->isChecked();
        return values;
    }
    values.text = formboxtext(form, criterion.box);
    values.text2 = formboxtext(form, criterion.box2);
    return values;
}

void clearboxes(QWidget *form, const QStringList &names)
{
    for (const QString &name : names) {
        QWidget *box = form->findChild<QWidget *>(name);
        // A name with no child, or a child of another widget type, is passed over. An editable
        // combo has its text emptied, and a fixed one is left with no item chosen (index -1).
        if (auto *line = qobject_cast<QLineEdit *>(box))
            line->clear();
        else if (auto *combo = qobject_cast<QComboBox *>(box))
            combo->isEditable() ? combo->setEditText(QString()) : combo->setCurrentIndex(-1);
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
            plain->clear();
        else if (auto *rich = qobject_cast<QTextEdit *>(box))
            rich->clear();
    }
}

void reportsearch(int found, const QString &nonetext, QWidget *parent)
{
    const QString title = QStringLiteral("Search Results");
    // Zero shows the window's own text; 3 shows "3 Records Found".
    if (found == 0)
        dialogs().message(parent, title, nonetext);
    else
        dialogs().message(parent, title, QString::number(found) + QStringLiteral(" Records Found"));
}

} // namespace keldo
