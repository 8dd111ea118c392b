/*
 * Shows one stocktake's counted and uncounted lines in two grids and asks StocktakeBook for the
 * differences under the chosen treatment of uncounted lines. load reads the stocktake and its
 * lines, splits them between the grids and ends in showDifferences, which recomputes m_differences
 * and the totals line. The report buttons and apply read m_info and m_differences as that last
 * call left them. Changing the uncounted choice reruns showDifferences through the combo box's
 * signal. apply asks first, writes through the book, sets pbApplied and reloads, after which the
 * stocktake is closed and the dialog read-only; pbNumber must be set before load.
 */
#include "frmStocktakeReview.h"

#include "StocktakeBook.h"
#include "StocktakeGrid.h"
#include "StocktakeHelp.h"
#include "StocktakeLinesModel.h"
#include "StocktakeReports.h"
#include "data/Values.h"
#include "reports/BusyCursor.h"
#include "shell/DialogLayout.h"
#include "shell/HelpViewer.h"
#include "shell/Prompts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Every data error in this dialog goes through this one warning, titled Stocktake and parented to
// the dialog so that it stays in front of it.
void ShowWarning(const QString &text, QWidget *parent)
{
    PromptMessage message;
    message.text = text;
    message.title = QStringLiteral("Stocktake");
    message.icon = PromptIcon::Warning;
    message.parent = parent;
    Prompts::instance().message(message);
}

// Both review grids are built here so that their columns match: rows are selected whole, cells are
// never edited, and columns the model's showsColumn rejects are hidden.
QTableView *LinesGrid(const QString &name, StocktakeLinesModel *model, QWidget *parent)
{
    auto *grid = Named(new QTableView(parent), name);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    // Row height is the font height plus 8 pixels; for example, a 16-pixel font gives 24-pixel
    // rows.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    FitItemColumn(grid, StocktakeLinesModel::Item, 200);
    for (int column = 0; column < StocktakeLinesModel::ColumnCount; ++column)
        grid->setColumnHidden(column, !model->showsColumn(column));
    grid->setColumnWidth(StocktakeLinesModel::Location, 150);
    // The figures' columns as wide as their headings and numbers.
    for (int column :
         {StocktakeLinesModel::Unit, StocktakeLinesModel::Expected, StocktakeLinesModel::Moved,
          StocktakeLinesModel::OnHand, StocktakeLinesModel::Counted, StocktakeLinesModel::Difference})
        grid->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    return grid;
}

// Only exactly 1 takes the singular: 0 gives "0 adjustments" and 3 gives "3 adjustments".
QString AdjustmentsText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 adjustment") : QStringLiteral("%1 adjustments").arg(count);
}

} // namespace

// The constructor only builds widgets; nothing is read until load, because pbNumber is set after
// construction.
frmStocktakeReview::frmStocktakeReview(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStocktakeReview"));
    setProperty("helpTopic", kStocktakeHelpTopic);
    setSizeGripEnabled(true);

    m_scope = Named(new QLabel(this), QStringLiteral("lblScope"));
    m_scope->setWordWrap(true);
    // The two models are alike; load decides which lines go to which by whether they are counted.
    m_counted = new StocktakeLinesModel(StocktakeLinesModel::Use::Review, this);
    m_uncounted = new StocktakeLinesModel(StocktakeLinesModel::Use::Review, this);
    m_countedGrid = LinesGrid(QStringLiteral("DataGrid1"), m_counted, this);
    m_uncountedGrid = LinesGrid(QStringLiteral("DataGrid2"), m_uncounted, this);
    // Lines without a count have no Counted or Difference to show. These columns are hidden after
    // LinesGrid so that this overrides the model-based choice made there.
    m_uncountedGrid->setColumnHidden(StocktakeLinesModel::Counted, true);
    m_uncountedGrid->setColumnHidden(StocktakeLinesModel::Difference, true);
    m_uncountedCaption = Named(new QLabel(this), QStringLiteral("lblUncounted"));
    m_uncountedChoice = Named(new QComboBox(this), QStringLiteral("cboUncounted"));
    // Each item's data holds its UncountedLines value as an int, which uncountedChoice casts back.
    m_uncountedChoice->addItem(QStringLiteral("Count them as 0 (the goods are gone)"),
                               static_cast<int>(UncountedLines::CountAsZero));
    m_uncountedChoice->addItem(QStringLiteral("Leave them out (not changed)"),
                               static_cast<int>(UncountedLines::LeaveOut));
    // Index 1 is LeaveOut, so an open stocktake starts with uncounted lines unchanged. This is set
    // before the signal is connected further down, so it does not compute differences before
    // pbNumber is known.
    m_uncountedChoice->setCurrentIndex(1);
    m_totals = Named(new QLabel(this), QStringLiteral("lblTotals"));
    m_totals->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *uncountedPane = new QWidget(this);
    auto *uncountedLayout = new QVBoxLayout(uncountedPane);
    uncountedLayout->setContentsMargins(0, 0, 0, 0);
    auto *choiceRow = new QHBoxLayout;
    choiceRow->addWidget(m_uncountedCaption);
    choiceRow->addStretch();
    choiceRow->addWidget(Caption(QStringLiteral("lblUncountedChoice"), QStringLiteral("&Lines not counted:"),
                                 m_uncountedChoice, this));
    choiceRow->addWidget(m_uncountedChoice);
    uncountedLayout->addLayout(choiceRow);
    uncountedLayout->addWidget(m_uncountedGrid);
    auto *splitter = Named(new QSplitter(Qt::Vertical, this), QStringLiteral("splLines"));
    splitter->addWidget(m_countedGrid);
    splitter->addWidget(uncountedPane);
    // With stretch 3 to 1, the counted grid gets three quarters of any extra height; neither pane
    // can be collapsed to nothing.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    auto button = [this](const QString &name, const QString &caption) {
        QPushButton *made = MakeDialogButton(*this, name, caption);
        // With autoDefault off, a button that takes focus does not become the one Enter presses,
        // so Enter cannot apply or close by accident.
        made->setAutoDefault(false);
        return made;
    };
    QPushButton *help = button(QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    QPushButton *preview = button(QStringLiteral("cmdPreview"), QStringLiteral("Differences re&port"));
    QPushButton *pdf = button(QStringLiteral("cmdPdf"), QStringLiteral("P&DF..."));
    QPushButton *csv = button(QStringLiteral("cmdCsv"), QStringLiteral("C&SV..."));
    m_apply = button(QStringLiteral("cmdApply"), QStringLiteral("&Apply..."));
    QPushButton *close = button(QStringLiteral("cmdClose"), QStringLiteral("Close"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    for (QPushButton *each : {preview, pdf, csv, m_apply, close})
        buttons->addWidget(each);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_scope);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_totals);
    layout->addLayout(buttons);

    // Changing the choice recomputes the totals at once; load blocks this signal when it sets the
    // stored choice, so it recomputes only once, at its end.
    connect(m_uncountedChoice, &QComboBox::currentIndexChanged, this, &frmStocktakeReview::showDifferences);
    // The report buttons build their contents when clicked, from the differences last computed.
    connect(preview, &QPushButton::clicked, this,
            [this] { PreviewStocktakeReport(differencesReport(), this); });
    connect(pdf, &QPushButton::clicked, this,
            [this] { SaveStocktakeReportPdf(differencesReport(), fileName(), this); });
    connect(csv, &QPushButton::clicked, this,
            [this] { SaveStocktakeReportCsv(differencesReport(), fileName(), this); });
    connect(m_apply, &QPushButton::clicked, this, &frmStocktakeReview::apply);
    // Close accepts whether or not anything was applied; callers learn of an apply from pbApplied.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(kStocktakeHelpTopic); });
    setMinimumSize(480, 360);
    resize(900, 560);
}

bool frmStocktakeReview::load()
{
    QList<StocktakeLine> lines;
    try {
        // The busy cursor lives only inside the try. Unwinding on a DataError destroys it before
        // the handler runs, so the warning is shown with the normal cursor.
        const BusyCursor busy;
        m_info = StocktakeBook::instance().read(pbNumber);
        lines = StocktakeBook::instance().lines(pbNumber);
    } catch (const DataError &error) {
        ShowWarning(error.description(), this);
        // On failure nothing on screen is changed.
        return false;
    }
    const bool closed = m_info.status == StocktakeStatus::Closed;
    setWindowTitle(QStringLiteral("Review of stocktake %1").arg(m_info.number));
    QString scope = StocktakeScopeText(m_info);
    // A closed stocktake's scope text gains the date it was applied, in the locale's short format.
    if (closed)
        scope += QStringLiteral(". Applied %1: read-only.")
                     .arg(QLocale().toString(m_info.applied, QLocale::ShortFormat));
    m_scope->setText(scope);
    QList<StocktakeLine> counted;
    QList<StocktakeLine> uncounted;
    // Each line goes to exactly one of the two lists, in the order the book returned them.
    for (const StocktakeLine &line : lines)
        (line.isCounted() ? counted : uncounted) << line;
    m_counted->setLines(counted);
    m_uncounted->setLines(uncounted);
    m_uncountedCaption->setText(uncounted.size() == 1
                                    ? QStringLiteral("Not counted: 1 line")
                                    : QStringLiteral("Not counted: %1 lines").arg(uncounted.size()));
    // For a closed stocktake, the combo box shows the choice stored when it was applied, so the
    // shown differences match what was written. Blocking the signal keeps this from running
    // showDifferences ahead of the call below. An open stocktake keeps whatever the user last
    // chose, across reloads.
    if (closed) {
        const QSignalBlocker quiet(m_uncountedChoice);
        m_uncountedChoice->setCurrentIndex(m_uncountedChoice->findData(static_cast<int>(
            m_info.uncountedAsZero ? UncountedLines::CountAsZero : UncountedLines::LeaveOut)));
    }
    m_uncountedChoice->setEnabled(!closed);
    m_apply->setEnabled(!closed);
    showDifferences();
    return true;
}

UncountedLines frmStocktakeReview::uncountedChoice() const
{
    return static_cast<UncountedLines>(m_uncountedChoice->currentData().toInt());
}

void frmStocktakeReview::showDifferences()
{
    try {
        const BusyCursor busy;
        // Differences are recomputed from the book on each call, so they include counts made
        // elsewhere since the last call.
        m_differences = StocktakeBook::instance().differences(pbNumber, uncountedChoice());
    } catch (const DataError &error) {
        ShowWarning(error.description(), this);
        // After an error, the differences are emptied, so the totals read "0 adjustments" with
        // zero values and the reports show nothing rather than stale figures.
        m_differences = {};
    }
    m_totals->setText(QStringLiteral("%1. Value at cost: gains %2, losses %3, total %4")
                          .arg(AdjustmentsText(m_differences.rows.size()))
                          .arg(MoneyText(m_differences.gainValue), MoneyText(m_differences.lossValue),
                               MoneyText(m_differences.totalValue)));
}

// Uses the figures as they stand; nothing is read again.
StocktakeReportContents frmStocktakeReview::differencesReport() const
{
    return DifferencesContents(m_info, m_differences);
}

QString frmStocktakeReview::fileName() const
{
    // For example, stocktake 12 gives "Stocktake 12 differences".
    return QStringLiteral("Stocktake %1 differences").arg(m_info.number);
}

void frmStocktakeReview::apply()
{
    // The button is disabled when the stocktake is closed; this return also covers any other way
    // in.
    if (m_info.status == StocktakeStatus::Closed)
        return;
    // The question must quote current figures, so the differences are recomputed before asking.
    showDifferences();
    PromptMessage question;
    question.text =
        QStringLiteral("Apply stocktake %1 to %2?\n\n%3 with a value at cost of %4 will be "
                       "written, and the stocktake is then closed: it cannot be changed afterwards.")
            .arg(m_info.number)
            .arg(m_info.locationPath)
            .arg(AdjustmentsText(m_differences.rows.size()), MoneyText(m_differences.totalValue));
    question.title = QStringLiteral("Apply stocktake");
    question.buttons = PromptButtons::YesNo;
    question.icon = PromptIcon::Question;
    // No is the default, so Enter alone never applies.
    question.defaultButton = PromptAnswer::No;
    question.parent = this;
    if (Prompts::instance().message(question) != PromptAnswer::Yes)
        return;
    int written = 0;
    try {
        const BusyCursor busy;
        written = StocktakeBook::instance().apply(pbNumber, uncountedChoice());
    } catch (const DataError &error) {
        ShowWarning(error.description(), this);
        // After a failed apply, reloading shows whatever state the book now holds; pbApplied stays
        // false.
        load();
        return;
    }
    // Set only after the book's apply returned without throwing.
    pbApplied = true;
    // Reloading now reads the Closed status, which disables the choice and Apply and adds the
    // applied date, before the confirmation appears.
    load();
    PromptMessage done;
    done.text = QStringLiteral("Stocktake %1 is applied: %2 written.")
                    .arg(m_info.number)
                    .arg(AdjustmentsText(written));
    done.title = QStringLiteral("Apply stocktake");
    done.icon = PromptIcon::Information;
    done.parent = this;
    Prompts::instance().message(done);
}
