// Comma-separated files: the fields and rows a spreadsheet writes, and the text encodings it uses.

#include "core/storage/csvfile.h"

#include <QTest>

using namespace keldo;

using Records = QList<QStringList>;

// Feeds text and bytes to parsecsv, CsvReader and readcsv, and compares the values of each record
// and the row number each record carries.
class TestCsvFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void unclosedquote();
    void onerecordatatime();
    void decode_data();
    void decode();
};

// Each row gives the text, the records expected and each record's row; the row counts records, not
// lines, so a line break inside quotes does not advance it.
void TestCsvFile::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Records>("records");
    QTest::addColumn<QList<int>>("rows");

    QTest::newRow("plain, LF") << "a,b\n1,2\n" << Records{{"a", "b"}, {"1", "2"}} << QList<int>{1, 2};
    QTest::newRow("CR LF") << "a,b\r\n1,2\r\n" << Records{{"a", "b"}, {"1", "2"}} << QList<int>{1, 2};
    // A lone CR ends a record just as LF and CR LF do, and the last record needs no line end at
    // all.
    QTest::newRow("CR alone") << "a,b\r1,2" << Records{{"a", "b"}, {"1", "2"}} << QList<int>{1, 2};
    QTest::newRow("no line end at the end") << "a\n1" << Records{{"a"}, {"1"}} << QList<int>{1, 2};
    QTest::newRow("quoted comma") << "\"Smith, Ann\",x" << Records{{"Smith, Ann", "x"}} << QList<int>{1};
    // Inside quotes a doubled quote stands for one quote: in the second field the opening quote, a
    // doubled quote, a and another doubled quote before the closing one give "a" with its quotes.
    QTest::newRow("doubled quotes") << "\"12\"\" pipe\",\"\"\"a\"\"\"" << Records{{"12\" pipe", "\"a\""}}
                                    << QList<int>{1};
    QTest::newRow("empty quoted and unquoted") << "\"\",,\"\"" << Records{{"", "", ""}} << QList<int>{1};
    QTest::newRow("line breaks inside quotes keep the row count")
        << "n\n\"one\ntwo\",\"a\r\nb\"\nnext" << Records{{"n"}, {"one\ntwo", "a\r\nb"}, {"next"}}
        << QList<int>{1, 2, 3};
    // A quote acts as a delimiter only at the very start of a field; anywhere else it is kept as
    // text.
    QTest::newRow("quote inside an unquoted field is text")
        << "12\" pipe,5'10\"" << Records{{"12\" pipe", "5'10\""}} << QList<int>{1};
    // After a closing quote the rest up to the comma is appended without quotes: ab followed by cd
    // gives abcd.
    QTest::newRow("text after a closing quote is kept") << "\"ab\"cd,e" << Records{{"abcd", "e"}} << QList<int>{1};
    // An empty line is not skipped: it is a record of one empty value with its own row, while
    // empty text gives no record at all.
    QTest::newRow("blank line is one empty value") << "a\n\nb\n" << Records{{"a"}, {""}, {"b"}} << QList<int>{1, 2, 3};
    QTest::newRow("blank trailing line") << "a\n1\n\n" << Records{{"a"}, {"1"}, {""}} << QList<int>{1, 2, 3};
    QTest::newRow("ragged rows") << "a,b,c\n1\n1,2,3,4" << Records{{"a", "b", "c"}, {"1"}, {"1", "2", "3", "4"}}
                                 << QList<int>{1, 2, 3};
    QTest::newRow("trailing comma is an empty field") << "a,\n" << Records{{"a", ""}} << QList<int>{1};
    // Blanks are not trimmed, and a quote after a leading blank is not at the field's start, so it
    // stays in the value.
    QTest::newRow("blanks around values stay") << " a , \"b\" " << Records{{" a ", " \"b\" "}} << QList<int>{1};
    QTest::newRow("empty text") << "" << Records{} << QList<int>{};
}

void TestCsvFile::parse()
{
    QFETCH(QString, text);
    QFETCH(Records, records);
    QFETCH(QList<int>, rows);
    QString error;
    // The result tests false on failure, and error then holds the reason; otherwise it
    // dereferences to the list of records.
    const auto parsed = parsecsv(text, &error);
    QVERIFY2(parsed, qPrintable(error));
    Records values;
    QList<int> numbers;
    for (const CsvRecord &record : *parsed) {
        values << record.values;
        numbers << record.row;
    }
    QCOMPARE(values, records);
    QCOMPARE(numbers, rows);
}

// A quote left open would swallow the rest of the file into one value: refused, naming its row.
void TestCsvFile::unclosedquote()
{
    QString error;
    // The quote opened in record 3 runs to the end of the text, so the whole text is refused
    // instead of records 1 and 2 being returned.
    QVERIFY(!parsecsv("a,b\n1,2\n3,\"open\n4,5\n", &error));
    QCOMPARE(error, QString("Row 3 has a quoted value that is never closed."));
}

// A large file is read one record at a time: each comes with its row, the reader says how far it has
// come in the text, and after a quote left open no record follows.
void TestCsvFile::onerecordatatime()
{
    // The bytes start with the UTF-8 mark and hold three records, the third with a quote that is
    // never closed.
    CsvReader reader(QByteArray("\xEF\xBB\xBF"
                                "a,b\r\n1,\"two\r\nlines\"\r\n\"open,\r\n"));
    // Positions are byte offsets into the input: the mark takes 3, the record a,b with CR LF takes
    // 5 and reaches 8, and the second record with its quoted line break takes 16 and reaches 24.
    QCOMPARE(reader.position(), 3); // past the UTF-8 mark
    CsvRecord record;
    QVERIFY(reader.next(&record));
    QCOMPARE(record.row, 1);
    QCOMPARE(record.values, QStringList({"a", "b"}));
    QCOMPARE(reader.position(), 8);
    QVERIFY(reader.next(&record));
    QCOMPARE(record.row, 2);
    QCOMPARE(record.values, QStringList({"1", "two\r\nlines"}));
    QCOMPARE(reader.position(), 24);
    // The third record fails; the reader then stands at the end of the input, and every later
    // next() returns false.
    QVERIFY(!reader.next(&record));
    QCOMPARE(reader.error(), QString("Row 3 has a quoted value that is never closed."));
    QCOMPARE(reader.position(), reader.size());
    QVERIFY(!reader.next(&record));
}

void TestCsvFile::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Records>("records");
    // The same text built as a string and as bytes in a Windows code page; both the code-page and
    // the UTF-8 forms must decode to exactly this string.
    const QString accented = QString::fromUtf8("Ren\u00e9e \u201cM\u00fcller\u201d \u20ac5");
    const QByteArray windows("Ren\xE9"
                             "e \x93M\xFCller\x94 \x80"
                             "5");
    const QString jose = QString::fromUtf8("Jos\u00e9");
    QTest::newRow("UTF-8") << accented.toUtf8() << Records{{accented}};
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + accented.toUtf8() << Records{{accented}};
    QTest::newRow("Windows code page") << windows << Records{{accented}};
    // A UTF-16 byte-order mark followed by the string's UTF-16 code units as they lie in memory.
    QTest::newRow("UTF-16 with its mark")
        << QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(accented.utf16()), accented.size() * 2)
        << Records{{accented}};
    QTest::newRow("ASCII") << QByteArray("first,last\r\n") << Records{{"first", "last"}};
    // One value in the code page leaves every UTF-8 value of the file as written, and the reverse.
    QTest::newRow("UTF-8 rows and one code page row")
        << jose.toUtf8() + "\n" + windows + "\n" + jose.toUtf8() << Records{{jose}, {accented}, {jose}};
    // Even inside one record each field is decoded on its own, so the two UTF-8 fields stay UTF-8
    // around the code-page one, whether quoted or not.
    QTest::newRow("both in one row") << jose.toUtf8() + "," + windows + ",\"" + jose.toUtf8() + "\""
                                     << Records{{jose, accented, jose}};
    // The first field is valid UTF-8 and is read as such; only the second, holding a byte that
    // breaks UTF-8, is read through the code page.
    QTest::newRow("a byte that breaks UTF-8 in one value")
        << QByteArray("caf\xC3\xA9,Jos\xE9") << Records{{QString::fromUtf8("caf\u00e9"), jose}};
}

void TestCsvFile::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Records, records);
    // readcsv takes raw bytes and chooses the encoding itself; only its success and the decoded
    // values are checked.
    const auto read = readcsv(bytes);
    QVERIFY(read);
    Records values;
    for (const CsvRecord &record : *read)
        values << record.values;
    QCOMPARE(values, records);
}

QTEST_GUILESS_MAIN(TestCsvFile)
#include "tst_csvfile.moc"
