/*
 * Implements one word-processor document: a RichTextBox filling its window, with opening, saving,
 * the save-changes question and recovery copies. openfile and savetofile both finish in belongto.
 * belongto records the absolute path, shows it as the caption and clears the modified flag, so
 * path and caption change only after a successful read or write. save falls back to the Save
 * dialog while there is no path. keeprecoverycopy writes to a fresh recovery file and remembers
 * the text revision it wrote, so a repeat call with no edits writes nothing. Resizing keeps the
 * box inset and its wrap width in step with the window.
 */
#include "correspondence/wordprocessor/frmdocument.h"

#include "core/richtext/richtextbox.h"
#include "core/richtext/rtfreader.h"
#include "core/storage/failure.h"
#include "core/storage/recoverycopies.h"
#include "core/storage/sharedstate.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTextDocument>

namespace keldo {

namespace {

// The box stands this far inside the window on every side, and wraps this much short of its width.
constexpr int boxinset = 100;
// Both values are in twips. fitbox converts boxinset to pixels but subtracts wrapinset from a
// width already in twips.
constexpr int wrapinset = 400;

QString fullpath(const QString &path)
{
    // Used in messages and for the stored path, so relative names become absolute.
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

frmDocument::frmDocument(int number, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmDocument"));
    setWindowTitle(QStringLiteral("Document %1").arg(number));
    rtfText = new RichTextBox(this);
    rtfText->setObjectName(QStringLiteral("rtfText"));
    // A new document starts unchanged, so closing it untouched asks nothing.
    rtfText->document()->setModified(false);
    setFocusProxy(rtfText);
    // Sizes the box to the window's current size; resizeEvent repeats this on every resize.
    fitbox();
}

bool frmDocument::changed() const
{
    return rtfText->document()->isModified();
}

bool frmDocument::openfile(const QString &path)
{
    QString error;
    // On failure the path and caption stay as they were. The box's error text goes into the
    // message.
    if (!readfile(path, &error)) {
        errorbox(QStringLiteral("The file %1 cannot be opened: %2").arg(fullpath(path), error), this);
        return false;
    }
    belongto(path);
    return true;
}

bool frmDocument::readfile(const QString &path, QString *error)
{
    // A long letter shows how far the reading has come; a short one is read before the box would show.
    QProgressDialog progress(QStringLiteral("Reading %1...").arg(QFileInfo(path).fileName()), QString(), 0, 1, this);
    makeprogressbox(progress, QStringLiteral("Open"), false);
    progress.setMinimumDuration(progressdelay);
    // With auto-reset off, the dialog is not reset when the value reaches the current maximum.
    progress.setAutoReset(false);
    RtfReading reading;
    // The counts are cast to int because the dialog takes int ranges.
    reading.progress = [&progress](qsizetype read, qsizetype total) {
        progress.setMaximum(static_cast<int>(total));
        progress.setValue(static_cast<int>(read));
    };
    return rtfText->loadfile(path, error, &reading);
}

bool frmDocument::save()
{
    if (m_path.isEmpty())
        return savewithdialog(QStringLiteral("Save"));
    return savetofile(m_path);
}

bool frmDocument::saveas()
{
    return savewithdialog(QStringLiteral("Save As"));
}

bool frmDocument::savewithdialog(const QString &title)
{
    // An empty choice means the dialog was cancelled; nothing is written and the function returns
    // false.
    const QString chosen = dialogs().savefile(this, title, lettersfolder(), allfilesfilter());
    if (chosen.isEmpty())
        return false;
    return savetofile(chosen);
}

bool frmDocument::savetofile(const QString &path)
{
    QString error;
    if (!rtfText->savefile(path, &error)) {
        errorbox(QStringLiteral("The file %1 cannot be saved: %2").arg(fullpath(path), error), this);
        return false;
    }
    belongto(path);
    return true;
}

void frmDocument::belongto(const QString &path)
{
    // The path is stored absolute, so later saves go to the same file whatever the working
    // directory.
    m_path = fullpath(path);
    setWindowTitle(m_path);
    // changed() stays false until the next edit after this.
    rtfText->document()->setModified(false);
}

bool frmDocument::maydiscard()
{
    if (!changed())
        return true;
    const QString question = QStringLiteral("Save changes to %1?").arg(windowTitle());
    // Yes runs save(), which for a document without a file opens the Save dialog. A cancelled or
    // failed save returns false, so the document stays open.
    const DialogService::Answer answer = dialogs().askyesnocancel(this, QStringLiteral("Word Processor"), question);
    // The run ended while the question waited (a signal): the recovery copy keeps the document, and
    // nothing nobody chose is saved.
    if (state().programended)
        return false;
    switch (answer) {
    case DialogService::Answer::yes:
        return save();
    case DialogService::Answer::no:
        return true;
    case DialogService::Answer::cancel:
        break;
    }
    return false;
}

bool frmDocument::keeprecoverycopy(QString *error)
{
    // The document's revision identifies the state of its text. An equal revision means this state
    // already has a copy.
    const int revision = rtfText->document()->revision();
    if (!changed() || revision == m_recoveredrevision)
        return true;
    // An unsaved document is named after its caption, a saved one after its file's base name.
    const QString name = m_path.isEmpty() ? windowTitle() : QFileInfo(m_path).completeBaseName();
    QString reason;
    const QString copy = newrecoverypath(name, QStringLiteral(".rtf"), &reason);
    // An empty copy path means none could be made, so the message names the recovery folder
    // instead.
    if (copy.isEmpty() || !rtfText->savefile(copy, &reason))
        return fail(
            error, QStringLiteral("The recovery copy %1 of %2 cannot be saved: %3")
                       .arg(QDir::toNativeSeparators(copy.isEmpty() ? recoveryfolder() : copy), windowTitle(), reason));
    // Recorded before the copy is noted. If noting fails, later calls still do not write this same
    // state again.
    m_recoveredrevision = revision;
    if (!noterecoverycopy(copy, &reason))
        return fail(error, QStringLiteral("The recovery copy %1 of %2 was saved, but the next start cannot name it: %3")
                               .arg(QDir::toNativeSeparators(copy), windowTitle(), reason));
    return true;
}

void frmDocument::fitbox()
{
    const int inset = pixelsfromtwips(boxinset);
    // At least one pixel wide and high, even for a window smaller than the two insets.
    const int width = std::max(1, this->width() - 2 * inset);
    const int height = std::max(1, this->height() - 2 * inset);
    rtfText->setGeometry(inset, inset, width, height);
    // Converts pixels to twips at 15 each, less wrapinset: a 600-pixel box gets 600 * 15 - 400 =
    // 8600, and never less than 1.
    rtfText->setrightmargin(std::max(1, width * 15 - wrapinset));
}

void frmDocument::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitbox();
}

void frmDocument::closeEvent(QCloseEvent *event)
{
    // The window closes only when maydiscard allows it.
    if (maydiscard())
        event->accept();
    else
        event->ignore();
}

} // namespace keldo
