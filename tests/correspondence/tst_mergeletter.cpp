/*
 * Tests for mergeletter, which replaces angle-bracket tags in rich text with a record's fields and
 * with the P.S., salesperson and date from MergeValues. The tags test checks each tag and the
 * escaping rules: trimming, escaped backslashes and braces, paragraph breaks, characters beyond
 * ASCII, and a delimiter after control words. Further tests cover the order in which each window's
 * TagOrder replaces the P.S. against other tags, the rule for the both-names tag, and English
 * month names under another locale. The last test checks that the shipped templates use the
 * mailing address once.
 */
#include "correspondence/mergeletter.h"

#include <QFile>
#include <QLocale>
#include <QSqlField>
#include <QtTest>

using namespace keldo;

namespace {

// A customer record with the given fields ("first=John;last=Smith").
QSqlRecord customer(const QString &fields)
{
    // Splits the text at ';', skipping empty parts, and splits each pair at its first '=': the
    // name is left of it and the value right of it. "city=" gives an empty city.
    QSqlRecord record;
    for (const QString &pair : fields.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        QSqlField field(pair.left(eq), QMetaType(QMetaType::QString));
        field.setValue(pair.mid(eq + 1));
        record.append(field);
    }
    return record;
}

// One full customer: owner and co-owner share the last name Smith, so the both-names tag gives
// "John & Mary".
const QString fullrecord = QStringLiteral("first=John;last=Smith;co_first=Mary;co_last=Smith;homephone=555-0101;"
                                          "address=5 Main St;city=Springfield;state=IL;zip=62701;"
                                          "businessname=Smith Farms");

MergeValues values(const QString &ps = QString())
{
    // The salesperson has blanks around it, so the merged "Pat Agent" shows values are trimmed.
    // The date is March 5, 2024.
    return MergeValues{ps, QStringLiteral(" Pat Agent "), QDate(2024, 3, 5)};
}

} // namespace

class tst_mergeletter : public QObject {
    Q_OBJECT
private slots:
    void shippedtemplatesnamethemailingaddressonce_data();
    void shippedtemplatesnamethemailingaddressonce();
    void tags_data();
    void tags();
    void psorder_data();
    void psorder();
    void bothnames_data();
    void bothnames();
    void dateinenglish_data();
    void dateinenglish();
};

void tst_mergeletter::tags_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("ps");
    QTest::addColumn<QString>("merged");

    // Every tag in one line, each merged to its value; the date tag gives "March 5, 2024".
    QTest::newRow("every tag") << QStringLiteral("<firstname>|<lastname>|<cofirstname>|<colastname>|<phone>|<address>|"
                                                 "<city>|<state>|<zip>|<businessname>|<salesperson>|<ps>|<bothnames>|"
                                                 "<date>")
                               << fullrecord << QStringLiteral("See you")
                               << QStringLiteral("John|Smith|Mary|Smith|555-0101|5 Main St|Springfield|IL|62701|Smith "
                                                 "Farms|Pat Agent|See you|John & Mary|March 5, 2024");
    QTest::newRow("each occurrence") << QStringLiteral("<firstname>, <firstname> and <firstname>") << fullrecord
                                     << QString() << QStringLiteral("John, John and John");
    // Only lower-case tags with no inner blanks are replaced, so these stay as typed.
    QTest::newRow("capitals and blanks are no tags")
        << QStringLiteral("<FirstName> < firstname> <firstname > <Date>") << fullrecord << QString()
        << QStringLiteral("<FirstName> < firstname> <firstname > <Date>");
    QTest::newRow("make, model and year stay") << QStringLiteral("<make> <model> <year>") << fullrecord << QString()
                                               << QStringLiteral("<make> <model> <year>");
    QTest::newRow("no tag") << QStringLiteral("{\\rtf1 Dear friend,\\par}") << fullrecord << QString()
                            << QStringLiteral("{\\rtf1 Dear friend,\\par}");
    QTest::newRow("values trimmed of blanks only")
        << QStringLiteral("[<firstname>][<lastname>]") << QStringLiteral("first=  John ;last=\tSmith") << QString()
        << QStringLiteral("[John][\\tab Smith]");
    QTest::newRow("backslash and braces escaped")
        << QStringLiteral("{\\b <businessname>} at <address>.")
        << QStringLiteral("businessname={Acme} Inc;address=C:\\Homes") << QString()
        << QStringLiteral("{\\b \\{Acme\\} Inc} at C:\\\\Homes.");
    QTest::newRow("line breaks become paragraphs")
        << QStringLiteral("P.S. <ps>\\par") << fullrecord << QStringLiteral("Call me.\r\nAny time.\nReally.")
        << QStringLiteral("P.S. Call me.\\par Any time.\\par Really.\\par");
    QTest::newRow("empty P.S. disappears")
        << QStringLiteral("A<ps>B") << fullrecord << QStringLiteral("   ") << QStringLiteral("AB");
    QTest::newRow("missing and empty fields")
        << QStringLiteral("[<city>][<zip>]") << QStringLiteral("city=") << QString() << QStringLiteral("[][]");
    QTest::newRow("beyond ASCII") << QStringLiteral("<firstname> <lastname>")
                                  << QStringLiteral("first=José;last=Łukasz") << QString()
                                  << QStringLiteral("Jos\\'e9 \\u321?ukasz");
    // A value written right after a control word gets its delimiter, so it stays text.
    QTest::newRow("after a bold switch") << QStringLiteral("{\\b<address>}") << fullrecord << QString()
                                         << QStringLiteral("{\\b 5 Main St}");
    QTest::newRow("after a word with a number")
        << QStringLiteral("\\fs24<firstname>") << fullrecord << QString() << QStringLiteral("\\fs24 John");
    QTest::newRow("empty value after a word")
        << QStringLiteral("\\i<ps>old") << fullrecord << QString() << QStringLiteral("\\i old");
    QTest::newRow("after an escaped backslash")
        << QStringLiteral("\\\\b<firstname>") << fullrecord << QString() << QStringLiteral("\\\\bJohn");
    QTest::newRow("after a control symbol")
        << QStringLiteral("\\'e9<firstname>") << fullrecord << QString() << QStringLiteral("\\'e9John");
    QTest::newRow("a value cannot open a group") << QStringLiteral("<lastname>") << QStringLiteral("last=}{\\par")
                                                 << QString() << QStringLiteral("\\}\\{\\\\par");
}

void tst_mergeletter::tags()
{
    QFETCH(QString, source);
    QFETCH(QString, record);
    QFETCH(QString, ps);
    QFETCH(QString, merged);
    // Every row merges with the listing tag order.
    QCOMPARE(mergeletter(source, customer(record), TagOrder::Listing, values(ps)), merged);
}

// Tags typed into the P.S. are replaced only by the steps after the P.S.'s own.
void tst_mergeletter::psorder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("merged");
    // For listings the P.S. is replaced after first name, business name and salesperson, so those
    // stay literal in the P.S.; both-names and date come later and are merged.
    QTest::newRow("listing") << 1
                             << QStringLiteral("<firstname> <businessname> <salesperson> John & Mary March 5, 2024");
    // Prospect and sold order replace the first name before the P.S. but business name and
    // salesperson after it.
    QTest::newRow("prospect") << 2 << QStringLiteral("<firstname> Smith Farms Pat Agent John & Mary March 5, 2024");
    QTest::newRow("sold") << 3 << QStringLiteral("<firstname> Smith Farms Pat Agent John & Mary March 5, 2024");
}

void tst_mergeletter::psorder()
{
    QFETCH(int, kind);
    QFETCH(QString, merged);
    const QString ps = QStringLiteral("<firstname> <businessname> <salesperson> <bothnames> <date>");
    QCOMPARE(mergeletter(QStringLiteral("<ps>"), customer(fullrecord), windowtagorder(kind), values(ps)), merged);
}

void tst_mergeletter::bothnames_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("cofirst");
    QTest::addColumn<QString>("colast");
    QTest::addColumn<QString>("names");
    // Both first names appear only when both are present and the trimmed last names are equal,
    // case included; otherwise the one first name present is used.
    QTest::newRow("same last name") << "John"
                                    << "Smith"
                                    << "Mary"
                                    << "Smith"
                                    << "John & Mary";
    QTest::newRow("other last name") << "John"
                                     << "Smith"
                                     << "Mary"
                                     << "Jones"
                                     << "John";
    QTest::newRow("no co-owner") << "John"
                                 << "Smith"
                                 << ""
                                 << ""
                                 << "John";
    QTest::newRow("blanks around") << " John "
                                   << "Smith "
                                   << " Mary"
                                   << " Smith"
                                   << "John & Mary";
    QTest::newRow("capitals differ") << "John"
                                     << "Smith"
                                     << "Mary"
                                     << "SMITH"
                                     << "John";
    // Two empty last names count as equal, so both first names are used.
    QTest::newRow("no last names") << "John"
                                   << ""
                                   << "Mary"
                                   << ""
                                   << "John & Mary";
    QTest::newRow("co-first missing") << "John"
                                      << "Smith"
                                      << ""
                                      << "Smith"
                                      << "John";
    QTest::newRow("first missing") << ""
                                   << "Smith"
                                   << "Mary"
                                   << "Smith"
                                   << "Mary";
    QTest::newRow("only a first name") << "John"
                                       << ""
                                       << ""
                                       << ""
                                       << "John";
    QTest::newRow("nothing") << ""
                             << ""
                             << ""
                             << ""
                             << "";
}

void tst_mergeletter::bothnames()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, cofirst);
    QFETCH(QString, colast);
    QFETCH(QString, names);
    const QSqlRecord record =
        customer(QStringLiteral("first=%1;last=%2;co_first=%3;co_last=%4").arg(first, last, cofirst, colast));
    QCOMPARE(mergeletter(QStringLiteral("Dear <bothnames>,"), record, TagOrder::Listing, values()),
             QStringLiteral("Dear %1,").arg(names));
}

void tst_mergeletter::dateinenglish_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("March") << QDate(2024, 3, 5) << "March 5, 2024";
    QTest::newRow("year end") << QDate(2024, 12, 31) << "December 31, 2024";
    QTest::newRow("January") << QDate(2025, 1, 1) << "January 1, 2025";
}

void tst_mergeletter::dateinenglish()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    // The German default locale shows the month names do not follow the locale. It is restored
    // before the compare, so a failed row leaves no German default behind.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MergeValues v = values();
    v.today = date;
    const QString merged = mergeletter(QStringLiteral("<date>"), QSqlRecord(), TagOrder::Listing, v);
    QLocale::setDefault(before);
    QCOMPARE(merged, text);
}

// The seller's own address is where the letter goes, not the home for sale: the shipped templates
// use it in the inside address only.
void tst_mergeletter::shippedtemplatesnamethemailingaddressonce_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Thank You") << "Thank You.rtf";
    QTest::newRow("Just Listed") << "Just Listed.rtf";
    QTest::newRow("Follow Up") << "Follow Up.rtf";
}

void tst_mergeletter::shippedtemplatesnamethemailingaddressonce()
{
    QFETCH(QString, name);
    // KELDO_SHIPPED_DIR is a compile-time path to the shipped files, so the test reads the
    // templates as shipped, not a user's copies.
    QFile file(QStringLiteral(KELDO_SHIPPED_DIR "/letters/") + name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString merged =
        mergeletter(QString::fromLatin1(file.readAll()), customer(fullrecord), windowtagorder(1), values());
    // "5 Main St" is the full record's address, so exactly one match means the address tag is used
    // once.
    QCOMPARE(merged.count(QStringLiteral("5 Main St")), 1);
}

QTEST_GUILESS_MAIN(tst_mergeletter)
#include "tst_mergeletter.moc"
