#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <QVector>

#include <memory>
#include <vector>

namespace keldo {

// Body rows kept in another form (a record list's stored values) and made into cell texts only when a
// cell is drawn or asked for: a view shows a few dozen rows of a hundred thousand.
class GridRowSource {
public:
    virtual ~GridRowSource() = default;
    virtual int count() const = 0;
    // The text of a cell, without tabs; empty past the last column.
    virtual QString cell(int index, int col) const = 0;
};

// The rows of a record list: a header row and body rows of cell texts. A body row is kept as its
// tab-joined text, split only when a cell is drawn, or as a row of a source that makes its texts when
// asked, so a grid of a whole book of business stays small.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Grid indexing: row 0 is the header row, body rows start at 1.
    int rows() const { return static_cast<int>(body_.size()) + 1; }
    int cols() const { return cols_; }
    void setcols(int cols);
    QString textmatrix(int row, int col) const;
    void settextmatrix(int row, int col, const QString &text);
    void setalignment(int col, Qt::Alignment alignment);
    Qt::Alignment alignment(int col) const;

    // Appends one row given as tab-joined cells; many rows at once; every row of a source.
    void additem(const QString &cells);
    void appendrows(QVector<QString> &&rows);
    void appendrows(std::shared_ptr<const GridRowSource> source);
    // Removes a body row (1 or more).
    void removeitem(int row);
    // Leaves the header row and one blank row.
    void clearbody();

private:
    // Its text, or (source >= 0) a row of a source.
    struct BodyRow {
        QString text;
        int source = -1;
        int index = 0;
    };
    QString cell(const BodyRow &row, int col) const;
    QString joined(const BodyRow &row) const;

    int cols_ = 0;
    QStringList headers_;
    QVector<Qt::Alignment> alignments_;
    QVector<BodyRow> body_;
    std::vector<std::shared_ptr<const GridRowSource>> sources_;
};

// The list grid of a record window, with the operations the windows use: rows and columns, the
// current row and column, the end of the selection, cell texts, column widths in twips and alignments,
// appending a row of tab-joined cells, removing a row, and a click on a row.
class FlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget *parent = nullptr);

    GridModel &grid() { return *model_; }
    const GridModel &grid() const { return *model_; }

    int rows() const { return model_->rows(); }
    int cols() const { return model_->cols(); }
    void setcols(int cols) { model_->setcols(cols); }

    // The current cell. Setting the row also ends the selection there (a body row is selected).
    int row() const { return row_; }
    void setrow(int row);
    int col() const { return col_; }
    void setcol(int col) { col_ = col; }
    // The row at the end of the selection: the row last clicked or set.
    int rowsel() const;
    QString text() const { return model_->textmatrix(row_, col_); }
    void settext(const QString &text) { model_->settextmatrix(row_, col_, text); }
    QString textmatrix(int row, int col) const { return model_->textmatrix(row, col); }

    void setcolwidth(int col, int twips);
    int colwidth(int col) const { return widths_.value(col); }
    // The width in twips a cell needs to show this text whole.
    int cellwidth(const QString &text) const;
    void setcolalignment(int col, Qt::Alignment alignment) { model_->setalignment(col, alignment); }
    Qt::Alignment colalignment(int col) const { return model_->alignment(col); }

    void additem(const QString &cells) { model_->additem(cells); }
    void appendrows(QVector<QString> &&rows) { model_->appendrows(std::move(rows)); }
    void appendrows(std::shared_ptr<const GridRowSource> source) { model_->appendrows(std::move(source)); }
    void removeitem(int row) { model_->removeitem(row); }
    void clearbody() { model_->clearbody(); }

    // Selects a body row as a click would, without running the click.
    void selectrow(int row);
    // Clicks a body row: selects it and emits clicked.
    void clickrow(int row);

signals:
    void click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    GridModel *model_;
    QVector<int> widths_;
    int row_ = 0;
    int col_ = 0;
};

} // namespace keldo
