/*
 * Draws a widget with one bar per row. scale() derives the axis bounds and tick step from the
 * values, and plotarea() places the bars right of the axis numbers. barrect, labelrects, barat and
 * paintEvent all recompute from that one scale and plot area, so drawing, hit testing and tool
 * tips agree. setrows and reserveaxiswidth store their input and ask for a repaint; alignplotareas
 * gives several charts one reserved axis width.
 */
#include "sold/barchart.h"

#include "core/storage/textrules.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace keldo {

namespace {

const QColor barcolour(47, 95, 179);
const QColor gridcolour(222, 222, 222);

// Values beyond this are drawn at it, so the scale's arithmetic stays finite.
constexpr double largest = 1e300;

// NaN and infinities count as 0, so one bad value cannot turn the min, max and scale into NaN.
double drawable(double value)
{
    return std::isfinite(value) ? std::clamp(value, -largest, largest) : 0.0;
}

// 1, 2, 2.5 or 5 times a power of ten, the first at or above raw.
double nicestep(double raw)
{
    // Raw 3.7 gives magnitude 1: 1, 2 and 2.5 fall short and 5 is returned. Raw 0.12 gives
    // magnitude 0.1 and a step of 0.2.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 2.5, 5.0})
        if (factor * magnitude >= raw)
            return factor * magnitude;
    // Reached when 5 times the magnitude is still short, as for raw 9.5, which gives 10.
    return 10 * magnitude;
}

// "-1234567.89" as "-1,234,567.89".
QString groupthousands(QString number)
{
    const qsizetype first = number.startsWith(u'-') ? 1 : 0;
    qsizetype point = number.indexOf(u'.');
    if (point < 0)
        point = number.size();
    // Commas go in from right to left, so inserting one never moves the places still to come. For
    // "-1234567.89" the point is at 8, so commas go at 5 and then at 2; the loop stops before the
    // sign.
    for (qsizetype at = point - 3; at > first; at -= 3)
        number.insert(at, u',');
    return number;
}

} // namespace

BarChart::BarChart(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void BarChart::setrows(const QVector<BarRow> &rows)
{
    rows_ = rows;
    update();
}

QString BarChart::valuetext(double value)
{
    // Numbers this large are written in g format with no grouping, since moneytext is not used for
    // them.
    if (std::abs(value) >= 1e15)
        return QString::number(value, 'g', 6);
    // The cents as the sold window shows them, so a month reads the same in both.
    QString text = moneytext(value);
    if (value == std::floor(value))
        text.chop(3); // ".00"
    return groupthousands(text);
}

double BarChart::Scale::y(double value, const QRectF &plot) const
{
    // Maps low to the plot's bottom and high to its top. With low 0, high 10 and a plot from y 10
    // to 110, the value 5 lands at 110 - 0.5 * 100 = 60.
    return plot.bottom() - (drawable(value) - low) / (high - low) * plot.height();
}

BarChart::Scale BarChart::scale() const
{
    // Both bounds start at 0, so the axis always takes in zero.
    double low = 0, high = 0;
    bool whole = true;
    for (const BarRow &row : rows_) {
        const double value = drawable(row.value);
        low = std::min(low, value);
        high = std::max(high, value);
        // When every value is whole, the step is kept at 1 or more, so a count never gets
        // fractional ticks.
        whole = whole && value == std::floor(value);
    }
    if (high == low) // every value 0: an axis from 0 to 1 rather than a division by zero
        high = low + 1;
    // Halved first so that the span of two huge values of opposite signs stays finite.
    double step = nicestep((high / 2 - low / 2) / 2);
    if (whole)
        step = std::max(step, 1.0);
    Scale scale;
    scale.step = step;
    // The bounds are rounded outward to whole steps, so the first and last ticks sit on them.
    scale.low = std::floor(low / step) * step;
    scale.high = std::ceil(high / step) * step;
    // Keeps the bounds a step apart when rounding leaves them equal, so Scale::y never divides by
    // zero.
    if (!(scale.high > scale.low))
        scale.high = scale.low + step;
    return scale;
}

double BarChart::axiswidth() const
{
    const Scale s = scale();
    const QFontMetricsF metrics(font());
    return std::max(metrics.horizontalAdvance(valuetext(s.low)), metrics.horizontalAdvance(valuetext(s.high)));
}

void BarChart::reserveaxiswidth(double width)
{
    reservedaxis_ = width;
    update();
}

// Two passes are needed: the widest width must be known before any chart reserves it. plotarea
// uses the larger of the reserved width and the chart's own.
void alignplotareas(std::initializer_list<BarChart *> charts)
{
    double widest = 0;
    for (const BarChart *chart : charts)
        widest = std::max(widest, chart->axiswidth());
    for (BarChart *chart : charts)
        chart->reserveaxiswidth(widest);
}

QRectF BarChart::plotarea(const Scale &scale) const
{
    const QFontMetricsF metrics(font());
    const double labelwidth = std::max({reservedaxis_, metrics.horizontalAdvance(valuetext(scale.low)),
                                        metrics.horizontalAdvance(valuetext(scale.high))});
    // A 10 pixel gap separates the numbers from the axis. Half a line at the top leaves room for
    // the top tick's label, and a line plus 6 at the bottom holds the bar labels.
    const double left = labelwidth + 10;
    const double top = metrics.height() / 2 + 2;
    const double bottom = metrics.height() + 6;
    // Width and height stay at least 1, so the pitch and scale arithmetic stays finite on a tiny
    // widget.
    return QRectF(left, top, std::max(1.0, width() - left - 8), std::max(1.0, height() - top - bottom));
}

QRectF BarChart::barrect(int index) const
{
    if (index < 0 || index >= rows_.size())
        return {};
    const Scale s = scale();
    const QRectF plot = plotarea(s);
    // With a plot 300 wide and 12 rows, the pitch is 25 and each bar is 17.5 wide, centred 3.75 in
    // from its slot's left edge.
    const double pitch = plot.width() / rows_.size();
    const double barwidth = std::max(pitch * 0.7, 1.0);
    const double x = plot.left() + pitch * index + (pitch - barwidth) / 2;
    const double zero = s.y(std::clamp(0.0, s.low, s.high), plot);
    const double end = s.y(rows_[index].value, plot);
    return QRectF(QPointF(x, std::min(zero, end)), QPointF(x + barwidth, std::max(zero, end)));
}

QVector<QRectF> BarChart::labelrects(const QRectF &plot) const
{
    const QFontMetricsF metrics(font());
    const double gap = metrics.horizontalAdvance(QLatin1Char(' '));
    const double pitch = plot.width() / std::max<qsizetype>(1, rows_.size());
    QVector<QRectF> rects(rows_.size());
    // Starts far to the left, so the first non-blank label always fits.
    double lastright = -1e9;
    for (int i = 0; i < rows_.size(); ++i) {
        const QString text = rows_[i].label.trimmed();
        if (text.isEmpty())
            continue;
        const double textwidth = metrics.horizontalAdvance(text);
        const double centre = plot.left() + pitch * (i + 0.5);
        // Keeps an edge label inside the widget instead of letting it be cut off.
        const double left = std::clamp(centre - textwidth / 2, 0.0, std::max(0.0, width() - textwidth));
        if (left < lastright + gap)
            continue; // would overlap the label drawn before it
        rects[i] = QRectF(left, plot.bottom() + 3, textwidth, metrics.height());
        lastright = left + textwidth;
    }
    return rects;
}

QVector<QRectF> BarChart::labelrects() const
{
    return labelrects(plotarea(scale()));
}

void BarChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Scale s = scale();
    const QRectF plot = plotarea(s);
    const QFontMetricsF metrics(font());

    // Ticks and their grid lines.
    for (int i = 0; i <= 20; ++i) {
        const double value = s.low + i * s.step;
        if (value > s.high + s.step / 2)
            break;
        const double y = s.y(value, plot);
        painter.setPen(gridcolour);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(palette().color(QPalette::WindowText));
        const QRectF text(0, y - metrics.height() / 2, plot.left() - 6, metrics.height());
        painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, valuetext(value));
    }

    for (int i = 0; i < rows_.size(); ++i) {
        const QRectF bar = barrect(i);
        painter.fillRect(bar, barcolour);
        // The outline is drawn only on bars wide and tall enough to show it.
        if (bar.width() >= 4 && bar.height() >= 1) {
            painter.setPen(barcolour.darker(140));
            painter.drawRect(bar.adjusted(0, 0, -1, 0));
        }
    }

    painter.setPen(palette().color(QPalette::WindowText));
    const double zero = s.y(std::clamp(0.0, s.low, s.high), plot);
    painter.drawLine(QPointF(plot.left(), zero), QPointF(plot.right(), zero));
    painter.drawLine(plot.topLeft(), plot.bottomLeft());

    const QVector<QRectF> labels = labelrects(plot);
    for (int i = 0; i < labels.size(); ++i)
        if (!labels[i].isNull())
            painter.drawText(labels[i], Qt::AlignCenter, rows_[i].label.trimmed());
}

int BarChart::barat(const QPointF &point) const
{
    if (rows_.isEmpty())
        return -1;
    const QRectF plot = plotarea(scale());
    // There is no bottom check, so the label strip under a bar also counts as that bar.
    if (point.x() < plot.left() || point.x() >= plot.right() || point.y() < plot.top())
        return -1;
    const int index = static_cast<int>((point.x() - plot.left()) / (plot.width() / rows_.size()));
    // The clamp covers rounding at the right edge.
    return std::clamp(index, 0, static_cast<int>(rows_.size()) - 1);
}

bool BarChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = barat(help->pos());
        // A blank-labelled bar, such as a month without sales, falls through to QWidget's own tool
        // tip handling.
        if (index >= 0 && !rows_[index].label.trimmed().isEmpty()) {
            const BarRow &row = rows_[index];
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("%1\n%2: %3").arg(toolTip(), row.label, valuetext(row.value)), this);
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace keldo
