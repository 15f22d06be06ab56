/*
 * Replaces merge tags in a letter template's rich-text source with a customer record's fields and
 * a few extra values. mergeletter builds a list of steps, each a tag with a value function that
 * runs only when needed. It applies the steps one after another to the text as it grows, so the
 * order of the steps decides which tags typed inside values are still replaced. replacetag does
 * each substitution, and aftercontrolword tells it when a space must go in first. bothnames and
 * letterdate supply the salutation and date values.
 */
#include "correspondence/mergeletter.h"

#include "core/richtext/rtfwriter.h"
#include "core/storage/clock.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"

#include <array>
#include <functional>

namespace keldo {

namespace {

// True when the source just before pos ends in a control word ("\b", "\fs24") that still waits for
// its delimiter: text put there would be read as part of the word.
bool aftercontrolword(const QString &source, qsizetype pos)
{
    // Steps back over ASCII digits first. For source "\fs24<firstname>" and pos 5, i moves from 5
    // to 3.
    qsizetype i = pos;
    while (i > 0 && source[i - 1].isDigit() && source[i - 1].unicode() < 0x80)
        --i;
    // A minus sign counts only directly before at least one digit, as in "\li-360"; the check i <
    // pos makes sure a digit was skipped.
    if (i < pos && i > 0 && source[i - 1] == u'-')
        --i;
    // Marks where the letters must end, so that an empty run of letters can be detected below.
    const qsizetype letters = i;
    while (i > 0 && source[i - 1].unicode() < 0x80 && source[i - 1].isLetter())
        --i;
    // No letters, letters reaching the start of the source, or letters not preceded by a backslash
    // mean no control word ends here. Traced for "\fs24": the letter loop stops at 1, and
    // source[0] is the backslash.
    if (i == letters || i == 0 || source[i - 1] != u'\\')
        return false;
    // The backslash starts a word only when it is not itself escaped.
    qsizetype backslashes = 0;
    // One backslash before "b" gives an odd count, so it is a control word. Two give an even
    // count, so the second is an escaped backslash and "b" is plain text.
    for (qsizetype j = i - 1; j >= 0 && source[j] == u'\\'; --j)
        ++backslashes;
    return backslashes % 2 == 1;
}

// Every occurrence of tag replaced by the value, already written as rich-text text.
QString replacetag(const QString &source, QLatin1StringView tag, const QString &value)
{
    // A source without the tag is returned as it stands, and no copy is built.
    qsizetype found = source.indexOf(tag);
    if (found < 0)
        return source;
    QString out;
    // Reserves room for one replacement; further occurrences just let the string grow.
    out.reserve(source.size() + value.size());
    qsizetype from = 0;
    while (found >= 0) {
        out += QStringView(source).sliced(from, found - from);
        // This is judged on the original source, not the output. A space ends an RTF control word
        // and is taken in by it, so it adds nothing visible, and the value is not read as part of
        // the word.
        if (aftercontrolword(source, found))
            out += u' ';
        out += value;
        // The search goes on in the source, never in the output. A value that contains the same
        // tag is therefore not replaced again within this call.
        from = found + tag.size();
        found = source.indexOf(tag, from);
    }
    out += QStringView(source).sliced(from);
    return out;
}

// Looks a field up by name. A record without that column gives an empty string rather than an
// error.
QString field(const QSqlRecord &record, const char *name)
{
    const int index = record.indexOf(QLatin1StringView(name));
    return index < 0 ? QString() : trimblanks(record.value(index).toString());
}

// One merge step: the tag text and a function that computes its value. The function is run only
// when the tag is present.
struct Step {
    const char *tag;
    std::function<QString()> value;
};

} // namespace

TagOrder windowtagorder(int kind)
{
    // Kind 1 gets the listing order. Every other code, including 2, 3 and unknown ones, gets the
    // prospect/sold order.
    return kind == 1 ? TagOrder::Listing : TagOrder::ProspectSold;
}

QString bothnames(const QString &first, const QString &last, const QString &cofirst, const QString &colast)
{
    // Both last names are trimmed before they are compared, so " Smith" and "Smith" match. Two
    // empty last names also match, and the first names are joined.
    const QString f = trimblanks(first), cf = trimblanks(cofirst);
    if (trimblanks(last) != trimblanks(colast))
        return f;
    // For "John" and "Mary" with the same last name, this gives "John & Mary".
    if (!f.isEmpty() && !cf.isEmpty())
        return f + QStringLiteral(" & ") + cf;
    return f.isEmpty() ? cf : f;
}

QString letterdate(const QDate &date)
{
    static const std::array<const char *, 12> months{"January",   "February", "March",    "April",
                                                     "May",       "June",     "July",     "August",
                                                     "September", "October",  "November", "December"};
    // An invalid date gives empty text. The array below is indexed with month() - 1, which expects
    // 1 to 12.
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1 %2, %3")
        .arg(QLatin1StringView(months[date.month() - 1]))
        .arg(date.day())
        .arg(date.year());
}

QString mergeletter(const QString &source, const QSqlRecord &record, TagOrder order, const MergeValues &values)
{
    // Each call makes a value function that reads the named field only when it runs. The record is
    // held by reference and outlives the loop below.
    const auto recordfield = [&record](const char *name) { return [&record, name] { return field(record, name); }; };
    const Step ps{"<ps>", [&values] { return trimblanks(values.ps); }};
    const Step businessname{"<businessname>", recordfield("businessname")};
    const Step salesperson{"<salesperson>", [&values] { return trimblanks(values.salesperson); }};

    std::vector<Step> steps{
        {"<firstname>", recordfield("first")},
        {"<lastname>", recordfield("last")},
        {"<cofirstname>", recordfield("co_first")},
        {"<colastname>", recordfield("co_last")},
        {"<phone>", recordfield("homephone")},
        {"<address>", recordfield("address")},
        {"<city>", recordfield("city")},
        {"<state>", recordfield("state")},
        {"<zip>", recordfield("zip")},
    };
    // Only the last three steps differ between orders. With ProspectSold the P.S. goes in first,
    // so business name and salesperson tags typed in it are still replaced. With Listing they stay
    // as typed, and so do the earlier record tags in either order.
    if (order == TagOrder::Listing)
        steps.insert(steps.end(), {businessname, salesperson, ps});
    else
        steps.insert(steps.end(), {ps, businessname, salesperson});
    // The bothnames and date steps run after all the others, so these two tags are replaced even
    // inside earlier values such as the P.S.
    steps.push_back({"<bothnames>", [&record] {
                         return bothnames(field(record, "first"), field(record, "last"), field(record, "co_first"),
                                          field(record, "co_last"));
                     }});
    steps.push_back({"<date>", [&values] { return letterdate(values.today); }});

    QString merged = source;
    for (const Step &step : steps) {
        const QLatin1StringView tag(step.tag);
        // A step whose tag is absent is skipped, and its value is never computed.
        if (merged.contains(tag))
            merged = replacetag(merged, tag, rtftext(step.value()));
    }
    return merged;
}

QString mergeletter(const QString &source, const QSqlRecord &record, TagOrder order, const QString &ps)
{
    // Takes the agent's name from the shared preferences and the date from the clock, then runs
    // the main overload.
    return mergeletter(source, record, order, MergeValues{ps, state().prefs.salespersonname, clock::today()});
}

} // namespace keldo
