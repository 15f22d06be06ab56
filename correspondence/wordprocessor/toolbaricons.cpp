/*
 * Draws the word processor's toolbar pictures in code, each on a 16 by 16 grid of painter units. A
 * table maps each button key to a drawing function; the shared helpers draw a folded sheet, lines
 * of text in an alignment, or one styled letter. picture runs a drawing on a transparent pixmap of
 * the asked size by scaling the grid to it, and toolbaricon looks the key up and puts a 16 and a
 * 32 pixel rendering into one icon.
 */
#include "correspondence/wordprocessor/toolbaricons.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace keldo {

namespace {

using Drawing = std::function<void(QPainter &)>;

// Colours shared by the drawings; each drawing sets its own pen and brush before it paints.
const QColor ink(40, 40, 40);
const QColor paper(255, 255, 255);
const QColor folder(230, 190, 80);
const QColor disk(60, 100, 170);
const QColor blade(120, 130, 140);

// A sheet of paper with its top-right corner folded down.
void sheet(QPainter &p, const QRectF &r)
{
    // The outline cuts the corner from (right - fold, top) to (right, top + fold), and the
    // polyline then draws the crease; for the New sheet at (3.5, 1.5, 9, 13) the cut runs from (9,
    // 1.5) to (12.5, 5).
    const double fold = 3.5;
    QPainterPath outline;
    outline.moveTo(r.left(), r.top());
    outline.lineTo(r.right() - fold, r.top());
    outline.lineTo(r.right(), r.top() + fold);
    outline.lineTo(r.right(), r.bottom());
    outline.lineTo(r.left(), r.bottom());
    outline.closeSubpath();
    p.setPen(QPen(ink, 1));
    p.setBrush(paper);
    p.drawPath(outline);
    p.drawPolyline(
        QPolygonF({{r.right() - fold, r.top()}, {r.right() - fold, r.top() + fold}, {r.right(), r.top() + fold}}));
}

// Text lines across a width, for the alignment pictures: long, short, long, short.
void textlines(QPainter &p, Qt::Alignment alignment)
{
    p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::FlatCap));
    // Left edges keep every line between 1.5 and 14.5: centred, a 13-long line spans 1.5 to 14.5
    // and an 8-long one 4 to 12; right-aligned they start at 1.5 and 6.5. Rows fall at y = 3, 6.4,
    // 9.8 and 13.2.
    const double widths[] = {13, 8, 13, 8};
    for (int i = 0; i < 4; ++i) {
        const double w = widths[i];
        double left = 1.5;
        if (alignment == Qt::AlignHCenter)
            left = 8 - w / 2;
        else if (alignment == Qt::AlignRight)
            left = 14.5 - w;
        const double y = 3 + i * 3.4;
        p.drawLine(QPointF(left, y), QPointF(left + w, y));
    }
}

// One letter in the middle of the picture, for bold, italic and underline.
void letter(QPainter &p, const QString &text, bool bold, bool italic, bool underline)
{
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(14);
    font.setBold(bold);
    font.setItalic(italic);
    p.setFont(font);
    p.setPen(ink);
    // The text box is raised 1.5 units so the underline at y = 14.5 stays clear of the letter and
    // inside the grid.
    p.drawText(QRectF(0, -1.5, 16, 16), Qt::AlignCenter, text);
    if (underline) {
        p.setPen(QPen(ink, 1.2));
        p.drawLine(QPointF(3.5, 14.5), QPointF(12.5, 14.5));
    }
}

void drawnew(QPainter &p)
{
    sheet(p, QRectF(3.5, 1.5, 9, 13));
}

void drawopen(QPainter &p)
{
    p.setPen(QPen(ink, 1));
    // The back of the folder goes first, in a darker shade, so the front flap painted next covers
    // its lower part.
    p.setBrush(folder.darker(115));
    p.drawPolygon(QPolygonF({{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {13.5, 5}, {13.5, 13.5}, {1.5, 13.5}}));
    p.setBrush(folder);
    p.drawPolygon(QPolygonF({{1.5, 13.5}, {4, 7.5}, {15.5, 7.5}, {13.5, 13.5}}));
}

void drawsave(QPainter &p)
{
    p.setPen(QPen(ink, 1));
    p.setBrush(disk);
    p.drawPolygon(QPolygonF({{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}}));
    p.setBrush(paper);
    p.drawRect(QRectF(4, 1.5, 8, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(4, 9.5, 8, 5));
    // The slot is filled over the white label without an outline, since fillRect ignores the pen.
    p.fillRect(QRectF(9, 2.5, 2, 3), disk);
}

void drawprint(QPainter &p)
{
    p.setPen(QPen(ink, 1));
    p.setBrush(paper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(170, 170, 175));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
    p.setBrush(paper);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
    p.fillRect(QRectF(12, 8, 1.5, 1.5), QColor(60, 170, 60));
}

void drawcut(QPainter &p)
{
    p.setPen(QPen(blade, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 1.5), QPointF(10, 10));
    p.drawLine(QPointF(11, 1.5), QPointF(6, 10));
    p.setPen(QPen(ink, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(5, 12), 2.3, 2.3);
    p.drawEllipse(QPointF(11, 12), 2.3, 2.3);
}

void drawcopy(QPainter &p)
{
    sheet(p, QRectF(1.5, 1.5, 8, 10));
    // The second sheet is painted after the first, so it covers the first one's lower-right
    // corner.
    sheet(p, QRectF(6.5, 4.5, 8, 10));
}

void drawpaste(QPainter &p)
{
    p.setPen(QPen(ink, 1));
    p.setBrush(QColor(170, 120, 70));
    p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1, 1);
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(4, 1, 5, 3));
    // The sheet comes last so it lies on top of the board.
    sheet(p, QRectF(7.5, 6.5, 7, 8.5));
}

const QHash<QString, Drawing> &drawings()
{
    // Built once, on the first call; later calls return the same table.
    static const QHash<QString, Drawing> table{
        {QStringLiteral("New"), drawnew},
        {QStringLiteral("Open"), drawopen},
        {QStringLiteral("Save"), drawsave},
        {QStringLiteral("Print"), drawprint},
        {QStringLiteral("Cut"), drawcut},
        {QStringLiteral("Copy"), drawcopy},
        {QStringLiteral("Paste"), drawpaste},
        {QStringLiteral("Bold"), [](QPainter &p) { letter(p, QStringLiteral("B"), true, false, false); }},
        {QStringLiteral("Italic"), [](QPainter &p) { letter(p, QStringLiteral("I"), false, true, false); }},
        {QStringLiteral("Underline"), [](QPainter &p) { letter(p, QStringLiteral("U"), false, false, true); }},
        {QStringLiteral("Align Left"), [](QPainter &p) { textlines(p, Qt::AlignLeft); }},
        {QStringLiteral("Center"), [](QPainter &p) { textlines(p, Qt::AlignHCenter); }},
        {QStringLiteral("Align Right"), [](QPainter &p) { textlines(p, Qt::AlignRight); }},
    };
    return table;
}

QPixmap picture(const Drawing &draw, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Scaling by size / 16 lets every drawing use the 16-unit grid: for 32 pixels the factor is 2.
    painter.scale(size / 16.0, size / 16.0);
    draw(painter);
    return pixmap;
}

} // namespace

QIcon toolbaricon(const QString &key)
{
    const auto it = drawings().constFind(key);
    // An unknown key gives a null icon, which a toolbar button shows without a picture.
    if (it == drawings().constEnd())
        return QIcon();
    QIcon icon;
    // Both sizes go into one icon, and the icon uses the rendering closest to the size asked of
    // it.
    icon.addPixmap(picture(*it, 16));
    icon.addPixmap(picture(*it, 32));
    return icon;
}

} // namespace keldo
