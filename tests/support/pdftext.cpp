#include "pdftext.h"

#include <QProcess>

namespace keldo::test {

QString pdftext(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

} // namespace keldo::test
