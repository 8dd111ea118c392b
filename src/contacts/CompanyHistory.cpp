/*
 * Fills one history page's grid with a company's received or shipped movements, then sets captions
 * and widths, appends a blank row and colours rent or loan rows. A double click opens the selected
 * movement in the movement dialog. After a save it reloads the grid, reselects the movement and
 * emits movementSaved. print sends the grid's contents and a title to the report preview,
 * totalling the amount column.
 */
#include "contacts/CompanyHistory.h"

#include "contacts/CompanyQueries.h"
#include "data/Values.h"
#include "inventory/frmMatAction.h"
#include "reports/EditGrid.h"
#include "reports/GridReport.h"
#include "shell/FormFont.h"
#include "shell/Prompts.h"

#include <QVBoxLayout>

namespace {

// Grid positions of quantity, price and amount, handed to the grid's Act settings; column 7 holds
// the rent or loan mark.
constexpr int kQuantityColumn = 3;
constexpr int kPriceColumn = 4;
constexpr int kAmountColumn = 5;
constexpr int kRentColumn = 7;
// The columns summed in the printed total, as text: only the amount column.
const QString kTotalColumns = QStringLiteral("5");

struct HistoryColumn
{
    const char *caption; // nullptr keeps the field name (hidden columns)
    int width;
};

} // namespace

CompanyHistory::CompanyHistory(Kind kind, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_grid(new EditGrid(this))
{
    m_grid->setObjectName(QStringLiteral("EditGrid"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    connect(m_grid, &EditGrid::DblClick, this, &CompanyHistory::openMovement);
}

void CompanyHistory::load(qint32 companyKey)
{
    m_companyKey = companyKey;
    const bool received = m_kind == Kind::Received;
    const FormFont &font = FormFont::current();
    m_grid->TotalVisible = true;
    m_grid->ActNumber = kQuantityColumn;
    m_grid->ActRateNumber = kPriceColumn;
    m_grid->ActAmountNumber = kAmountColumn;
    m_grid->EstNumber = 0;
    m_grid->EstRateNumber = 0;
    m_grid->PositiveColor = Qt::black;
    // Negative amounts are red only on the received page; on the shipped page they stay black.
    m_grid->NegativeColor = received ? QColor(255, 0, 0) : QColor(Qt::black);
    m_grid->FontName = font.name;
    m_grid->FontSize = font.size;
    m_grid->FontCharSet = font.charset;
    m_grid->Show_Recordset(received ? ReceivedFromCompanySql(companyKey) : ShippedToCompanySql(companyKey));

    // Captions and widths by column position. The first and last columns are hidden at width 0 and
    // keep their field names, and column 0 holds the movement key that openMovement reads.
    const HistoryColumn columns[] = {{nullptr, 0},
                                     {"Date", 1000},
                                     {"Item", 2800},
                                     {"Quantity", 1100},
                                     {"Price", 1100},
                                     {"Amount", 1200},
                                     {received ? "To Location" : "From Location", 2800},
                                     {"Rent", 600},
                                     {nullptr, 0}};
    int column = 0;
    for (const HistoryColumn &shown : columns) {
        // The table stops at the grid's column count, so a query with fewer columns skips the
        // remaining entries. Query columns beyond the table keep the grid's default width and
        // caption.
        if (column >= m_grid->Cols())
            break;
        m_grid->setColWidth(column, shown.width);
        if (shown.caption)
            m_grid->setTextMatrix(0, column, QString::fromLatin1(shown.caption));
        ++column;
    }
    // Appends the blank last row, which a double click opens as a new movement.
    m_grid->setRows(m_grid->Rows() + 1);
    m_grid->TotalPos(QStringLiteral("Total cost: "), 0, 1200, 6000);

    const QString mark = received ? QStringLiteral("Rent") : QStringLiteral("Loan");
    const QColor colour = received ? QColor(0xFF, 0xFF, 0xC0) : QColor(0xFF, 0xE0, 0xC0);
    // Row 0 holds the captions, so the scan starts at 1. Rows whose rent column reads "Rent" on
    // the received page, or "Loan" on the shipped page, get the page's light colour.
    for (int row = 1; row < m_grid->Rows(); ++row) {
        if (m_grid->TextMatrix(row, kRentColumn) == mark)
            m_grid->setRowColor(row, colour);
    }
    m_grid->setRow(1);
    m_grid->setCol(1);
    m_loaded = true;
}

void CompanyHistory::openMovement()
{
    const int row = m_grid->Row();
    // A double click on the caption row opens nothing.
    if (row < 1)
        return;
    const qint32 movement = ToLong(m_grid->TextMatrix(row, 0));
    frmMatAction dialog(window());
    dialog.pbRegim = m_kind == Kind::Received ? QStringLiteral("Receiving") : QStringLiteral("Shipping");
    dialog.pbActKey = movement;
    dialog.pbVendor = m_companyKey;
    ShowModal(dialog);
    if (!dialog.pbOk)
        return;
    // Reloads so the saved changes show, then moves the selection back to the saved movement by
    // its key.
    load(m_companyKey);
    m_grid->FindKey(movement);
    m_grid->setCol(1);
    // Emitted only after the dialog reports a save and the grid has been reloaded.
    Q_EMIT movementSaved();
}

QString CompanyHistory::reportTitle(const QString &companyName) const
{
    return (m_kind == Kind::Received ? QStringLiteral("Received from the company ")
                                     : QStringLiteral("Shipped to the company ")) +
           companyName.trimmed();
}

void CompanyHistory::print(const QString &companyName)
{
    // Total is set here, just before printing, so the preview sums only the amount column.
    m_grid->Total = kTotalColumns;
    PreviewGrid(m_grid->reportContents(), reportTitle(companyName), QString(), m_grid->Total);
}
