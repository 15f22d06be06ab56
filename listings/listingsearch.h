#pragma once

#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace keldo {

// "Search for Listings": criteria boxes whose Search makes the found listings the listing window's
// view. Exists once; EXIT and the close box unload it, so it starts empty next time.
class listingsearch : public QWidget {
    Q_OBJECT
public:
    explicit listingsearch(QWidget *parent = nullptr);

    QLineEdit *box(const QString &name) const;
    QPushButton *button(const QString &name) const;

public slots:
    void Command9_Click();  // "&Search"
    void Command10_Click(); // "&Clear Form"
    void Command11_Click(); // "E&XIT"

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLineEdit *addbox(const QString &name);
};

} // namespace keldo
