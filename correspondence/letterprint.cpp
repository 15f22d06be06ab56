/*
 * Turns typed margins into twips, checks that they leave room to print, loads templates and prints
 * merged letters. A letter is printed by loadtemplate, then a merge of the box's source, then
 * printmerged, which replaces the box's content with the merged text.
 */
#include "correspondence/letterprint.h"

#include "core/printing/printrichtext.h"
#include "core/richtext/richtextbox.h"
#include "core/richtext/rtfreader.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"

#include <cmath>

namespace keldo {

namespace {
constexpr double twipsperinch = 1440;
}

LetterMargins margintwips(const QString &left, const QString &top, const QString &right, const QString &bottom)
{
    LetterMargins m;
    // Only the left margin is rounded: 0.33 inch gives 475 twips on the left but 475.2 on the
    // other sides.
    m.left = std::round(readnumber(left) * twipsperinch);
    m.top = readnumber(top) * twipsperinch;
    m.right = readnumber(right) * twipsperinch;
    m.bottom = readnumber(bottom) * twipsperinch;
    return m;
}

LetterMargins preferencemargins()
{
    const Preferences &p = state().prefs;
    return margintwips(p.lmargin, p.tmargin, p.rmargin, p.bmargin);
}

bool marginsleaveroom(const LetterMargins &m)
{
    // Summing first lets a single isfinite call reject any infinite or NaN margin before
    // roomtoprint sees it.
    return std::isfinite(m.left + m.top + m.right + m.bottom) && roomtoprint(m.left, m.top, m.right, m.bottom);
}

bool loadtemplate(RichTextBox &box, const QString &path, QString *error,
                  const std::function<void(qsizetype read, qsizetype total)> &progress)
{
    // The box reads it as an outside file: a pipe, a device, a folder or a file too large is refused.
    RtfReading reading;
    reading.progress = progress;
    if (box.loadfile(path, error, &reading))
        return true;
    // For a template nested too deep, this message replaces whatever reason loadfile gave.
    if (reading.toodeep && error)
        *error = QStringLiteral("The letter's groups nest too deeply to be read.");
    return false;
}

bool printmerged(RichTextBox &box, const QString &merged, const LetterMargins &m)
{
    box.settextrtf(merged);
    return printrichtext(box, m.left, m.top, m.right, m.bottom);
}

} // namespace keldo
