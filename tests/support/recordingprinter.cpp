#include "recordingprinter.h"

namespace keldo::test {

RecordingBackend *installrecordingprinter(const QString &fontname, double fontsize)
{
    auto backend = std::make_unique<RecordingBackend>();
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
    return double(float(millimetres) * twipspermm);
}

double lineheight(double size, const QString &fontname)
{
    Printer measure(std::make_unique<RecordingBackend>());
    measure.setfontname(fontname);
    measure.setfontsize(size);
    return measure.textheight();
}

} // namespace keldo::test
