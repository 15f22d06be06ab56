#pragma once

#include <QDate>
#include <QSqlRecord>
#include <QString>

// The letter merge: merge tags such as "<firstname>" in a template's rich-text source replaced by a
// customer's values. The letter window and the daily letter batch both print through it.
namespace keldo {

// The order the tags are replaced in. A value may hold a tag, and it is replaced when its own step
// comes later, so the order shows: the letter window's prospect and sold letters take the P.S. before
// the business name and the agent's name; listing letters and every letter of the batch take it after.
enum class TagOrder { Listing, ProspectSold };

// The letter window's order for a customer kind (1 listing, 2 prospect, 3 sold).
TagOrder windowtagorder(int kind);

// What a merge takes besides the template and the record.
struct MergeValues {
    QString ps;          // the P.S., as typed
    QString salesperson; // the agent's name
    QDate today;
};

// The template's source with every tag replaced by the record's value (blanks removed at both
// ends, written as rich-text text). Tags match exactly; unknown tags, "<make>", "<model>" and
// "<year>" stay as typed. A record without a field gives empty text for it.
QString mergeletter(const QString &source, const QSqlRecord &record, TagOrder order, const MergeValues &values);
// The same with the agent's name from the preferences and today's date from the clock.
QString mergeletter(const QString &source, const QSqlRecord &record, TagOrder order, const QString &ps);

// The salutation names: "John & Mary" when both share the last name, else the first name; with
// equal last names and one first name missing, the name that is there.
QString bothnames(const QString &first, const QString &last, const QString &cofirst, const QString &colast);
// "March 5, 2024", in English whatever the machine's language.
QString letterdate(const QDate &date);

} // namespace keldo
