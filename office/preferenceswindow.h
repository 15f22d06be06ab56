#pragma once

#include <QWidget>

#include <array>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace keldo {

// The preferences window: the preferences row, the 22 feature captions and the four pick lists.
// Control arrays are named with their index: feature_0 to feature_21, pref_bdayschedule_0 to _2.
class preferences : public QWidget {
    Q_OBJECT
public:
    preferences();

    std::array<QRadioButton *, 3> pref_bdayschedule{};
    QLineEdit *pref_bday = nullptr;
    std::array<QLineEdit *, 22> feature{};
    QLineEdit *thepassword = nullptr;
    QCheckBox *passwordprotect = nullptr;
    QLineEdit *salesperson1 = nullptr;
    QLineEdit *pref_expire = nullptr;
    QLineEdit *pref_customer = nullptr;
    QLineEdit *pref_prospect = nullptr;
    QLineEdit *pref_inmarket = nullptr;
    QLineEdit *pref_tmargin = nullptr;
    QLineEdit *pref_bmargin = nullptr;
    QLineEdit *pref_lmargin = nullptr;
    QLineEdit *pref_rmargin = nullptr;
    QLineEdit *pref_labeladjust = nullptr;
    QPlainTextEdit *construction = nullptr;
    QPlainTextEdit *basement = nullptr;
    QPlainTextEdit *garage = nullptr;
    QPlainTextEdit *listingsource = nullptr;
    QPushButton *Command1 = nullptr; // "&Save Preferences"
    QPushButton *Command2 = nullptr; // "E&XIT"

    // Writes the boxes: pick lists, then the row, then the feature captions. False when a write
    // failed; the failure was shown and the writes after it were not made.
    bool save();
    // False when the preferences could not be read; the window then shows nothing useful.
    bool loaded() const { return m_loaded; }

public Q_SLOTS:
    void Command1_Click();
    void Command2_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void load();
    bool m_loaded = false;
    // Pick lists whose file is there but could not be read: shown empty, and written only when
    // items were typed in, so that Save does not put an empty list in place of the file.
    QList<QPlainTextEdit *> m_unreadlists;
};

// Shows the preferences window, created (and loaded from the files) when it is not open.
void showpreferences();

} // namespace keldo
