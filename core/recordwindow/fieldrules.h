#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <vector>

class QWidget;

namespace keldo {

// How a record field takes its value from its box.
enum class TakeRule {
    CutTrim,     // cut to the length, then blanks removed
    TrimCut,     // blanks removed, then cut to the length
    LongText,    // blanks removed, no limit
    Date,        // a date, or no value when the text is not one
    DateTime,    // a date with the time of day typed after it, or a time alone; no value when neither
    Number,      // the text read as a number
    WholeNumber, // the number with its fraction dropped toward lower numbers
    YesNo,       // the check box
    Key,         // the record's id
};

// How a stored value is shown in its box.
enum class ShowRule {
    Text,        // blanks removed
    NumberText,  // blanks removed; empty only for a zero ("0", "0.00", "$0"), never hiding what is stored
    Number,      // plain decimal notation with its sign; empty only for 0
    Date,        // short date text, empty without a value
    DateTime,    // short date text followed by the time of day when there is one; a time alone alone
    Key,         // the id as digits
    YesNo,       // checked only when true
    ShortNumber, // as Number, without a zero before the point: 0.5 shows as .5, -0.5 as -.5
    SignedKey,   // the id with the blank of a positive number's sign: " 12"
    Money,       // "###0.00", also for 0 and negative amounts
};

// One field of a record and the box of the same name that edits it.
struct FieldBinding {
    QString field;
    TakeRule take = TakeRule::CutTrim;
    int length = 0; // for the cut rules
    ShowRule show = ShowRule::Text;
    bool multiline = false; // stored with CR LF line ends
};

// Bindings by rule, for the record windows' field tables.
namespace fieldrule {
inline FieldBinding cuttrim(const char *field, int length, ShowRule show = ShowRule::Text)
{
    return {QString::fromLatin1(field), TakeRule::CutTrim, length, show, false};
}
inline FieldBinding trimcut(const char *field, int length, ShowRule show = ShowRule::Text)
{
    return {QString::fromLatin1(field), TakeRule::TrimCut, length, show, false};
}
inline FieldBinding longtext(const char *field, bool multiline)
{
    return {QString::fromLatin1(field), TakeRule::LongText, 0, ShowRule::Text, multiline};
}
inline FieldBinding memo(const char *field)
{
    return longtext(field, true);
}
inline FieldBinding number(const char *field, ShowRule show = ShowRule::Number)
{
    return {QString::fromLatin1(field), TakeRule::Number, 0, show, false};
}
inline FieldBinding date(const char *field)
{
    return {QString::fromLatin1(field), TakeRule::Date, 0, ShowRule::Date, false};
}
inline FieldBinding datetime(const char *field)
{
    return {QString::fromLatin1(field), TakeRule::DateTime, 0, ShowRule::DateTime, false};
}
inline FieldBinding yesno(const QString &field)
{
    return {field, TakeRule::YesNo, 0, ShowRule::YesNo, false};
}
inline FieldBinding yesno(const char *field)
{
    return yesno(QString::fromLatin1(field));
}
// The name, address and phones of the seller or customer that the customer records share, in the
// order they are written, followed by the record's own fields.
std::vector<FieldBinding> withcustomerblock(std::initializer_list<FieldBinding> own);
} // namespace fieldrule

// The person boxes of the customer windows: the customer block and the two birthdays, in the order of
// the component's customer rows. Every one selects its text on focus.
QStringList customerboxnames();

// The value a field takes from its box's text (for yes/no: "1" when checked). A date that is not one
// gives an invalid QVariant, which is stored as no value.
QVariant takevalue(const FieldBinding &binding, const QString &boxtext);
// Whether a date field's box text reads as a date by the field's rule (empty text never does).
bool readsasdate(const FieldBinding &binding, const QString &boxtext);
// The text a box shows for a stored value (for yes/no: "1" when it is checked, else empty).
QString showvalue(const FieldBinding &binding, const QVariant &stored);

// Box access by kind: line edits, editable drop-downs, multi-line boxes (their LF text), labels
// (fields the user reads but does not type) and check boxes ("1" when checked, setting any non-empty
// text checks them). Any other widget, or none, reads as empty text.
QString boxtext(const QWidget *box);
void setboxtext(QWidget *box, const QString &text);
// The text of a window's box of this name, as boxtext reads it; empty when there is none.
QString formboxtext(const QWidget *form, const QString &name);

} // namespace keldo
