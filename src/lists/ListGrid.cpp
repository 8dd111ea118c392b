#include "ListGrid.h"

#include "ColumnWidths.h"
#include "ListSidePanel.h"
#include "ListTree.h"
#include "data/DataError.h"
#include "data/Values.h"
#include "shell/GridModel.h"
#include "shell/OverdueRents.h"
#include "shell/RecordWidgets.h"
#include "shell/TextContrast.h"
#include "shell/Twips.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

// Presses this close to a section edge resize the column instead of sorting.
constexpr int kResizeMarginPixels = 4;
constexpr double kArrowMarginTwips = 20;
constexpr double kArrowTopTwips = 15;
const QColor kUnfocusedHighlight(192, 192, 192);
constexpr int kNameColumnLetters = 24;

} // namespace

// Paints the cells white over the grid's coloured empty area, the selected
// row in the highlight colour, and the row being dragged in red without its
// highlight. A cell is one line of text, so it is drawn here directly: the
// style's general item painting lays each text out as a paragraph, which
// took most of the time of a repaint. The cell's last column and row of
// pixels belong to the grid lines (see ListGrid::paintGridLines).
class ListGridDelegate : public QStyledItemDelegate
{
public:
    explicit ListGridDelegate(ListGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool dragged = index.row() == m_grid->m_dragRow;
        const bool selected = (option.state & QStyle::State_Selected) && !dragged;
        QPalette::ColorGroup group =
            (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
            group = QPalette::Inactive;
        const QRect cell = option.rect.adjusted(0, 0, -1, -1);
        // A selected row keeps the highlight, so the current row is always seen.
        const bool warned = !selected && !dragged && m_grid->rowWarned(index.row() + 1);
        const QBrush background = selected ? option.palette.brush(group, QPalette::Highlight)
                                  : warned ? QBrush(OverdueColours().background)
                                           : QBrush(Qt::white);
        painter->fillRect(cell, background);

        const QStyle *style = m_grid->style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1;
        const QRect textRect = cell.adjusted(margin, 0, -margin, 0);
        if (textRect.width() > 0) {
            const QFontMetrics &metrics = option.fontMetrics;
            const QString text = metrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                    option.textElideMode, textRect.width());
            painter->setFont(option.font);
            // Unselected cells are white (or the warning colour) whatever the
            // desktop's palette, so their text colour is fixed with them.
            painter->setPen(dragged    ? QColor(255, 0, 0)
                            : selected ? option.palette.color(group, QPalette::HighlightedText)
                            : warned   ? OverdueColours().text
                                       : TextColourOn(Qt::white));
            const int baseline =
                textRect.top() + (textRect.height() - metrics.height()) / 2 + metrics.ascent();
            // Numbers stand to the right, as the model aligns them.
            const bool right =
                Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight;
            const int left = right ? textRect.right() + 1 - metrics.horizontalAdvance(text) : textRect.left();
            painter->drawText(QPoint(left, baseline), text);
        }

        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.rect = cell;
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.backgroundColor =
                option.palette.color(group == QPalette::Disabled ? QPalette::Disabled : QPalette::Normal,
                                     selected ? QPalette::Highlight : QPalette::Window);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_grid);
        }
    }

private:
    ListGrid *m_grid;
};

ListGrid::ListGrid(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("DataGrid1"));
    m_model = new GridModel(this);
    setModel(m_model);
    setItemDelegate(new ListGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Separate rows cannot be picked: Ctrl+click extends like Shift+click.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTabKeyNavigation(false);
    // The grid lines are filled in after the cells (paintGridLines): the
    // view's own lines are stroked pixel by pixel, a quarter of a repaint.
    setShowGrid(false);
    // Texts of scripts that need no shaping (Latin and the like) are drawn
    // unshaped: shaping each shown cell anew took most of a repaint.
    setFont(UnshapedFont());
    verticalHeader()->hide();
    // Fixed row heights: a list of 100,000 rows lays out at once.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fitRowsToFont();
    QHeaderView *header = horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        if (m_fillingName)
            return;
        if (column == 1)
            m_nameFills = false; // the user's width from now on
        else
            fillNameColumn();
    });

    // The selected row in light grey while the grid has no focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, kUnfocusedHighlight);
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, TextColourOn(kUnfocusedHighlight));
    setPalette(colours);
    focusOutEvent(nullptr);

    m_sortPanel = new QWidget(this);
    m_sortPanel->setObjectName(QStringLiteral("pctSort"));
    auto *arrows = new QHBoxLayout(m_sortPanel);
    arrows->setContentsMargins(0, 0, 0, 0);
    m_ascArrow = new QLabel(m_sortPanel);
    m_ascArrow->setObjectName(QStringLiteral("imgAsc"));
    m_descArrow = new QLabel(m_sortPanel);
    m_descArrow->setObjectName(QStringLiteral("imgDesc"));
    arrows->addWidget(m_ascArrow);
    arrows->addWidget(m_descArrow);
    m_sortPanel->hide();
}

ListGrid::~ListGrid()
{
    m_model->clear();
}

void ListGrid::bindModel()
{
    FillGrid(m_records, this, false);
    setColumnHidden(0, true);
}

void ListGrid::showRecords(const QString &sortClause)
{
    const bool empty = m_records.recordCount() == 0;
    if (empty)
        m_records.addNew();
    else
        m_records.moveFirst();
    if (!sortClause.isEmpty()) {
        try {
            m_records.sort(sortClause);
        } catch (const DataError &) {
            // A sort whose field this list lacks is dropped for this load.
        }
    }
    // Nothing is painted before the event loop runs again; turning updates
    // off and on here would repaint the grid's frame and the panels behind it.
    bindModel();
    if (empty)
        m_model->setRowTexts(0, QStringList(m_model->columnCount(), QString()));
    selectRow(1);
}

void ListGrid::showRecordsAsTheyCome()
{
    m_model->setRecordSet(&m_records, false);
    setColumnHidden(0, true);
    selectRow(1);
}

void ListGrid::clearRecords()
{
    m_model->clear();
    m_records.close();
}

void ListGrid::FormatGridHeader(const ColumnTable &columns, bool locationsView, const QString &widthsName,
                                bool specialHeaders)
{
    setColumnHidden(0, true);
    m_nameFills = false;
    const int fieldCount = m_model->columnCount();
    QFont bold = horizontalHeader()->font();
    bold.setBold(true);
    const auto writeCaption = [this, &bold](int column, const QString &caption) {
        m_model->setHeaderData(column, Qt::Horizontal, caption, Qt::DisplayRole);
        m_model->setHeaderData(column, Qt::Horizontal, bold, Qt::FontRole);
    };
    for (int column = 0; column < fieldCount; ++column) {
        const QString name = m_records.isOpen() ? m_records.fieldName(column) : QString();
        const qsizetype entry = columns.ColumnFields.indexOf(name);
        if (specialHeaders && name == QLatin1String("DateAct"))
            writeCaption(column, QStringLiteral("Date"));
        else if (specialHeaders && name == QLatin1String("DateBack"))
            writeCaption(column, QStringLiteral("Date return"));
        else if (entry > 0 && !columns.caption(entry).isEmpty())
            writeCaption(column, columns.caption(entry));
        else if (specialHeaders && name == QLatin1String("Quantity"))
            writeCaption(column, name);
    }
    // The two figures of the "Below minimum" node.
    for (int column = 0; column < fieldCount && m_records.isOpen(); ++column) {
        if (m_records.fieldName(column) == QLatin1String("ToOrder"))
            writeCaption(column, QStringLiteral("To order"));
        else if (m_records.fieldName(column) == QLatin1String("Minimum"))
            writeCaption(column, QStringLiteral("Minimum"));
    }
    if (specialHeaders && locationsView && fieldCount > 1)
        writeCaption(fieldCount - 1, QStringLiteral("On Location"));
    // Until the user stores widths of their own, every column shows its
    // whole caption, and the first shown column, which holds the record's
    // name, is wide enough for a name of some twenty-four letters.
    for (int column = 1; column < fieldCount; ++column)
        setColumnWidth(column, std::max(columnWidth(column), horizontalHeader()->sectionSizeHint(column)));
    if (fieldCount > 1)
        setColumnWidth(1, std::max(columnWidth(1), fontMetrics().averageCharWidth() * kNameColumnLetters));
    m_nameWidth = fieldCount > 1 ? columnWidth(1) : 0;
    LoadColumnWidths(this, widthsName);
    setColumnHidden(0, true);
    m_nameFills = fieldCount > 1 && !ColumnWidthStored(widthsName, 1);
    fillNameColumn();
    markSizesStored();
    selectRow(1);
}

namespace {

QList<int> SizesOf(const ListGrid *grid, bool nameFills)
{
    QList<int> sizes;
    // A filling name column follows the window: only the user's widths count.
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        sizes << (grid->isColumnHidden(column) ? 0 : column == 1 && nameFills ? -1 : grid->columnWidth(column));
    sizes << (grid->model()->rowCount() > 0 ? grid->rowHeight(0) : -1);
    return sizes;
}

} // namespace

bool ListGrid::sizesChangedSinceStored() const
{
    return SizesOf(this, m_nameFills) != m_storedSizes;
}

void ListGrid::markSizesStored()
{
    m_storedSizes = SizesOf(this, m_nameFills);
}

int ListGrid::dataRowCount() const
{
    return m_model->rowCount();
}

int ListGrid::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void ListGrid::selectRow(int row)
{
    if (row < 1 || row > dataRowCount() || m_model->columnCount() == 0)
        return;
    const int column = m_model->columnCount() > 1 ? 1 : 0;
    m_selectionStartRow = row;
    selectionModel()->setCurrentIndex(m_model->index(row - 1, column),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int ListGrid::selectionStartRow() const
{
    if (m_selectionStartRow >= 1 && m_selectionStartRow <= dataRowCount())
        return m_selectionStartRow;
    return currentRow();
}

std::pair<int, int> ListGrid::selectedRowRange() const
{
    const int current = currentRow();
    if (current < 1)
        return {0, 0};
    int first = current;
    int last = current;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        first = std::min(first, range.top() + 1);
        last = std::max(last, range.bottom() + 1);
    }
    return {std::max(first, 1), std::min(last, dataRowCount())};
}

QItemSelectionModel::SelectionFlags ListGrid::selectionCommand(const QModelIndex &index,
                                                               const QEvent *event) const
{
    const QItemSelectionModel::SelectionFlags command = QTableView::selectionCommand(index, event);
    // A selection that is not an extension of the present one (no Current
    // flag) starts at the row it selects.
    if (index.isValid() && (command & QItemSelectionModel::Select) && !(command & QItemSelectionModel::Current))
        m_selectionStartRow = index.row() + 1;
    return command;
}

int ListGrid::topRow() const
{
    if (dataRowCount() == 0)
        return 0;
    const int row = rowAt(0);
    return row < 0 ? 1 : row + 1;
}

void ListGrid::setTopRow(int row)
{
    if (row < 1 || row > dataRowCount())
        return;
    // Rows scroll one by one: the scroll value is the top row's index.
    verticalScrollBar()->setValue(row - 1);
}

qint32 ListGrid::rowKey(int row) const
{
    const QVariant key = m_model->keyAt(row - 1);
    try {
        return ToLong(key);
    } catch (const std::exception &) {
        return 0;
    }
}

int ListGrid::rowOfKey(qint32 key) const
{
    for (int row = 1; row <= dataRowCount(); ++row) {
        if (rowKey(row) == key)
            return row;
    }
    return 0;
}

QString ListGrid::cellText(int row, int column) const
{
    return m_model->data(m_model->index(row - 1, column)).toString();
}

QVariant ListGrid::cellValue(int row, int column) const
{
    return m_model->data(m_model->index(row - 1, column), GridValueRole);
}

void ListGrid::setRowWarning(std::function<bool(int row)> warned)
{
    m_rowWarning = std::move(warned);
    viewport()->update();
}

bool ListGrid::rowWarned(int row) const
{
    return m_rowWarning && row >= 1 && row <= dataRowCount() && m_rowWarning(row);
}

QString ListGrid::countText() const
{
    if (!m_records.isOpen())
        return QString();
    return QString::number(currentRow()) + QLatin1Char('/') + QString::number(dataRowCount());
}

void ListGrid::scrollCurrentRowIntoView()
{
    const int row = currentRow();
    if (row < 1)
        return;
    const int top = topRow();
    const int bottom = rowAt(viewport()->height() - 1);
    const int lastFullyShown = bottom < 0 ? dataRowCount() : bottom; // 1-based: the row above the cut one
    if (row < top || row > lastFullyShown)
        setTopRow(row);
}

bool ListGrid::sortByColumn(int column, const QStringList &shownFields)
{
    if (!m_records.isOpen() || column < 1 || column >= m_model->columnCount())
        return false;
    SortDirection = SortDirection == QLatin1String("asc") ? QStringLiteral("desc") : QStringLiteral("asc");
    const QString field = column < shownFields.size() ? shownFields.at(column) : m_records.fieldName(column);
    showSortArrow(column);

    // The blank row of an empty node keeps its empty texts. The rows only
    // move: the captions, the widths and the hidden key column stay as they
    // are, and the views need not lay out every row again.
    const bool blank = dataRowCount() == 1 && rowKey(1) == 0 && cellText(1, 1).isEmpty();
    m_records.sort(field + QLatin1Char(' ') + SortDirection);
    SortClause = m_records.sortClause();
    m_model->recordsReordered();
    scrollToTop();
    if (blank)
        m_model->setRowTexts(0, QStringList(m_model->columnCount(), QString()));
    selectRow(1);
    return true;
}

void ListGrid::showSortArrow(int column)
{
    const int headerHeight = horizontalHeader()->height();
    const int side = std::max(4, headerHeight - TwipsToPixelsY(kArrowMarginTwips, this));
    const auto arrow = [this, side](QStyle::PrimitiveElement element) {
        QPixmap picture(side, side);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        QStyleOption option;
        option.rect = QRect(0, 0, side, side);
        option.palette = palette();
        style()->drawPrimitive(element, &option, &painter, this);
        return picture;
    };
    m_ascArrow->setPixmap(arrow(QStyle::PE_IndicatorArrowUp));
    m_descArrow->setPixmap(arrow(QStyle::PE_IndicatorArrowDown));
    m_ascArrow->setFixedSize(side, side);
    m_descArrow->setFixedSize(side, side);
    const bool descending = SortDirection == QLatin1String("desc");
    m_descArrow->setVisible(descending);
    m_ascArrow->setVisible(!descending);
    m_sortPanel->setFixedSize(side, side);
    const QHeaderView *header = horizontalHeader();
    const int right = header->geometry().left() + columnViewportPosition(column) + columnWidth(column);
    m_sortPanel->move(right - side, header->geometry().top() + TwipsToPixelsY(kArrowTopTwips, this));
    m_sortPanel->show();
    m_sortPanel->raise();
}

int ListGrid::headerBottomTwips() const
{
    return static_cast<int>(PixelsToTwipsY(horizontalHeader()->height(), this));
}

void ListGrid::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() > 0) {
        Q_EMIT editRequested();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ListGrid::mousePressEvent(QMouseEvent *event)
{
    // The right button does nothing on the grid.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
    const QModelIndex pressed = indexAt(event->position().toPoint());
    if (!pressed.isValid())
        return;
    const int row = pressed.row() + 1;
    m_dragArmed = m_dragAllowed && pressed.column() <= 1 && rowKey(row) != 0;
    Q_EMIT cellPressed(row, pressed.column());
}

void ListGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragArmed && (event->buttons() & (Qt::LeftButton | Qt::MiddleButton))) {
        m_dragArmed = false;
        startRowDrag();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void ListGrid::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragArmed = false;
    QTableView::mouseReleaseEvent(event);
}

void ListGrid::startRowDrag()
{
    const int row = currentRow();
    if (row < 1)
        return;
    m_dragRow = row - 1;
    viewport()->update();
    auto *drag = new QDrag(this);
    auto *rowData = new QMimeData;
    rowData->setData(ListTree::rowMimeType(), QByteArray::number(rowKey(row)));
    drag->setMimeData(rowData);
    if (!m_dragIcon.isNull())
        drag->setPixmap(m_dragIcon);
    drag->exec(Qt::MoveAction);
    m_dragRow = -1;
    viewport()->update();
}

bool ListGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton || press->button() == Qt::MiddleButton) {
            const int x = press->position().toPoint().x();
            const QHeaderView *header = horizontalHeader();
            const int column = header->logicalIndexAt(x);
            if (column >= 1) {
                const int start = header->sectionViewportPosition(column);
                const int end = start + header->sectionSize(column);
                const bool onEdge = x >= end - kResizeMarginPixels || x < start + kResizeMarginPixels;
                if (!onEdge)
                    Q_EMIT headerPressed(column);
            }
        }
    }
    return QTableView::eventFilter(watched, event);
}

void ListGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    Q_EMIT currentRowChanged();
}

void ListGrid::focusInEvent(QFocusEvent *event)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Active, QPalette::Highlight,
                     QApplication::palette().color(QPalette::Highlight));
    colours.setColor(QPalette::Active, QPalette::HighlightedText,
                     QApplication::palette().color(QPalette::HighlightedText));
    setPalette(colours);
    QTableView::focusInEvent(event);
}

void ListGrid::focusOutEvent(QFocusEvent *event)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Active, QPalette::Highlight, kUnfocusedHighlight);
    colours.setColor(QPalette::Active, QPalette::HighlightedText, TextColourOn(kUnfocusedHighlight));
    setPalette(colours);
    if (event)
        QTableView::focusOutEvent(event);
}

void ListGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fillNameColumn();
}

void ListGrid::fillNameColumn()
{
    if (!m_nameFills || m_model->columnCount() < 2 || isColumnHidden(1))
        return;
    int others = 0;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (column != 1 && !isColumnHidden(column))
            others += columnWidth(column);
    }
    const int width = std::max(m_nameWidth, viewport()->width() - others);
    if (width == columnWidth(1))
        return;
    m_fillingName = true;
    setColumnWidth(1, width);
    m_fillingName = false;
}

void ListGrid::fitRowsToFont()
{
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void ListGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // The form font may come after the rows were laid out.
    if (event->type() == QEvent::FontChange)
        fitRowsToFont();
}

void ListGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    paintGridLines();
}

void ListGrid::paintGridLines()
{
    const QHeaderView *rows = verticalHeader();
    const QHeaderView *columns = horizontalHeader();
    if (rows->count() == 0 || columns->count() == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor colour = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    // The lines end with the last row and the last column, as the cells do;
    // the painter keeps them inside the area being repainted.
    const QRect area = viewport()->rect();
    const int right = std::min(area.right(), columns->length() - columns->offset() - 1);
    const int bottom = std::min(area.bottom(), rows->length() - rows->offset() - 1);
    // The last pixel of each shown section, from the first visible one to the
    // one at `edge` (the last one when the sections end before it).
    const auto forEachSectionEnd = [](const QHeaderView *header, int edge, const auto &draw) {
        const int atEdge = header->visualIndexAt(edge);
        const int last = atEdge < 0 ? header->count() - 1 : atEdge;
        for (int visual = std::max(0, header->visualIndexAt(0)); visual <= last; ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                draw(header->sectionViewportPosition(logical) + header->sectionSize(logical) - 1);
        }
    };
    QPainter painter(viewport());
    forEachSectionEnd(rows, bottom,
                      [&](int y) { painter.fillRect(QRect(area.left(), y, right - area.left() + 1, 1), colour); });
    forEachSectionEnd(columns, right,
                      [&](int x) { painter.fillRect(QRect(x, area.top(), 1, bottom - area.top() + 1), colour); });
}

void ListGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    Q_EMIT scrolled();
}
