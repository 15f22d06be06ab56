#pragma once

#include <QString>
#include <QWidget>

namespace keldo {

class RichTextBox;

// One document of the word processor: a rich-text box in a child window of the frame. Its caption
// is "Document <n>" until it has a file, then the file's full path. Files are read and written as
// rich text; the caption and the content change only when that succeeded.
class frmDocument : public QWidget {
    Q_OBJECT
public:
    explicit frmDocument(int number, QWidget *parent = nullptr);

    RichTextBox *rtfText = nullptr;

    // The file the document was opened from or saved to; empty for a new document.
    QString path() const { return m_path; }
    // Changed since it was opened, saved or made.
    bool changed() const;

    // Reads the file in place of the content, showing its progress when the read lasts longer than
    // progressdelay milliseconds. A file that cannot be read is reported (naming it and the reason)
    // and leaves the document as it was.
    bool openfile(const QString &path);
    int progressdelay = 1000;
    // Save: to the document's file, or through the "Save" dialog when it has none yet. False when
    // the dialog was cancelled or the file could not be written (reported).
    bool save();
    // Save As: through the "Save As" dialog.
    bool saveas();
    // Asks "Save changes to <caption>?" when the document changed: true when it may be left (Yes
    // and the save worked, or No); false on Cancel or a failed save.
    bool maydiscard();
    // With nobody to ask at the end of the run: a changed document is written to a new recovery copy
    // (never to its own file), once for each state of its text. False, with the reason, when it could
    // not be written.
    bool keeprecoverycopy(QString *error);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool readfile(const QString &path, QString *error);
    bool savewithdialog(const QString &title);
    bool savetofile(const QString &path);
    // The file was read or written: it is the document's from now on, with nothing unsaved.
    void belongto(const QString &path);
    void fitbox();

    QString m_path;
    // The text's revision that a recovery copy holds; -1 when none does.
    int m_recoveredrevision = -1;
};

} // namespace keldo
