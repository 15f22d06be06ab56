#pragma once

#include <QList>
#include <QString>

namespace keldo::test {

// Hand-written rich-text documents in the styles of the word processors users have, with the plain
// text each must read as (paragraphs joined by "\n").
struct RtfSample {
    QString name;
    QString source;
    QString text;
};

QList<RtfSample> rtfsamples();

} // namespace keldo::test
