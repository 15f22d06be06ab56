#pragma once

#include <QRectF>
#include <QString>
#include <QVector>
#include <QWidget>

#include <initializer_list>

namespace keldo {

// One bar: its label under it (" " shows none) and its value.
struct BarRow {
    QString label;
    double value = 0;

    bool operator==(const BarRow &other) const = default;
};

// A bar chart of one series: exactly one bar per row, in order, on a value axis from zero (or the
// lowest value) to the highest, with ticks. Labels that would overlap a label already drawn to their
// left are left out; blank labels draw nothing. Over a labelled bar the tool tip adds its label and
// value to the widget's own tip.
class BarChart : public QWidget {
    Q_OBJECT
public:
    explicit BarChart(QWidget *parent = nullptr);

    void setrows(const QVector<BarRow> &rows);
    // What the chart draws, in order.
    const QVector<BarRow> &rows() const { return rows_; }

    // Where bar index is drawn (zero height for a value of 0), and where each bar's label is drawn
    // (a null rectangle for a label left out or blank).
    QRectF barrect(int index) const;
    QVector<QRectF> labelrects() const;

    // Where the bars stand, right of the value axis's numbers.
    QRectF plotrect() const { return plotarea(scale()); }
    // The width the value axis's numbers take, and a width to reserve for them when that is more: the
    // plot areas of charts stacked one over another then start at one left edge.
    double axiswidth() const;
    void reserveaxiswidth(double width);

    // The value as the axis and the tool tip write it: its cents by the money rule (moneytext), as the
    // sold window shows them, with the thousands grouped ("1,234.68"); a whole value without cents, and
    // from 10^15 on six significant digits.
    static QString valuetext(double value);

    QSize sizeHint() const override { return {400, 150}; }
    QSize minimumSizeHint() const override { return {120, 60}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Scale {
        double low = 0, high = 1, step = 1;
        double y(double value, const QRectF &plot) const;
    };
    Scale scale() const;
    QRectF plotarea(const Scale &scale) const;
    QVector<QRectF> labelrects(const QRectF &plot) const;
    int barat(const QPointF &point) const;

    QVector<BarRow> rows_;
    double reservedaxis_ = 0;
};

// Gives the charts one left edge for their plot areas: the widest axis numbers among them.
void alignplotareas(std::initializer_list<BarChart *> charts);

} // namespace keldo
