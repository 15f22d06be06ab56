/*
 * Helpers for checking print output: a recording backend installed in the program's printer,
 * filters over its operations, and conversions of millimetres and line heights to twips.
 * checksheet matches each expected line to one recorded text, removing it so it cannot match
 * twice, and fails on any text left over.
 */
#include "recordingprinter.h"

#include <QTest>

namespace keldo::test {

RecordingBackend *installrecordingprinter(const QString &fontname, double fontsize)
{
    auto backend = std::make_unique<RecordingBackend>();
    // The pointer is taken before the unique_ptr moves into the printer, which owns it from then
    // on.
    RecordingBackend *recording = backend.get();
    setprinterbackend(std::move(backend));
    printer().setfontname(fontname);
    printer().setfontsize(fontsize);
    printer().setfontbold(false);
    printer().setfontunderline(false);
    printer().setorientation(PrintOrientation::Portrait);
    return recording;
}

std::vector<PrintOperation> operationsofkind(const RecordingBackend &backend, PrintOperation::Kind kind)
{
    std::vector<PrintOperation> found;
    for (const PrintOperation &op : backend.operations) {
        if (op.kind == kind)
            found.push_back(op);
    }
    return found;
}

double mm(double millimetres)
{
    // Going through float gives the same twips as the printer's own conversion, so positions
    // compare closely.
    return double(float(millimetres) * twipspermm);
}

double lineheight(double size, const QString &fontname)
{
    // A separate printer measures the font, leaving the program's printer as it was.
    Printer measure(std::make_unique<RecordingBackend>());
    measure.setfontname(fontname);
    measure.setfontsize(size);
    return measure.textheight();
}

void checksheet(const RecordingBackend &backend, const QList<SheetBlock> &blocks, const QStringList &headings)
{
    const double h = lineheight(11);
    std::vector<PrintOperation> texts = operationsofkind(backend, PrintOperation::Text);
    for (const SheetBlock &block : blocks) {
        for (int i = 0; i < block.lines.size(); ++i) {
            const QString &line = block.lines.at(i);
            if (line.isEmpty())
                continue;
            auto it = std::find_if(texts.begin(), texts.end(), [&](const PrintOperation &op) {
                // Positions may differ by less than 0.01 twip; line i of a block sits i Arial 11
                // line heights below the block's y.
                return op.text == line && qAbs(op.at.x() - mm(block.x)) < 0.01;
            });
            QVERIFY2(it != texts.end(), qPrintable(line));
            QVERIFY2(qAbs(it->at.y() - (mm(block.y) + i * h)) < 0.01, qPrintable(line));
            const bool heading = headings.contains(line);
            QVERIFY2(it->bold == heading && it->underline == heading, qPrintable(line));
            QCOMPARE(it->fontname, QStringLiteral("Arial"));
            QCOMPARE(it->fontsize, 11.0);
            texts.erase(it);
        }
    }
    QVERIFY2(texts.empty(), texts.empty() ? "" : qPrintable(texts.front().text));
}

} // namespace keldo::test
