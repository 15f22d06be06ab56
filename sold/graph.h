#pragma once

#include <QList>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace keldo {

class BarChart;
struct MonthRow;

// The window "Graph of Sales": units sold, total in sales and commission by month over a chosen range.
class graph : public QWidget {
    Q_OBJECT
public:
    graph();

    QLabel *Label1 = nullptr;        // "UNITS SOLD"
    QList<QLabel *> Label2;          // "TOTAL IN SALES", "COMMISSION"
    BarChart *chart1 = nullptr;      // units
    BarChart *chart2 = nullptr;      // total of the selling prices
    BarChart *chart3 = nullptr;      // commission
    QGroupBox *Frame1 = nullptr;     // "Choose Beginning and Ending Month and Year"
    QComboBox *mon1 = nullptr;       // beginning month
    QLineEdit *year1 = nullptr;      // beginning year
    QComboBox *mon2 = nullptr;       // ending month
    QLineEdit *year2 = nullptr;      // ending year
    QPushButton *Command1 = nullptr; // "Create &Graphs"
    QPushButton *Command3 = nullptr; // "E&XIT"

public Q_SLOTS:
    void Command1_Click();
    void Command3_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void load();
    void showtables(const QVector<MonthRow> &rows);
};

// Shows the graph window (loading it on first use) and brings it forward.
graph &showgraph();

} // namespace keldo
