#pragma once

#include <QString>

namespace keldo::test {

// The text of a PDF file as poppler reads it, blanks and line breaks run together into single blanks.
QString pdftext(const QString &pdf);

} // namespace keldo::test
