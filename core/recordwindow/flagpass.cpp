/*
 * Builds the two flag passes the record windows offer. Each pass sets the fields that make a
 * record a candidate, the tests and the flag each test sets, the field the pass resets, the order
 * of the view that lists the flagged records, and the texts shown while it runs and when nothing
 * is found.
 */
#include "core/recordwindow/flagpass.h"

namespace keldo {

FlagPass birthdaypass(const QString &caption, const QString &resetfield)
{
    FlagPass pass;
    pass.caption = caption;
    pass.resetfield = resetfield;
    pass.candidatefields = {QStringLiteral("birthday"), QStringLiteral("co_birthday")};
    // There is one test per birthday field, so each field sets its own flag. Their day count stays
    // 0, while contactpass passes its days to its Window test.
    pass.tests = {{FlagTest::Birthday, QStringLiteral("birthday"), flag::birthday, 0},
                  {FlagTest::Birthday, QStringLiteral("co_birthday"), flag::cobirthday, 0}};
    pass.vieworder = {QStringLiteral("last"), QStringLiteral("first")};
    pass.nonetext = QStringLiteral("No Birthdays");
    return pass;
}

FlagPass contactpass(const QString &caption, const QString &resetfield, double days, const QString &nonetext)
{
    FlagPass pass;
    pass.caption = caption;
    pass.resetfield = resetfield;
    pass.candidatefields = {QStringLiteral("datenextcontact")};
    pass.tests = {{FlagTest::Window, QStringLiteral("datenextcontact"), flag::contact, days}};
    pass.vieworder = {QStringLiteral("datenextcontact"), QStringLiteral("last"), QStringLiteral("first")};
    pass.nonetext = nonetext;
    return pass;
}

} // namespace keldo
