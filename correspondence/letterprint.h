#pragma once

#include <QString>

#include <functional>

// What the letter window and the daily letter batch share to print a merged letter.
namespace keldo {

class RichTextBox;

// Print margins in twips from the paper's edges.
struct LetterMargins {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// Margins typed in inches, each read by the number rule (0 when it is no number) and multiplied by
// 1440; the left one rounded to a whole twip.
LetterMargins margintwips(const QString &left, const QString &top, const QString &right, const QString &bottom);
// The preference margins.
LetterMargins preferencemargins();
// True when the margins leave room for text on the program's printer.
bool marginsleaveroom(const LetterMargins &margins);
inline const char *const nomarginroom = "The margins leave no room to print on the page. Nothing was printed.";

// Loads a template into the box. A path that is not a regular file (a folder, a device, a pipe)
// is refused before it is opened. False with the reason, leaving the box as it was; so is a template
// whose groups nest deeper than the reader keeps, which would print without their text. progress,
// when given, is called now and then while a long template is read.
bool loadtemplate(RichTextBox &box, const QString &path, QString *error = nullptr,
                  const std::function<void(qsizetype read, qsizetype total)> &progress = {});

// Puts the merged source into the box and prints it as one job. False when the job failed.
bool printmerged(RichTextBox &box, const QString &merged, const LetterMargins &margins);

} // namespace keldo
