/*
 * Holds and shows the list grid of a record window. GridModel keeps header texts plus body rows,
 * and each body row is either tab-joined text or a reference into a shared GridRowSource that
 * makes cell texts only when asked. FlexGrid is a single-row-selection table view over that model
 * with grid numbering: row 0 is the header and grid row r is model row r-1. The view's row_ and
 * col_ are the cell that text and settext use. Clicks, clickrow and Enter set row_ and then emit
 * click. Column widths are kept in twips and converted to pixels by the logical DPI.
 */
#include "core/recordwindow/flexgrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>

namespace keldo {

namespace {

// Skips col tabs to reach the cell. For "a\tb\tc", column 1 starts after the tab at 1 and ends at
// the tab at 3, giving "b". Column 3 runs out of tabs and gives an empty view.
QStringView cellof(const QString &row, int col)
{
    qsizetype start = 0;
    for (int c = 0; c < col; ++c) {
        const qsizetype tab = row.indexOf(u'\t', start);
        if (tab < 0)
            return {};
        start = tab + 1;
    }
    const qsizetype end = row.indexOf(u'\t', start);
    return QStringView(row).mid(start, end < 0 ? row.size() - start : end - start);
}

} // namespace

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

int GridModel::rowCount(const QModelIndex &parent) const
{
    // The model is a flat table, so an index with a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(body_.size());
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : cols_;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= body_.size())
        return {};
    if (role == Qt::DisplayRole)
        return cell(body_.at(index.row()), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignment(index.column()));
    return {};
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return headers_.value(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignment(section));
    return {};
}

void GridModel::setcols(int cols)
{
    if (cols == cols_)
        return;
    // A column count change resets the model. New columns get empty headers and left, vertically
    // centred alignment, and existing columns keep theirs.
    beginResetModel();
    cols_ = cols;
    headers_.resize(cols);
    alignments_.resize(cols, Qt::AlignLeft | Qt::AlignVCenter);
    endResetModel();
}

QString GridModel::textmatrix(int row, int col) const
{
    if (col < 0 || col >= cols_)
        return QString();
    if (row == 0)
        return headers_.value(col);
    if (row < 1 || row > body_.size())
        return QString();
    return cell(body_.at(row - 1), col);
}

QString GridModel::cell(const BodyRow &row, int col) const
{
    // A source row gives empty text past cols_, whatever the source holds.
    if (row.source >= 0)
        return col < cols_ ? sources_[row.source]->cell(row.index, col) : QString();
    return cellof(row.text, col).toString();
}

QString GridModel::joined(const BodyRow &row) const
{
    if (row.source < 0)
        return row.text;
    QStringList cells;
    for (int col = 0; col < cols_; ++col)
        cells << cell(row, col);
    return cells.join(u'\t');
}

void GridModel::settextmatrix(int row, int col, const QString &text)
{
    if (col < 0 || col >= cols_)
        return;
    if (row == 0) {
        headers_[col] = text;
        emit headerDataChanged(Qt::Horizontal, col, col);
        return;
    }
    if (row < 1 || row > body_.size())
        return;
    BodyRow &body = body_[row - 1];
    // Editing a cell turns a source row into a text row of its own. The cells are padded to col,
    // so setting column 3 of "a\tb" gives "a\tb\t\tx".
    QStringList cells = joined(body).split(u'\t');
    while (cells.size() <= col)
        cells.append(QString());
    cells[col] = text;
    body = BodyRow{cells.join(u'\t')};
    emit dataChanged(index(row - 1, col), index(row - 1, col));
}

void GridModel::setalignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= cols_)
        return;
    alignments_[col] = alignment;
}

Qt::Alignment GridModel::alignment(int col) const
{
    return alignments_.value(col, Qt::AlignLeft | Qt::AlignVCenter);
}

void GridModel::additem(const QString &cells)
{
    const int at = static_cast<int>(body_.size());
    beginInsertRows(QModelIndex(), at, at);
    body_.append(BodyRow{cells});
    endInsertRows();
}

void GridModel::appendrows(QVector<QString> &&rows)
{
    if (rows.isEmpty())
        return;
    const int at = static_cast<int>(body_.size());
    beginInsertRows(QModelIndex(), at, at + static_cast<int>(rows.size()) - 1);
    body_.reserve(body_.size() + rows.size());
    for (QString &row : rows)
        body_.append(BodyRow{std::move(row)});
    endInsertRows();
}

void GridModel::appendrows(std::shared_ptr<const GridRowSource> source)
{
    const int count = source ? source->count() : 0;
    if (count == 0)
        return;
    const int at = static_cast<int>(body_.size());
    // Each body row records the position of its source in sources_ and its own index within that
    // source.
    const int number = static_cast<int>(sources_.size());
    sources_.push_back(std::move(source));
    beginInsertRows(QModelIndex(), at, at + count - 1);
    body_.reserve(body_.size() + count);
    for (int index = 0; index < count; ++index)
        body_.append(BodyRow{QString(), number, index});
    endInsertRows();
}

void GridModel::removeitem(int row)
{
    if (row < 1 || row > body_.size())
        return;
    beginRemoveRows(QModelIndex(), row - 1, row - 1);
    body_.removeAt(row - 1);
    endRemoveRows();
}

void GridModel::clearbody()
{
    // The sources are dropped together with the rows that refer to them. One blank text row is
    // then added back, so rows() is 2 after clearing.
    beginResetModel();
    body_.clear();
    sources_.clear();
    body_.append(BodyRow{});
    endResetModel();
}

FlexGrid::FlexGrid(QWidget *parent) : QTableView(parent), model_(new GridModel(this))
{
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    // Fixed row heights let the view lay out a hundred thousand rows without measuring them.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setStretchLastSection(true);
    // The model row is shifted by one to a grid row, so the first body row clicked sets row_ to 1.
    connect(this, &QTableView::clicked, this, [this](const QModelIndex &index) {
        row_ = index.row() + 1;
        emit click();
    });
}

void FlexGrid::setrow(int row)
{
    row_ = row;
    // row_ is stored whatever its value, but only a body row, from 1 to rows()-1, is selected.
    if (row >= 1 && row < rows())
        selectrow(row);
}

int FlexGrid::rowsel() const
{
    const QModelIndex current = currentIndex();
    // The view's current row counts only while it is selected; otherwise the last row clicked or
    // set is used.
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return current.row() + 1;
    return row_;
}

void FlexGrid::setcolwidth(int col, int twips)
{
    if (col < 0)
        return;
    if (widths_.size() <= col)
        widths_.resize(col + 1);
    widths_[col] = twips;
    // There are 1440 twips to an inch. At 96 dpi, 1440 twips gives 96 pixels, and 14 twips gives 0
    // pixels and hides the column. widths_ keeps the twips either way.
    const int pixels = twips * logicalDpiX() / 1440;
    setColumnHidden(col, pixels < 1);
    if (pixels >= 1)
        setColumnWidth(col, pixels);
}

int FlexGrid::cellwidth(const QString &text) const
{
    // As the grid's own item delegate sizes a cell of this text, with the grid line beside it.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = text;
    const int pixels =
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width() + (showGrid() ? 1 : 0);
    // Pixels are converted to twips rounding up, so the width converts back to at least the same
    // pixels. At 110 dpi, 50 pixels gives 655 twips.
    return (pixels * 1440 + logicalDpiX() - 1) / logicalDpiX();
}

void FlexGrid::selectrow(int row)
{
    if (row < 1 || row >= rows())
        return;
    // The current index goes on a shown column: the id column is hidden.
    int column = 0;
    // The loop stops at the last column even when that column is hidden.
    while (column < cols() - 1 && isColumnHidden(column))
        ++column;
    const QModelIndex index = model_->index(row - 1, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FlexGrid::clickrow(int row)
{
    if (row < 1 || row >= rows())
        return;
    selectrow(row);
    row_ = row;
    emit click();
}

void FlexGrid::keyPressEvent(QKeyEvent *event)
{
    // Enter opens the selected row, as a click does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        // The current index gives the row, and Enter is then handled as a click. Every other key
        // goes to the table view.
        row_ = currentIndex().row() + 1;
        emit click();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace keldo
