/*
 * Converts between a record field's stored value and the text of the widget that edits it.
 * takevalue applies a binding's TakeRule to box text to get the value to store, where an invalid
 * QVariant means no value. showvalue applies the binding's ShowRule to turn a stored value back
 * into box text. boxtext and setboxtext read and write that text on line edits, drop-downs,
 * multi-line boxes, check boxes and labels, and formboxtext finds a window's box by name.
 * withcustomerblock and customerboxnames give the customer fields that several windows share, as a
 * binding table and as box names.
 */
#include "core/recordwindow/fieldrules.h"

#include "core/storage/textrules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

#include <cmath>

namespace keldo {

namespace {

// A number box shows nothing for zero; any other text, negative or not a number at all, is shown as
// stored, so that the save that follows showing it writes it back unchanged.
bool iszerotext(const QString &text)
{
    // The pattern alone also accepts texts with no digit, such as "-" or "$.", so the text must
    // also read as zero. For example, "$0.00" passes both tests and shows empty, while "0.01"
    // fails the pattern and shows as stored.
    static const QRegularExpression zero(QStringLiteral(R"(^[+-]?\$?0*(\.0*)?$)"));
    return zero.match(text).hasMatch() && readnumber(text) == 0;
}

} // namespace

QVariant takevalue(const FieldBinding &binding, const QString &boxtext)
{
    // Every case returns, so the final return is reached only for a value outside the enum.
    switch (binding.take) {
    case TakeRule::CutTrim:
        // Cutting before trimming lets leading blanks use up the length: "  abc" cut to 3 keeps "
        // a", which trims to "a". TrimCut below trims first and keeps "abc".
        return cuttrim(boxtext, binding.length);
    case TakeRule::TrimCut:
        return trimcut(boxtext, binding.length);
    case TakeRule::LongText:
        // Multi-line fields are stored with CR LF line ends. The box's LF text is converted here,
        // and the Text show rule converts it back with fromcrlf.
        return binding.multiline ? tocrlf(trimblanks(boxtext)) : trimblanks(boxtext);
    case TakeRule::Date:
        // An unreadable date returns an invalid QVariant, which readsasdate tests and which is
        // stored as no value.
        if (const auto date = parsedate(boxtext))
            return isodate(*date);
        return {};
    case TakeRule::DateTime:
        if (const auto value = readdatetime(boxtext, true))
            return storeddatetime(*value);
        return {};
    case TakeRule::Number:
        return readnumber(boxtext);
    case TakeRule::WholeNumber:
        // Stored as a floating-point number, so not held to the 32 bits of a record number.
        return std::floor(readnumber(boxtext));
    case TakeRule::YesNo:
        // Any non-empty text counts as yes, which matches the "1" that boxtext reads from a
        // checked box.
        return boxtext.isEmpty() ? 0 : 1;
    case TakeRule::Key:
        // The id text is trimmed before it is read as a whole number, and it is stored as a 64-bit
        // integer.
        return static_cast<qlonglong>(readwholenumber(trimblanks(boxtext)));
    }
    return {};
}

bool readsasdate(const FieldBinding &binding, const QString &boxtext)
{
    // Only the Date and DateTime cases above can return an invalid value from a non-empty box.
    return takevalue(binding, boxtext).isValid();
}

QString showvalue(const FieldBinding &binding, const QVariant &stored)
{
    // A field without a value shows an empty box, whatever its rule.
    if (!stored.isValid() || stored.isNull())
        return QString();
    switch (binding.show) {
    case ShowRule::Text: {
        const QString text = trimblanks(stored.toString());
        return binding.multiline ? fromcrlf(text) : text;
    }
    case ShowRule::NumberText: {
        const QString text = trimblanks(stored.toString());
        // The stored text is kept as it is, and only a zero written in one of the forms the
        // pattern allows is hidden.
        return iszerotext(text) ? QString() : text;
    }
    case ShowRule::Number: {
        const double value = stored.toDouble();
        return value != 0 ? numbertext(value) : QString();
    }
    case ShowRule::Date:
        return datetext(fromisodate(stored.toString()));
    case ShowRule::DateTime:
        return datetimetext(stored.toString());
    case ShowRule::Key:
        return QString::number(stored.toLongLong());
    case ShowRule::YesNo:
        return stored.toInt() != 0 ? QStringLiteral("1") : QString();
    case ShowRule::ShortNumber: {
        const double value = stored.toDouble();
        // Infinities and NaN show empty, as zero does.
        if (value == 0 || !std::isfinite(value))
            return QString();
        QString text = numbertext(value, 15);
        // This drops the zero before the point: "0.5" loses the character at index 0 and becomes
        // ".5", and "-0.5" loses the one at index 1 and becomes "-.5".
        if (text.startsWith(QStringLiteral("0.")))
            text.remove(0, 1);
        else if (text.startsWith(QStringLiteral("-0.")))
            text.remove(1, 1);
        return text;
    }
    case ShowRule::SignedKey:
        // The blank is added whatever the sign, so 12 shows as " 12" and -3 shows as " -3".
        return u' ' + QString::number(stored.toLongLong());
    case ShowRule::Money:
        return moneytext(stored.toDouble());
    }
    return QString();
}

QString boxtext(const QWidget *box)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(box))
        return line->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(box))
        return combo->currentText();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(box))
        return memo->toPlainText();
    if (const auto *rich = qobject_cast<const QTextEdit *>(box))
        return rich->toPlainText();
    if (const auto *check = qobject_cast<const QCheckBox *>(box))
        return check->isChecked() ? QStringLiteral("1") : QString();
    if (const auto *label = qobject_cast<const QLabel *>(box))
        return label->text();
    return QString();
}

QString formboxtext(const QWidget *form, const QString &name)
{
    if (!form || name.isEmpty())
        return {};
    // findChild searches all descendants. When no box has this name it returns null, and every
    // cast in boxtext then fails, so the result is empty text.
    return boxtext(form->findChild<QWidget *>(name));
}

void setboxtext(QWidget *box, const QString &text)
{
    // A text longer than its box shows from its start, not its end where setText leaves the caret.
    if (auto *line = qobject_cast<QLineEdit *>(box)) {
        line->setText(text);
        line->setCursorPosition(0);
    } else if (auto *combo = qobject_cast<QComboBox *>(box)) {
        combo->setEditText(text);
        // A drop-down that is not editable has no line edit, so there is no caret to move.
        if (combo->lineEdit())
            combo->lineEdit()->setCursorPosition(0);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(box))
        memo->setPlainText(text);
    else if (auto *check = qobject_cast<QCheckBox *>(box))
        check->setChecked(!text.isEmpty());
    else if (auto *label = qobject_cast<QLabel *>(box))
        label->setText(text);
}

std::vector<FieldBinding> fieldrule::withcustomerblock(std::initializer_list<FieldBinding> own)
{
    // The field table lists the shared block in its stored order. The record's own fields are
    // appended after it at 177.
    std::vector<FieldBinding> table{
        cuttrim("first", 50),     cuttrim("middle", 50),       cuttrim("last", 50),     cuttrim("address", 50),
        cuttrim("city", 50),      cuttrim("state", 2),         cuttrim("zip", 10),      cuttrim("homephone", 20),
        cuttrim("workphone", 20), cuttrim("cellphone", 20),    cuttrim("fax", 20),      cuttrim("employer", 50),
        cuttrim("email", 100),    trimcut("businessname", 50), cuttrim("co_first", 50), cuttrim("co_middle", 50),
        cuttrim("co_last", 50),
    };
    table.insert(table.end(), own);
    return table;
}

QStringList customerboxnames()
{
    // This list adds the two birthday boxes and orders the names by person first; it does not
    // follow the order of withcustomerblock.
    static const QStringList boxes{
        QStringLiteral("first"),        QStringLiteral("middle"),    QStringLiteral("last"),
        QStringLiteral("co_first"),     QStringLiteral("co_middle"), QStringLiteral("co_last"),
        QStringLiteral("businessname"), QStringLiteral("address"),   QStringLiteral("city"),
        QStringLiteral("state"),        QStringLiteral("zip"),       QStringLiteral("homephone"),
        QStringLiteral("workphone"),    QStringLiteral("cellphone"), QStringLiteral("fax"),
        QStringLiteral("employer"),     QStringLiteral("birthday"),  QStringLiteral("co_birthday"),
        QStringLiteral("email"),
    };
    return boxes;
}

} // namespace keldo
