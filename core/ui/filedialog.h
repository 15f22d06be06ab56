#pragma once

#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

namespace keldo {

// The program's file dialog (to open a file, or to save one when save is set), placed over parent
// and wide enough that its Size, Type and Date Modified columns show whole, within the screen.
std::unique_ptr<QFileDialog> newfiledialog(QWidget *parent, const QString &title, const QString &folder,
                                           const QString &filter, bool save);
// Shows the dialog modally: the chosen file, or empty text when it was cancelled.
QString chosenfile(QFileDialog &dialog);

} // namespace keldo
