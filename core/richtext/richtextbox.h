#pragma once

#include <QTextCharFormat>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace keldo {

struct RtfReading;

// The program's rich-text box: an editor whose content is read and written as rich text (RTF),
// for the documentation viewer, the letter windows and the word processor. Positions are the
// document's: each paragraph mark counts as one character. Plain text is given with CR LF between
// paragraphs and taken with CR LF, CR or LF.
class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    // Default font Arial 12; what is pasted or dropped in goes through the rich-text reader.
    explicit RichTextBox(QWidget *parent = nullptr);

    // Loads a rich-text file in place of the content. False, with the reason in *error and the
    // content as it was, when the file cannot be read, is not rich text or nests deeper than the
    // reader keeps (then reading->toodeep is set). reading, when given, follows the read (progress).
    bool loadfile(const QString &path, QString *error = nullptr, RtfReading *reading = nullptr);
    // Saves the content as rich text, replacing the file. False with the reason when it cannot.
    bool savefile(const QString &path, QString *error = nullptr) const;

    // The whole content as rich-text source; setting text that is not rich text puts it in as
    // plain text in the default font.
    QString textrtf() const;
    void settextrtf(const QString &source);
    // The whole content as plain text; setting it drops all formatting.
    QString text() const;
    void settext(const QString &text);

    int selstart() const;
    void setselstart(int position); // also collapses the selection there
    int sellength() const;
    void setsellength(int length); // from selstart
    QString seltext() const;
    void setseltext(const QString &text); // in place of the selection, in the caret's format
    QString selrtf() const;
    void setselrtf(const QString &source); // text that is not rich text goes in as plain text

    // The selection's formats: empty when it mixes formats. Without a selection, the caret's.
    std::optional<bool> selbold() const;
    std::optional<bool> selitalic() const;
    std::optional<bool> selunderline() const;
    void setselbold(bool on);
    void setselitalic(bool on);
    void setselunderline(bool on);
    // Left, centred or right (justified reads as left); empty when the selected paragraphs differ.
    std::optional<Qt::Alignment> selalignment() const;
    void setselalignment(Qt::Alignment alignment);

    // Twips from the left edge at which lines wrap; 0 wraps at the box's width.
    int rightmargin() const { return m_rightmargin; }
    void setrightmargin(int twips);

Q_SIGNALS:
    // The selection or the caret moved.
    void selchange();

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    std::optional<bool> selformat(const std::function<bool(const QTextCharFormat &)> &test) const;
    void setselformat(const QTextCharFormat &format);
    void insertplain(QTextCursor &cursor, const QString &text);
    // Shows a document read in full in place of the content.
    void showdocument(std::unique_ptr<QTextDocument> read);

    int m_rightmargin = 0;
};

} // namespace keldo
