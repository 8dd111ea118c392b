/*
 * Window for counting one stocktake, chosen by pbNumber. load reads the stocktake and its lines
 * from StocktakeBook into the lines model and sets everything that depends on the stocktake being
 * read-only. It runs again after a scan, a refresh and a review, so the grid follows the book. A
 * scanned bar code goes straight to the book and the window reloads. A typed cell instead goes
 * through the model's count handler to setCount and updates only the model. showLines then brings
 * the line concerned back into view.
 */
#include "frmStocktake.h"

#include "StocktakeBook.h"
#include "StocktakeGrid.h"
#include "StocktakeHelp.h"
#include "StocktakeLinesModel.h"
#include "StocktakeReports.h"
#include "frmCountSheet.h"
#include "frmStocktakeReview.h"
#include "reports/BusyCursor.h"
#include "shell/DialogLayout.h"
#include "shell/HelpViewer.h"
#include "shell/Prompts.h"
#include "shell/WindowFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Every warning from this window carries the title "Stocktake".
void ShowWarning(const QString &text, QWidget *parent)
{
    PromptMessage message;
    message.text = text;
    message.title = QStringLiteral("Stocktake");
    message.icon = PromptIcon::Warning;
    message.parent = parent;
    Prompts::instance().message(message);
}

QPushButton *Button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = Named(new QPushButton(caption, parent), name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

frmStocktake::frmStocktake(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmStocktake"));
    setProperty("helpTopic", kStocktakeHelpTopic);
    // Closing deletes the window, so no pointer to it may be kept once it is closed.
    setAttribute(Qt::WA_DeleteOnClose);

    m_scope = Named(new QLabel(this), QStringLiteral("lblScope"));
    m_scope->setWordWrap(true);
    m_scan = Named(new QLineEdit(this), QStringLiteral("txtScan"));
    m_scan->setPlaceholderText(QStringLiteral("Scan or type a bar code and press Enter"));
    m_scan->setClearButtonEnabled(true);
    m_scanResult = Named(new QLabel(this), QStringLiteral("lblScanResult"));
    m_scanResult->setMinimumWidth(160);
    m_notCountedOnly = Named(new QCheckBox(QStringLiteral("Only lines &not counted"), this),
                             QStringLiteral("chkNotCounted"));
    m_blind = Named(new QCheckBox(QStringLiteral("&Blind count (expected hidden)"), this),
                    QStringLiteral("chkBlind"));

    m_model = new StocktakeLinesModel(StocktakeLinesModel::Use::Counting, this);
    // Typed counts go through countTyped; its result decides whether the model stores the count.
    m_model->setCountHandler([this](const StocktakeLine &line, std::optional<double> quantity) {
        return countTyped(line, quantity);
    });
    connect(m_model, &StocktakeLinesModel::notANumber, this, [this](const QString &text) {
        ShowWarning(QStringLiteral("\"%1\" is no quantity.").arg(text), this);
    });
    m_grid = Named(new QTableView(this), QStringLiteral("DataGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key starts editing, so a number can be typed over the current Counted cell without a
    // double-click.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    // The item column takes the room the others leave, at least 200 pixels; the columns hidden
    // below are left out of that sum.
    FitItemColumn(m_grid, StocktakeLinesModel::Item, 200);
    for (int column = 0; column < StocktakeLinesModel::ColumnCount; ++column)
        m_grid->setColumnHidden(column, !m_model->showsColumn(column));
    m_grid->setColumnWidth(StocktakeLinesModel::Location, 160);
    m_grid->setColumnWidth(StocktakeLinesModel::BarCode, 120);
    m_grid->setColumnWidth(StocktakeLinesModel::Unit, 60);

    m_progress = Named(new QLabel(this), QStringLiteral("lblProgress"));
    QPushButton *sheet = Button(this, QStringLiteral("cmdSheet"), QStringLiteral("Count &sheet..."));
    QPushButton *refresh = Button(this, QStringLiteral("cmdRefresh"), QStringLiteral("Re&fresh"));
    m_review = Button(this, QStringLiteral("cmdReview"), QStringLiteral("&Review..."));
    QPushButton *help = Button(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    QPushButton *close = Button(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    // The platform's standard refresh key also triggers a refresh.
    refresh->setShortcut(QKeySequence::Refresh);

    auto *scanRow = new QHBoxLayout;
    scanRow->addWidget(Caption(QStringLiteral("lblScan"), QStringLiteral("Sca&n:"), m_scan, this));
    scanRow->addWidget(m_scan, 2);
    scanRow->addWidget(m_scanResult, 3);
    auto *options = new QHBoxLayout;
    options->addWidget(m_notCountedOnly);
    options->addWidget(m_blind);
    options->addStretch();
    options->addWidget(m_progress);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(sheet);
    buttons->addWidget(refresh);
    buttons->addWidget(m_review);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_scope);
    layout->addLayout(scanRow);
    layout->addLayout(options);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(m_scan, &QLineEdit::returnPressed, this, &frmStocktake::scanned);
    connect(m_notCountedOnly, &QCheckBox::toggled, this, &frmStocktake::applyLineFilter);
    connect(m_blind, &QCheckBox::toggled, this,
            [this](bool blind) { m_grid->setColumnHidden(StocktakeLinesModel::OnHand, blind); });
    connect(sheet, &QPushButton::clicked, this, &frmStocktake::showCountSheet);
    connect(refresh, &QPushButton::clicked, this, [this] {
        const QModelIndex current = m_grid->currentIndex();
        // The current line is remembered by key rather than by row, because rows may differ after
        // a reload; the key is 0 when no row is current.
        const qint32 key = current.isValid() ? m_model->lineAt(current.row()).key : 0;
        if (load())
            showLines(key);
    });
    connect(m_review, &QPushButton::clicked, this, &frmStocktake::showReview);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(kStocktakeHelpTopic); });
    connect(close, &QPushButton::clicked, this, &frmStocktake::closeWindow);
    setFocusProxy(m_scan);
    setMinimumSize(480, 320);
    resize(820, 520);
}

bool frmStocktake::load()
{
    QList<StocktakeLine> lines;
    // Both reads happen before anything on screen changes, so a failure shows the warning and
    // leaves the window's contents as they were.
    try {
        const BusyCursor busy;
        m_info = StocktakeBook::instance().read(pbNumber);
        lines = StocktakeBook::instance().lines(pbNumber);
    } catch (const DataError &error) {
        ShowWarning(error.description(), this);
        return false;
    }
    const QString title = QStringLiteral("Stocktake %1: %2").arg(m_info.number).arg(m_info.locationPath);
    setWindowTitle(title);
    QString scope = StocktakeScopeText(m_info);
    // A read-only stocktake shows when it was applied, takes no scanning or typing, and offers its
    // differences in place of a review.
    if (isReadOnly())
        scope += QStringLiteral(". Applied %1: read-only.")
                     .arg(QLocale().toString(m_info.applied, QLocale::ShortFormat));
    m_scope->setText(scope);
    m_model->setReadOnly(isReadOnly());
    m_model->setLines(lines);
    m_scan->setEnabled(!isReadOnly());
    m_review->setText(isReadOnly() ? QStringLiteral("&Differences...") : QStringLiteral("&Review..."));
    // Row hiding and the progress count are worked out again from the new lines.
    applyLineFilter();
    updateProgress();
    return true;
}

void frmStocktake::showEvent(QShowEvent *event)
{
    // On its own (not in the workspace) it fits the screen as dialogs do.
    if (isWindow() && !event->spontaneous())
        FitToScreen(*this, FitMode::Opening);
    QWidget::showEvent(event);
}

void frmStocktake::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelpTopic(kStocktakeHelpTopic);
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmStocktake::scanned()
{
    const QString code = m_scan->text().trimmed();
    // The box is cleared first, even for a code that will be refused, so the next scan starts in
    // an empty box.
    m_scan->clear();
    if (code.isEmpty())
        return;
    CountResult result;
    try {
        result = StocktakeBook::instance().addCountByBarCode(pbNumber, code);
    } catch (const DataError &error) {
        // No box: the scanner goes on typing into the scan box.
        m_scanResult->setText(error.description());
        // A dynamic property marking the message as a refusal; the next good scan sets it back to
        // false.
        m_scanResult->setProperty("refused", true);
        QApplication::beep();
        return;
    }
    // The window reloads from the book, so the new count, or a line the scan added, appears in the
    // grid.
    if (!load())
        return;
    showLines(result.lineKey);
    const int row = m_model->rowOfLine(result.lineKey);
    // If the line cannot be found after the reload, the scanned code is shown in place of the item
    // name.
    const QString item = row >= 0 ? m_model->lineAt(row).item : code;
    // For example, "Hammer: 3", or "Hammer: 1 (added: not on the sheet)" for a line the scan
    // added.
    m_scanResult->setText(
        QStringLiteral("%1: %2%3")
            .arg(item, QLocale().toString(result.counted),
                 result.lineAdded ? QStringLiteral(" (added: not on the sheet)") : QString()));
    m_scanResult->setProperty("refused", false);
}

bool frmStocktake::countTyped(const StocktakeLine &line, std::optional<double> quantity)
{
    try {
        // The model stores nothing unless the book has taken the count.
        StocktakeBook::instance().setCount(pbNumber, line.key, quantity);
    } catch (const DataError &error) {
        ShowWarning(error.description(), this);
        return false;
    }
    // After the model has taken the count.
    QMetaObject::invokeMethod(
        this,
        [this] {
            updateProgress();
            applyLineFilter();
        },
        Qt::QueuedConnection);
    return true;
}

void frmStocktake::showLines(qint32 currentLineKey)
{
    const int row = m_model->rowOfLine(currentLineKey);
    if (row < 0)
        return;
    // Brought into view up and down only: a grid scrolled sideways stays so.
    const int across = m_grid->horizontalScrollBar()->value();
    // The Counted cell becomes current, so typing goes straight into the count.
    const QModelIndex index = m_model->index(row, StocktakeLinesModel::Counted);
    m_grid->setCurrentIndex(index);
    m_grid->scrollTo(index);
    m_grid->horizontalScrollBar()->setValue(across);
}

void frmStocktake::updateProgress()
{
    int counted = 0;
    for (const StocktakeLine &line : m_model->lines())
        counted += line.isCounted() ? 1 : 0;
    // Hidden rows are included, so the total is always all lines, for example "12 of 40 lines
    // counted".
    m_progress->setText(QStringLiteral("%1 of %2 lines counted").arg(counted).arg(m_model->rowCount()));
}

void frmStocktake::applyLineFilter()
{
    const bool onlyUncounted = m_notCountedOnly->isChecked();
    // Rows are hidden only in the view; the model always holds every line.
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_grid->setRowHidden(row, onlyUncounted && m_model->lineAt(row).isCounted());
}

void frmStocktake::showCountSheet()
{
    // The sheet gets copies of the current info, lines and blind setting, and is shown modally.
    frmCountSheet sheet(this);
    sheet.pbStocktake = m_info;
    sheet.pbLines = m_model->lines();
    sheet.pbBlind = m_blind->isChecked();
    ShowModal(sheet);
}

void frmStocktake::showReview()
{
    frmStocktakeReview review(this);
    review.pbNumber = pbNumber;
    // A review that cannot load is not shown, and this window is not reloaded.
    if (!review.load())
        return;
    ShowModal(review);
    // applied is signalled only when the review applied the stocktake. The window reloads in every
    // case, which makes it read-only after an apply.
    if (review.pbApplied)
        Q_EMIT applied(pbNumber);
    load();
}

void frmStocktake::closeWindow()
{
    // Inside the workspace the window sits in a QMdiSubWindow, and closing that frame closes the
    // window with it; otherwise the window closes itself.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}
