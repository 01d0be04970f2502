/*
 * Shows catalogue rows in a single-selection table. CatalogueModel serves its CatalogueRows as two
 * columns: item id and title. CatalogueList hides the id column, fixes row heights and the title
 * width, and measures header sections with TitleHeader. Rows arrive through clear and appendRows,
 * which tell attached views with a model reset or one batch insertion. The list's press and
 * release overrides turn each left click into one itemAreaClicked signal, emitted after the base
 * class has moved the selection.
 */
#include "catalogue_list.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStringView>
#include <QStyleOptionHeader>

#include <utility>

namespace moxilo::app {
namespace {

constexpr int kItemIdColumn = 0;
constexpr int kTitleColumn = 1;

// Qt sizes header sections in bold, so that a highlighted section still fits; these sections
// are never highlighted. Sized in the face they are drawn in, the header loads no bold faces
// (Latin and Chinese) before the window's first paint; both weights are as high.
class TitleHeader : public QHeaderView {
public:
    explicit TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        setHighlightSections(false);
    }

protected:
    [[nodiscard]] QSize sectionSizeFromContents(int logicalIndex) const override {
        // Polishes first so the style and font are settled before measuring; the option keeps the
        // header's own font.
        ensurePolished();
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.section = logicalIndex;
        option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    }
};

}  // namespace

CatalogueModel::CatalogueModel(QObject* parent) : QAbstractTableModel(parent) {}

void CatalogueModel::clear() {
    // An empty model has nothing to reset, so views get no reset signals for it.
    if (rows_.empty()) {
        return;
    }
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void CatalogueModel::appendRows(CatalogueRows rows) {
    if (rows.empty()) {
        return;
    }
    // The batch occupies rows first to first + n - 1: with 3 rows held and 2 appended, rows 3 to 4
    // are announced.
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    // An empty model takes the batch's buffers whole instead of copying them.
    if (rows_.empty()) {
        rows_ = std::move(rows);
    } else {
        rows_.append(rows);
    }
    endInsertRows();
}

int CatalogueModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CatalogueModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant CatalogueModel::data(const QModelIndex& index, int role) const {
    // rowCount() with the default parent is the row total, so indexes past the end give an empty
    // value.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: {
            // Column 0 gives the item id; any other column gives the title.
            const std::u16string_view text =
                index.column() == kItemIdColumn ? rows_.itemId(row) : rows_.title(row);
            // Copied unit for unit: fromUtf16 would drop a leading byte order mark.
            return QStringView(text).toString();
        }
        case Qt::TextAlignmentRole:
            // Titles are centred; ids sit at the left, centred vertically.
            return index.column() == kTitleColumn ? QVariant(Qt::AlignCenter)
                                                  : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant CatalogueModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        // Column 0's header names the item id; every other section gets the title header.
        return section == kItemIdColumn ? QStringLiteral("网址") : QStringLiteral("标题");
    }
    if (role == Qt::TextAlignmentRole) {
        return section == kTitleColumn ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft);
    }
    return {};
}

CatalogueList::CatalogueList(QWidget* parent)
    : QTableView(parent), model_(new CatalogueModel(this)) {
    // The header is replaced before the model is set, so setModel attaches the model to
    // TitleHeader.
    setHorizontalHeader(new TitleHeader(this));
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setShowGrid(true);
    setWordWrap(false);
    setFrameShadow(QFrame::Sunken);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height: one text line plus 4 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(false);
    // A minimum section size of 0 lets the id column shrink to zero width as well as being hidden.
    horizontalHeader()->setMinimumSectionSize(0);
    setColumnWidth(kItemIdColumn, 0);
    setColumnHidden(kItemIdColumn, true);
    setColumnWidth(kTitleColumn, 200);

    // The selection shows only while the list holds the keyboard focus.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Text));
    setPalette(palette);
}

int CatalogueList::selectedRow() const {
    // With single row selection, this returns at most one row.
    const QModelIndexList rows = selectionModel()->selectedRows(kTitleColumn);
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CatalogueList::mousePressEvent(QMouseEvent* event) {
    // Remembers whether this press was a left one, for the release to check.
    leftPressInItemArea_ = event->button() == Qt::LeftButton;
    // A left press on no cell clears the selection before the base class handles the press.
    if (leftPressInItemArea_ && !indexAt(event->position().toPoint()).isValid()) {
        clearSelection();  // a click on empty space selects nothing
    }
    QTableView::mousePressEvent(event);
}

void CatalogueList::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    // The base release runs first, so the selection has already followed the click; std::exchange
    // resets the flag, so one left press emits at most once.
    if (event->button() == Qt::LeftButton && std::exchange(leftPressInItemArea_, false)) {
        emit itemAreaClicked();
    }
}

}  // namespace moxilo::app
