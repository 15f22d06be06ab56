#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace keldo {

// "Search for Prospects": criteria boxes whose Search makes the prospects found the prospect window's
// view. Exists once; EXIT and the close box unload it, so it starts fresh next time.
class prospectsearch : public QWidget {
    Q_OBJECT
public:
    explicit prospectsearch(QWidget *parent = nullptr);

    QWidget *box(const QString &name) const;
    QPushButton *button(const QString &name) const;

    // The boxes Clear Form empties, in tab order.
    static const QStringList &textboxes();

public slots:
    void Command1_Click(); // "Search"
    void Command2_Click(); // "Clear Form"
    void Command3_Click(); // "EXIT"

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLineEdit *addbox(const QString &name);
    QComboBox *addcombo(const QString &name);
    // Features clear, both prospect types ticked: the state of a fresh window.
    void resetchecks();
};

} // namespace keldo
