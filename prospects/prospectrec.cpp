/*
 * Ties the prospect's stored fields to the record view's boxes. Feature and type fields follow a
 * numbered scheme in which field "feature3" is edited by box "feature_3", and fieldboxes maps each
 * of these 24 fields to its box. fields() lists every written field in storage order with its take
 * and show rules, and clearorder() lists the boxes the record view empties. Each table is a
 * function-local static that a lambda builds on the first call; it is returned by reference, so
 * all callers share one instance.
 */
#include "prospects/prospectrec.h"

namespace keldo::prospectrec {

namespace {

FieldBinding shortnumber(const char *field)
{
    return fieldrule::number(field, ShowRule::ShortNumber);
}

// Takes the box text under the given rule, CutTrim unless told otherwise, with the given length
// and plain-text display.
FieldBinding text(const char *field, int length, TakeRule take = TakeRule::CutTrim)
{
    return {QString::fromLatin1(field), take, length, ShowRule::Text, false};
}

} // namespace

using namespace fieldrule;

// The index is not range-checked, so featurefield(22) still yields "feature22".
QString featurefield(int index)
{
    return QStringLiteral("feature") + QString::number(index);
}

QString typefield(int index)
{
    return QStringLiteral("prospecttype") + QString::number(index);
}

QString featurebox(int index)
{
    return QStringLiteral("feature_") + QString::number(index);
}

QString typebox(int index)
{
    return QStringLiteral("prospecttype_") + QString::number(index);
}

// Only the numbered fields are here; other fields share their box's name, e.g. field "price" and
// box "price".
const QHash<QString, QString> &fieldboxes()
{
    static const QHash<QString, QString> boxes = [] {
        QHash<QString, QString> map;
        for (int i = 0; i < featurecount; ++i)
            map.insert(featurefield(i), featurebox(i));
        for (int i = 0; i < typecount; ++i)
            map.insert(typefield(i), typebox(i));
        return map;
    }();
    return boxes;
}

const std::vector<FieldBinding> &fields()
{
    // The order is the written order: the customer block, the home fields and notes, the 22
    // features, prospectsource, the id, six dates, interest level, the two types, contact history
    // and includeinprinting last. Moving an entry changes where each field is written.
    static const std::vector<FieldBinding> table = [] {
        std::vector<FieldBinding> f = withcustomerblock({
            text("cities", 100),
            text("construction", 50),
            text("subdivision", 100),
            text("streets", 100),
            shortnumber("squarefeet"),
            shortnumber("rooms"),
            shortnumber("bedrooms"),
            shortnumber("bathrooms"),
            text("basement", 50),
            text("garage", 50),
            shortnumber("acres"),
            shortnumber("price"),
            memo("notes"),
        });
        for (int i = 0; i < featurecount; ++i)
            f.push_back(yesno(featurefield(i)));
        f.push_back(text("prospectsource", 50));
        // The id is the key: TakeRule::Key with length 0 and ShowRule::SignedKey, unlike the
        // length-limited text fields.
        f.push_back({QStringLiteral("id"), TakeRule::Key, 0, ShowRule::SignedKey, false});
        for (const char *name :
             {"datelastcontact", "datenextcontact", "dateacquired", "dateinmarket", "birthday", "co_birthday"})
            f.push_back(datetime(name));
        f.push_back(text("interestlevel", 50));
        for (int i = 0; i < typecount; ++i)
            f.push_back(yesno(typefield(i)));
        f.push_back(memo("contacthistory"));
        f.push_back(yesno(QStringLiteral("includeinprinting")));
        return f;
    }();
    return table;
}

const QStringList &clearorder()
{
    // Starts with the customer block's boxes, then the prospect boxes in an order of their own
    // (not that of fields()), then the feature and type check boxes by index, with
    // includeinprinting last.
    static const QStringList order = [] {
        QStringList names = customerboxnames();
        names << QStringList{
            QStringLiteral("cities"),          QStringLiteral("notes"),          QStringLiteral("datelastcontact"),
            QStringLiteral("datenextcontact"), QStringLiteral("subdivision"),    QStringLiteral("streets"),
            QStringLiteral("squarefeet"),      QStringLiteral("rooms"),          QStringLiteral("bedrooms"),
            QStringLiteral("bathrooms"),       QStringLiteral("acres"),          QStringLiteral("price"),
            QStringLiteral("dateacquired"),    QStringLiteral("dateinmarket"),   QStringLiteral("id"),
            QStringLiteral("contacthistory"),  QStringLiteral("construction"),   QStringLiteral("basement"),
            QStringLiteral("garage"),          QStringLiteral("prospectsource"), QStringLiteral("interestlevel")};
        for (int i = 0; i < featurecount; ++i)
            names << featurebox(i);
        for (int i = 0; i < typecount; ++i)
            names << typebox(i);
        names << QStringLiteral("includeinprinting");
        return names;
    }();
    return order;
}

// This is also the item order of the search window's interest combo, so "Hot" is offered first.
const QStringList &interestlevels()
{
    static const QStringList levels{QStringLiteral("Hot (In Market Now)"), QStringLiteral("Warm (In Market Soon)"),
                                    QStringLiteral("Cold (In Market in Future)")};
    return levels;
}

} // namespace keldo::prospectrec
