/*
 * A widget that shows query rows in a read-only table view over an EditGridModel, with a bar of
 * read-only total boxes under it. Loading goes Show_Recordset → showRecords. That sets the font
 * and number colours, hands the records to the model, resets the column widths, then computes the
 * amounts and the total. The public row numbers count the header as row 0, so every accessor
 * subtracts 1 before calling the model. placeTotalBar lays out the caption, estimate and total
 * boxes from twip settings. It reruns when TotalPos changes them and when the total box's font
 * changes. reportContents snapshots headings, widths, field names, types and cell texts for the
 * grid report.
 */
#include "reports/EditGrid.h"

#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/Values.h"
#include "reports/EditGridModel.h"
#include "shell/FormFont.h"
#include "shell/GridExport.h"
#include "shell/GridModel.h"
#include "shell/Twips.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include <vector>

namespace {

// One gap serves three places: between the view and the bar in the layout, as the bar's extra
// height, and between the caption and each box.
constexpr int kTotalGapPixels = 4;

// The report keeps doubles, integers and dates as such; everything else is
// text.
int ReportFieldType(FieldType type)
{
    // The int goes into GridReportColumn::type, which the grid report maps back to a kind, so
    // SmallInt folds into Integer and Single and Currency fold into Double.
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
        return static_cast<int>(FieldType::Integer);
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::Currency:
        return static_cast<int>(FieldType::Double);
    case FieldType::Date:
        return static_cast<int>(FieldType::Date);
    default:
        return static_cast<int>(FieldType::Text);
    }
}

// Read-only with no focus, so tabbing and clicks skip the box; it is right-aligned like the number
// columns above it.
QLineEdit *MakeTotalBox(const QString &name, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

} // namespace

// The bar must exist before the caption and boxes that name it as parent; the initializer list
// follows the member order declared in the header.
EditGrid::EditGrid(QWidget *parent)
    : QWidget(parent), m_model(new EditGridModel(this)), m_view(new QTableView(this)),
      m_totalBar(new QWidget(this)), m_totalCaption(new QLabel(m_totalBar)),
      m_estimate(MakeTotalBox(QStringLiteral("txtEstimate"), m_totalBar)),
      m_total(MakeTotalBox(QStringLiteral("txtTotal"), m_totalBar))
{
    m_view->setObjectName(QStringLiteral("grid"));
    m_view->setModel(m_model);
    // Cells change only through setTextMatrix, never by typing in the view.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setHighlightSections(false);
    // Key presses reach eventFilter, which re-emits them as KeyDown.
    m_view->installEventFilter(this);
    connect(m_view, &QTableView::doubleClicked, this, [this] { Q_EMIT DblClick(); });
    // The file name comes from a lambda, so it uses the window title at the time the lambda is
    // called.
    InstallCsvExport(m_view, [this] { return window()->windowTitle() + QStringLiteral(".csv"); });

    m_totalCaption->setObjectName(QStringLiteral("lblTotal"));
    m_total->setText(TwoDecimals(0));
    // The bar follows the size of the total box's text (the form font).
    m_total->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kTotalGapPixels);
    // Stretch 1 gives the view all spare height; the bar keeps the fixed height placeTotalBar
    // sets.
    layout->addWidget(m_view, 1);
    layout->addWidget(m_totalBar);
    // This runs before any TotalPos call, so the boxes start at the default m_totalLeft of 3200
    // and m_totalWidth of 1100 twips.
    placeTotalBar();
}

EditGrid::~EditGrid() = default;

void EditGrid::Show_Recordset(const QString &sql)
{
    RecordSet records;
    OpenQuery(records, sql);
    // A query that did not open returns here before the model is touched, so the old rows, widths
    // and totals stay.
    if (!records.isOpen())
        return;
    showRecords(std::move(records));
}

void EditGrid::showRecords(RecordSet records)
{
    // The font is set before setColWidth, which converts twips through the view.
    applyFont();
    m_model->setNumberColors(NegativeColor, PositiveColor, m_view->palette().color(QPalette::Base));
    m_model->setRecords(std::move(records));
    m_widths.clear();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        m_view->setColumnHidden(column, false);
        // Each column is unhidden first, then sized; column 0 gets width 0, so setColWidth hides
        // it again.
        setColWidth(column, column == 0 ? 0 : GridColumnWidthTwips(m_model->fieldType(column)));
    }
    // This runs after setRecords, because setRecords clears any computed column and the amounts
    // read the new records.
    computeAmounts();
    m_totalBar->setVisible(TotalVisible);
}

int EditGrid::Rows() const
{
    // The header row is counted, so 5 records with no blank rows give 6, and an empty result (one
    // blank row) gives 2.
    return 1 + m_model->rowCount();
}

void EditGrid::setRows(int rows)
{
    // With 5 records, setRows(10) asks for 10 − 1 − 5 = 4 blank rows. A count below records + 1
    // goes negative and the model clamps it to 0, so records are never dropped.
    m_model->setBlankRows(rows - 1 - m_model->recordCount());
}

int EditGrid::Cols() const
{
    return m_model->columnCount();
}

int EditGrid::Row() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void EditGrid::setRow(int row)
{
    if (row < 1 || row >= Rows())
        return;
    const QModelIndex current = m_view->currentIndex();
    // Without a current cell, column 1 is chosen so the hidden key column is skipped; with a
    // single column it falls back to 0.
    const int column = current.isValid() ? current.column() : std::min(1, Cols() - 1);
    m_view->setCurrentIndex(m_model->index(row - 1, column));
}

int EditGrid::Col() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.column() : 0;
}

void EditGrid::setCol(int column)
{
    if (!isColumn(column) || m_model->rowCount() == 0)
        return;
    const QModelIndex current = m_view->currentIndex();
    // Without a current cell, the first data row (grid row 1) is used.
    m_view->setCurrentIndex(m_model->index(current.isValid() ? current.row() : 0, column));
}

int EditGrid::ColWidth(int column) const
{
    // QList::value yields 0 for a column never sized.
    return m_widths.value(column);
}

void EditGrid::setColWidth(int column, int twips)
{
    if (!isColumn(column))
        return;
    // The list is padded with zeros up to the column, so widths can be set in any order.
    while (m_widths.size() <= column)
        m_widths << 0;
    m_widths[column] = std::max(twips, 0);
    m_view->setColumnHidden(column, twips <= 0);
    if (twips > 0)
        m_view->setColumnWidth(column, TwipsToPixelsX(twips * FormFontWidthScale(*m_view), m_view));
}

QString EditGrid::TextMatrix(int row, int column) const
{
    if (row == 0)
        return isColumn(column) ? m_model->headerData(column, Qt::Horizontal).toString() : QString();
    // Out-of-range rows and columns come back empty from the model.
    return m_model->text(row - 1, column);
}

void EditGrid::setTextMatrix(int row, int column, const QString &text)
{
    if (row == 0)
        m_model->setHeaderData(column, Qt::Horizontal, text);
    else
        m_model->setText(row - 1, column, text);
}

QColor EditGrid::RowColor(int row) const
{
    // Row 0 (the header) maps to model row −1, which has no entry, so an invalid colour is
    // returned; the setters ignore it.
    return m_model->rowColor(row - 1);
}

void EditGrid::setRowColor(int row, const QColor &color)
{
    m_model->setRowColor(row - 1, color);
}

QColor EditGrid::RowTextColor(int row) const
{
    return m_model->rowTextColor(row - 1);
}

void EditGrid::setRowTextColor(int row, const QColor &color)
{
    m_model->setRowTextColor(row - 1, color);
}

void EditGrid::TotalPos(const QString &caption, int estimateWidth, int totalWidth, int totalLeft)
{
    m_totalCaption->setText(caption);
    // Negative settings are clamped to 0; a width of 0 hides that box in placeTotalBar.
    m_estimateWidth = std::max(estimateWidth, 0);
    m_totalWidth = std::max(totalWidth, 0);
    m_totalLeft = std::max(totalLeft, 0);
    placeTotalBar();
}

QString EditGrid::totalText() const
{
    return m_total->text();
}

QString EditGrid::estimateText() const
{
    return m_estimate->text();
}

void EditGrid::FindKey(qint32 key)
{
    if (key <= 0)
        return;
    // Only record rows are scanned, never blank rows, and the first match wins.
    for (int row = 0; row < m_model->recordCount(); ++row) {
        if (m_model->keyAt(row) != key)
            continue;
        const QModelIndex current = m_view->currentIndex();
        const int column = current.isValid() ? current.column() : std::min(1, Cols() - 1);
        const QModelIndex found = m_model->index(row, column);
        m_view->setCurrentIndex(found);
        m_view->scrollTo(found, QAbstractItemView::PositionAtTop);
        m_view->setFocus(Qt::OtherFocusReason);
        return;
    }
}

GridReportContents EditGrid::reportContents() const
{
    GridReportContents contents;
    // The hidden key column is included with width 0; the report skips column 0 itself.
    for (int column = 0; column < Cols(); ++column) {
        GridReportColumn reportColumn;
        reportColumn.heading = TextMatrix(0, column);
        reportColumn.width = ColWidth(column);
        reportColumn.field = m_model->fieldName(column);
        reportColumn.type = ReportFieldType(m_model->fieldType(column));
        contents.columns << reportColumn;
    }
    // The rows are the displayed texts, blank rows included, so the report must parse numbers and
    // dates back out of formatted text.
    for (int row = 1; row < Rows(); ++row) {
        QStringList cells;
        cells.reserve(Cols());
        for (int column = 0; column < Cols(); ++column)
            cells << TextMatrix(row, column);
        contents.rows << cells;
    }
    return contents;
}

void EditGrid::PreviewGrid(const QString &title, const QString &title2)
{
    ::PreviewGrid(reportContents(), title, title2, Total);
}

bool EditGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The event is not consumed: it goes on to the base filter, so the view still moves the
        // cursor after KeyDown.
        Q_EMIT KeyDown(key->key(), key->modifiers());
    }
    if (watched == m_total && event->type() == QEvent::FontChange)
        placeTotalBar();
    return QWidget::eventFilter(watched, event);
}

void EditGrid::applyFont()
{
    // This starts from the view's current font, so an empty FontName or an out-of-range FontSize
    // (such as the default 0) keeps what the last load set.
    QFont font = m_view->font();
    if (!FontName.isEmpty())
        font.setFamily(FontName);
    if (FontSize > 7 && FontSize < 30)
        font.setPointSizeF(FontSize);
    m_view->setFont(font);
}

void EditGrid::computeAmounts()
{
    const auto product = [this](int row, int first, int second) {
        // The values, not the texts: a price shown with two decimals may hold more.
        return ToDouble(m_model->value(row, first)) * ToDouble(m_model->value(row, second));
    };

    double total = 0;
    // Any setting out of range skips the amount column entirely and the total shows 0.00.
    // ActRateNumber is only checked for range, so it may be 0.
    if (ActNumber > 0 && isColumn(ActNumber) && isColumn(ActRateNumber) && ActAmountNumber > 0 &&
        isColumn(ActAmountNumber)) {
        // One amount per record row; blank rows get none.
        std::vector<double> amounts(static_cast<size_t>(m_model->recordCount()));
        for (int row = 0; row < m_model->recordCount(); ++row) {
            amounts[static_cast<size_t>(row)] = product(row, ActNumber, ActRateNumber);
            total += amounts[static_cast<size_t>(row)];
        }
        m_model->setComputedColumn(ActAmountNumber, std::move(amounts));
    }
    m_total->setText(TwoDecimals(total));

    double estimate = 0;
    // The estimate only sums its products and writes no column.
    if (EstNumber > 0 && EstRateNumber > 0 && isColumn(EstNumber) && isColumn(EstRateNumber)) {
        for (int row = 0; row < m_model->recordCount(); ++row)
            estimate += product(row, EstNumber, EstRateNumber);
    }
    m_estimate->setText(TwoDecimals(estimate));
}

void EditGrid::placeTotalBar()
{
    const int height = m_total->sizeHint().height();
    m_totalBar->setFixedHeight(height + kTotalGapPixels);
    // The boxes stand under their columns, whose widths follow the form font.
    const double scale = FormFontWidthScale(*m_view);
    // Twip settings are scaled by the form font like the columns, so the boxes stay under them.
    const int totalLeft = TwipsToPixelsX(m_totalLeft * scale, this);
    const int totalWidth = TwipsToPixelsX(m_totalWidth * scale, this);
    const int estimateWidth = TwipsToPixelsX(m_estimateWidth * scale, this);
    m_total->setGeometry(totalLeft, 0, totalWidth, height);
    m_total->setVisible(totalWidth > 0);

    // The estimate box, when shown, stands just before the total box; the
    // caption ends just before the first box.
    int firstLeft = totalLeft;
    m_estimate->setVisible(estimateWidth > 0);
    if (estimateWidth > 0) {
        // Example: total box at 300 px and estimate width 100 px put the estimate at 300 − 4 − 100
        // = 196. A 60 px caption then goes at 196 − 4 − 60 = 132. Negative lefts are clamped to 0.
        firstLeft = std::max(0, totalLeft - kTotalGapPixels - estimateWidth);
        m_estimate->setGeometry(firstLeft, 0, estimateWidth, height);
    }
    // The caption is first sized to its text, so its width is known for placing it.
    m_totalCaption->adjustSize();
    const int captionWidth = m_totalCaption->width();
    m_totalCaption->setGeometry(std::max(0, firstLeft - kTotalGapPixels - captionWidth), 0, captionWidth,
                                height);
}

bool EditGrid::isColumn(int column) const
{
    return column >= 0 && column < Cols();
}
