#pragma once
// The catalogue list: a table of (item id, title) rows. Column 0 holds the
// item id and is hidden; column 1 shows the title.

#include <QAbstractTableModel>
#include <QTableView>

#include "catalogue_rows.h"

namespace moxilo::app {

class CatalogueModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CatalogueModel(QObject* parent);

    void clear();
    // Appends a batch in one insertion, so thousands of rows stay cheap.
    void appendRows(CatalogueRows rows);
    [[nodiscard]] const CatalogueRows& rows() const { return rows_; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;

private:
    CatalogueRows rows_;
};

class CatalogueList : public QTableView {
    Q_OBJECT
public:
    explicit CatalogueList(QWidget* parent);

    [[nodiscard]] const CatalogueModel& catalogue() const { return *model_; }
    // The rows themselves, to fill or clear.
    [[nodiscard]] CatalogueModel& mutableCatalogue() { return *model_; }
    // The first selected row, or -1.
    [[nodiscard]] int selectedRow() const;

signals:
    // A left click below the headers, on a row or not; emitted once the
    // selection has followed the click.
    void itemAreaClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CatalogueModel* model_;
    bool leftPressInItemArea_ = false;
};

}  // namespace moxilo::app
