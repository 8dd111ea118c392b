/*
 * Leads the user through importing items or companies from a CSV file, one wizard page per step:
 * the file, how it is read, which field each column fills, what to do with records already in the
 * database, a check of every row, and the summary. The chosen path and reading settings (m_path,
 * m_read, m_decimalMark) feed SampleImportFile, whose header and first rows build the mapping and
 * the columns page. currentOptions gathers those settings with the later choices for
 * CheckImportFile and for WriteImport. CheckImportFile both previews the columns and checks every
 * row; WriteImport runs on the commit page. The summary it returns is kept in pbSummary for the
 * last page and for RunImportWizard.
 */
#include "ImportWizard.h"

#include "ImportProgressWindow.h"
#include "data/CsvWriter.h"
#include "data/DataError.h"
#include "shell/BusyPointer.h"
#include "shell/DialogLayout.h"
#include "shell/FormFont.h"
#include "shell/HelpViewer.h"
#include "shell/MainForm1.h"
#include "shell/Prompts.h"
#include "shell/WindowFit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWizardPage>

#include <functional>

namespace {

// How many rows of the file the reading and the columns pages show.
constexpr int kSampleRows = 10;
// The columns page previews the rows that the first bytes of the file hold,
// so a large file is not read to its end on every change of a column.
constexpr qint64 kPreviewBytes = 1 << 20;

// A page whose completeness and leaving the wizard decides.
class WizardStep : public QWizardPage
{
public:
    // Runs from initializePage, which QWizard calls when Next leads to the page, so each forward
    // visit uses what the earlier pages chose.
    std::function<void()> entered;
    // Asked by isComplete: the page's Next, Import or Finish button is enabled only while it
    // returns true. It is asked again each time changed() is called.
    std::function<bool()> complete;
    // Runs as validatePage when Next or Import is pressed; false keeps the wizard on the page.
    std::function<bool()> leaving;

    void initializePage() override
    {
        if (entered)
            entered();
    }
    bool isComplete() const override { return complete ? complete() : true; }
    bool validatePage() override { return leaving ? leaving() : true; }
    // Emits completeChanged so QWizard asks complete() again; the pages call it whenever their
    // inputs change.
    void changed() { emit completeChanged(); }
};

WizardStep *Step(const QString &name, const QString &title, const QString &subTitle)
{
    auto *page = Named(new WizardStep, name);
    page->setTitle(title);
    page->setSubTitle(subTitle);
    return page;
}

// Makes a read-only grid that selects whole rows. Each row is one text line plus 6 pixels high,
// and the grid keeps a minimum of about 20 characters by 4 lines when the window is small.
QTableView *Grid(const QString &name, QStandardItemModel *model, QWidget *parent)
{
    auto *grid = Named(new QTableView(parent), name);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setMinimumSize(grid->fontMetrics().averageCharWidth() * 20, grid->fontMetrics().height() * 4);
    return grid;
}

// Fills a grid's model; the columns as wide as their captions and cells.
void FillGrid(QTableView &grid, QStandardItemModel &model, const QStringList &header,
              const QList<QStringList> &rows)
{
    // clear drops both the old rows and the header labels, so each fill starts from the new
    // header.
    model.clear();
    model.setColumnCount(header.size());
    model.setHorizontalHeaderLabels(header);
    for (const QStringList &row : rows) {
        QList<QStandardItem *> items;
        for (const QString &cell : row)
            items.append(new QStandardItem(cell));
        model.appendRow(items);
    }
    grid.resizeColumnsToContents();
}

QString EncodingName(CsvEncoding encoding)
{
    switch (encoding) {
    case CsvEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case CsvEncoding::Utf8WithBom:
        return QStringLiteral("UTF-8 with byte-order mark");
    case CsvEncoding::Utf16LE:
        return QStringLiteral("UTF-16 little-endian");
    case CsvEncoding::Utf16BE:
        return QStringLiteral("UTF-16 big-endian");
    case CsvEncoding::Windows1252:
        return QStringLiteral("Windows-1252 (Western European)");
    }
    return QString();
}

// Signals are blocked so that setting a box from the program does not run its currentIndexChanged
// handlers (readingChanged, columnFieldChosen), which would read the file again or change the
// mapping. A value not in the list (findData gives -1) selects the first item.
void SelectData(QComboBox &box, const QVariant &data)
{
    const QSignalBlocker quiet(&box);
    box.setCurrentIndex(std::max(0, box.findData(data)));
}

QString KindWords(ImportKind kind)
{
    return kind == ImportKind::Items ? QStringLiteral("items") : QStringLiteral("companies");
}

} // namespace

// All six pages are built here at fixed ids, so the widgets of every page exist before any page is
// entered.
ImportWizard::ImportWizard(ImportKind kind, QWidget *parent) : QWizard(parent), m_kind(kind)
{
    setObjectName(QStringLiteral("frmImport"));
    setProperty("helpTopic", kImportHelpTopic);
    setWindowTitle(kind == ImportKind::Items ? QStringLiteral("Import items")
                                             : QStringLiteral("Import companies"));
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::HaveHelpButton);
    // After the import, the summary page offers neither Back nor Cancel; only Finish remains.
    setOption(QWizard::NoBackButtonOnLastPage);
    setOption(QWizard::NoCancelButtonOnLastPage);
    setButtonText(QWizard::CommitButton, QStringLiteral("&Import"));
    const std::pair<WizardButton, const char *> buttons[] = {
        {QWizard::BackButton, "cmdBack"},     {QWizard::NextButton, "cmdNext"},
        {QWizard::CommitButton, "cmdImport"}, {QWizard::FinishButton, "cmdFinish"},
        {QWizard::CancelButton, "cmdCancel"}, {QWizard::HelpButton, "cmdHelp"},
    };
    for (const auto &[which, name] : buttons)
        button(which)->setObjectName(QString::fromLatin1(name));

    setPage(FilePage, makeFilePage());
    setPage(ReadPage, makeReadPage());
    setPage(ColumnsPage, makeColumnsPage());
    setPage(ExistingPage, makeExistingPage());
    setPage(CheckPage, makeCheckPage());
    setPage(SummaryPage, makeSummaryPage());

    connect(this, &QWizard::helpRequested, this, [] { ShowHelpTopic(kImportHelpTopic); });
    // F1 opens the same help topic as the Help button.
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [] { ShowHelpTopic(kImportHelpTopic); });

    // Applied after all pages exist so their widgets take the form font; buildColumnFields applies
    // it again to the widgets it adds later.
    ApplyFormFont(*this);
}

ImportWizard::~ImportWizard() = default;

QSize ImportWizard::sizeHint() const
{
    // Room for a grid of a dozen columns at least; smaller screens shrink it.
    const QFontMetrics metrics = fontMetrics();
    return QWizard::sizeHint().expandedTo(QSize(metrics.averageCharWidth() * 100, metrics.height() * 28));
}

QWizardPage *ImportWizard::makeFilePage()
{
    WizardStep *page = Step(QStringLiteral("pageFile"), QStringLiteral("The file"),
                            QStringLiteral("Choose the CSV file that holds the %1. Its first line names "
                                           "the columns.")
                                .arg(KindWords(m_kind)));
    m_file = Named(new QLineEdit(page), QStringLiteral("txtFile"));
    auto *browse = Named(new QPushButton(QStringLiteral("B&rowse\u2026"), page), QStringLiteral("cmdBrowse"));
    auto *row = new QHBoxLayout;
    row->addWidget(m_file, 1);
    row->addWidget(browse);
    auto *layout = new QFormLayout(page);
    layout->addRow(Caption(QStringLiteral("lblFile"), QStringLiteral("&File:"), m_file, page), row);
    connect(browse, &QPushButton::clicked, this, [this] { chooseFile(); });
    connect(m_file, &QLineEdit::textChanged, page, [page] { page->changed(); });
    page->complete = [this] { return fileChosen(); };
    // Next samples the file; an unreadable file shows a message and keeps the wizard here. Reading
    // settings and the decimal mark are reset only when the path changed, so going back and on
    // with the same file keeps the choices made on the reading page.
    page->leaving = [this] {
        const QString path = m_file->text().trimmed();
        if (path != m_path) {
            // Another file is read as its own bytes say, not as the last one was.
            m_path = path;
            m_read = {};
            m_decimalMark.reset();
        }
        return sampleFile(true);
    };
    return page;
}

QWizardPage *ImportWizard::makeReadPage()
{
    WizardStep *page = Step(QStringLiteral("pageRead"), QStringLiteral("How the file is read"),
                            QStringLiteral("Stocklane found these from the file. Change them when the "
                                           "rows below do not look right."));
    m_encoding = Named(new QComboBox(page), QStringLiteral("cboEncoding"));
    // Each encoding's enum value is the item data, which readingChanged casts back.
    for (CsvEncoding encoding : {CsvEncoding::Utf8, CsvEncoding::Utf8WithBom, CsvEncoding::Utf16LE,
                                 CsvEncoding::Utf16BE, CsvEncoding::Windows1252})
        m_encoding->addItem(EncodingName(encoding), static_cast<int>(encoding));
    m_separator = Named(new QComboBox(page), QStringLiteral("cboSeparator"));
    m_separator->addItem(QStringLiteral("Comma ( , )"), QChar(u','));
    m_separator->addItem(QStringLiteral("Semicolon ( ; )"), QChar(u';'));
    m_separator->addItem(QStringLiteral("Tab"), QChar(u'\t'));
    m_decimal = Named(new QComboBox(page), QStringLiteral("cboDecimal"));
    m_decimal->addItem(QStringLiteral("Point ( 1234.50 )"), QChar(u'.'));
    m_decimal->addItem(QStringLiteral("Comma ( 1234,50 )"), QChar(u','));
    m_readError = Named(new QLabel(page), QStringLiteral("lblReadError"));
    m_readError->setWordWrap(true);
    m_readError->setForegroundRole(QPalette::Highlight);
    m_sampleModel = new QStandardItemModel(this);

    auto *form = new QFormLayout;
    form->addRow(Caption(QStringLiteral("lblEncoding"), QStringLiteral("&Encoding:"), m_encoding, page),
                 m_encoding);
    form->addRow(Caption(QStringLiteral("lblSeparator"), QStringLiteral("&Separator:"), m_separator, page),
                 m_separator);
    form->addRow(Caption(QStringLiteral("lblDecimal"), QStringLiteral("&Decimal mark:"), m_decimal, page),
                 m_decimal);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(m_readError);
    m_sampleGrid = Grid(QStringLiteral("grdSample"), m_sampleModel, page);
    layout->addWidget(m_sampleGrid, 1);

    // A new encoding or separator reads the sample again. The decimal mark only records the user's
    // choice, which overrides the detected mark in showReading and currentOptions; it does not
    // read the file again.
    const auto choose = [this] { readingChanged(); };
    connect(m_encoding, &QComboBox::currentIndexChanged, this, choose);
    connect(m_separator, &QComboBox::currentIndexChanged, this, choose);
    connect(m_decimal, &QComboBox::currentIndexChanged, this,
            [this] { m_decimalMark = m_decimal->currentData().toChar(); });
    // Each visit shows what the latest sample found; Next stays disabled while the sample is
    // unreadable.
    page->entered = [this] { showReading(); };
    page->complete = [this] { return m_sample.readable(); };
    return page;
}

QWizardPage *ImportWizard::makeColumnsPage()
{
    WizardStep *page = Step(QStringLiteral("pageColumns"), QStringLiteral("The columns"),
                            QStringLiteral("Each column of the file goes into the field chosen beside it. "
                                           "Below: the first rows as they will be stored."));
    m_columnFields = Named(new QWidget, QStringLiteral("columnFields"));
    m_columnGrid = new QGridLayout(m_columnFields);
    m_columnGrid->setContentsMargins(0, 0, 0, 0);
    m_mappingError = Named(new QLabel(page), QStringLiteral("lblMappingError"));
    m_mappingError->setWordWrap(true);
    m_previewModel = new QStandardItemModel(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(ScrollingFields(m_columnFields), 1);
    layout->addWidget(m_mappingError);
    m_previewGrid = Grid(QStringLiteral("grdPreview"), m_previewModel, page);
    // The fields take the room first; the preview shows a few rows and scrolls.
    m_previewGrid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_previewGrid->setMaximumHeight(m_previewGrid->fontMetrics().height() * 10);
    layout->addWidget(m_previewGrid);
    // Entering rebuilds the column lists from the sample header. Next needs a mapping and a
    // preview with neither a file error nor a mapping error.
    page->entered = [this] { buildColumnFields(); };
    page->complete = [this] { return columnsComplete(); };
    return page;
}

QWizardPage *ImportWizard::makeExistingPage()
{
    WizardStep *page = Step(
        QStringLiteral("pageExisting"), QStringLiteral("Records already there"),
        m_kind == ImportKind::Items
            ? QStringLiteral("A row is the same item as one in the database when it has its bar code, "
                             "or, without a bar code, its exact name. Such rows:")
            : QStringLiteral("A row is the same company as one in the database when it has its exact name. "
                             "Such rows:"));
    // The button ids are the ExistingRecords values, which currentOptions reads back through
    // checkedId; Update starts out checked.
    m_existing = new QButtonGroup(page);
    auto *layout = new QVBoxLayout(page);
    const std::tuple<ExistingRecords, const char *, QString> choices[] = {
        {ExistingRecords::Update, "optUpdate", QStringLiteral("&Update the record with the row's values")},
        {ExistingRecords::Skip, "optSkip", QStringLiteral("S&kip: the record stays as it is")},
        {ExistingRecords::Add, "optAdd", QStringLiteral("&Add the row as a new record beside it")},
    };
    for (const auto &[choice, name, caption] : choices) {
        auto *option = Named(new QRadioButton(caption, page), QString::fromLatin1(name));
        m_existing->addButton(option, static_cast<int>(choice));
        layout->addWidget(option);
    }
    m_existing->button(static_cast<int>(ExistingRecords::Update))->setChecked(true);
    layout->addStretch();
    return page;
}

QWizardPage *ImportWizard::makeCheckPage()
{
    WizardStep *page = Step(QStringLiteral("pageCheck"), QStringLiteral("The check"),
                            QStringLiteral("Every row was checked; nothing has been written yet."));
    m_checkText = Named(new QLabel(page), QStringLiteral("lblCheck"));
    m_checkText->setWordWrap(true);
    m_problemModel = new QStandardItemModel(this);
    m_skipProblems =
        Named(new QCheckBox(QStringLiteral("&Leave out the rows with problems and import the others"), page),
              QStringLiteral("chkSkipProblems"));
    auto *save = Named(new QPushButton(QStringLiteral("Sa&ve problems as CSV\u2026"), page),
                       QStringLiteral("cmdSaveProblems"));
    auto *row = new QHBoxLayout;
    row->addWidget(m_skipProblems, 1);
    row->addWidget(save);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_checkText);
    m_problemGrid = Grid(QStringLiteral("grdProblems"), m_problemModel, page);
    layout->addWidget(m_problemGrid, 1);
    layout->addLayout(row);
    // Ticking the box changes both the check text's last sentence and whether Import is enabled,
    // since canImport takes the choice.
    connect(m_skipProblems, &QCheckBox::toggled, page, [this, page] {
        showCheck();
        page->changed();
    });
    connect(save, &QPushButton::clicked, this, [this] { saveProblems(); });
    // As the commit page, its Next button reads Import, and once it is left QWizard offers no Back
    // to it or the pages before it.
    page->setCommitPage(true);
    // Each visit checks every row again with the current options, so a change on an earlier page
    // is always checked before importing.
    page->entered = [this, page] {
        runCheck();
        page->changed();
    };
    page->complete = [this] { return checkComplete(); };
    // Leaving this page is the import itself; false, on cancel or error, keeps the wizard here.
    page->leaving = [this] { return runImport(); };
    return page;
}

QWizardPage *ImportWizard::makeSummaryPage()
{
    WizardStep *page = Step(QStringLiteral("pageSummary"), QStringLiteral("Imported"),
                            QStringLiteral("The records are in the database."));
    m_summaryText = Named(new QLabel(page), QStringLiteral("lblSummary"));
    m_summaryText->setWordWrap(true);
    m_summaryText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_summaryText);
    layout->addStretch();
    page->entered = [this] { showSummary(); };
    return page;
}

bool ImportWizard::fileChosen() const
{
    return !m_file->text().trimmed().isEmpty();
}

void ImportWizard::chooseFile()
{
    FileDialogRequest request;
    request.title = windowTitle();
    request.filter = QStringLiteral("CSV files (*.csv *.txt);;All files (*)");
    request.parent = this;
    // The dialog opens in the folder of the typed path, when there is one.
    if (fileChosen())
        request.directory = QFileInfo(m_file->text().trimmed()).absolutePath();
    const QString path = Prompts::instance().openFileName(request);
    if (!path.isEmpty())
        m_file->setText(path);
}

// The BusyPointer lives only for the read, so the pointer is normal again before a warning shows.
// With showError false (a change on the reading page), the error appears in that page's label
// through showReading instead.
bool ImportWizard::sampleFile(bool showError)
{
    {
        const BusyPointer busy;
        // Reads kSampleRows rows with the current reading settings, under the system locale.
        m_sample = SampleImportFile(m_path, m_read, QLocale(), kSampleRows);
    }
    if (!m_sample.readable() && showError) {
        PromptMessage message;
        message.text = m_sample.errorText;
        message.title = windowTitle();
        message.icon = PromptIcon::Warning;
        message.parent = this;
        Prompts::instance().message(message);
    }
    return m_sample.readable();
}

void ImportWizard::showReading()
{
    SelectData(*m_encoding, static_cast<int>(m_sample.encoding));
    SelectData(*m_separator, m_sample.separator);
    // The decimal box shows the user's override if one was made, otherwise the mark the sample
    // detected.
    SelectData(*m_decimal, m_decimalMark.value_or(m_sample.decimalMark));
    m_readError->setText(m_sample.readable() ? QString() : m_sample.errorText);
    m_readError->setVisible(!m_sample.readable());
    if (m_sample.readable())
        FillGrid(*m_sampleGrid, *m_sampleModel, m_sample.header, m_sample.rows);
    else
        m_sampleModel->clear();
}

void ImportWizard::readingChanged()
{
    // The boxes' values become the reading settings for the next sample, the preview and the
    // check. The page's completeness is asked again, since the new sample may be unreadable.
    m_read.encoding = static_cast<CsvEncoding>(m_encoding->currentData().toInt());
    m_read.separator = m_separator->currentData().toChar();
    sampleFile(false);
    showReading();
    static_cast<WizardStep *>(page(ReadPage))->changed();
}

void ImportWizard::buildColumnFields()
{
    // The mapping is rebuilt only when the header differs from the one it was made for. Going back
    // and forward with the same file keeps the user's column choices, while another file, encoding
    // or separator with a different header starts a fresh mapping.
    if (!m_mapping || m_mappedHeader != m_sample.header) {
        m_mapping.emplace(m_kind, m_sample.header);
        m_mappedHeader = m_sample.header;
    }
    // The combo boxes are deleted first. The loop then empties the grid of what is left, deleting
    // each item's widget (null for a spacer) and the item.
    qDeleteAll(m_fieldBoxes);
    m_fieldBoxes.clear();
    while (QLayoutItem *item = m_columnGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_columnGrid->addWidget(new QLabel(QStringLiteral("<b>Column of the file</b>")), 0, 0);
    m_columnGrid->addWidget(new QLabel(QStringLiteral("<b>Field</b>")), 0, 1);
    m_columnGrid->addWidget(new QLabel(QStringLiteral("<b>First row</b>")), 0, 2);
    // Row 0 holds the headings, so column c of the file is on grid row c+1. A blank header shows
    // its 1-based number: the third column reads "(column 3)".
    for (int column = 0; column < m_sample.header.size(); ++column) {
        auto *box = Named(new QComboBox(m_columnFields), QStringLiteral("cboField%1").arg(column));
        box->addItem(QStringLiteral("(left out)"), static_cast<int>(ImportField::None));
        for (const ImportFieldInfo &info : ImportFields(m_kind))
            box->addItem(info.caption, static_cast<int>(info.field));
        const QString header = m_sample.header.at(column);
        auto *caption = Caption(QStringLiteral("lblColumn%1").arg(column),
                                header.isEmpty() ? QStringLiteral("(column %1)").arg(column + 1) : header,
                                box, m_columnFields);
        // Plain text, so a header or cell that holds markup is shown as typed.
        caption->setTextFormat(Qt::PlainText);
        // Shows at most 60 characters of the first row's cell; a file without rows shows nothing.
        const QString first = m_sample.rows.isEmpty() ? QString() : m_sample.rows.first().value(column);
        auto *sample =
            Named(new QLabel(first.left(60), m_columnFields), QStringLiteral("lblFirst%1").arg(column));
        sample->setTextFormat(Qt::PlainText);
        m_columnGrid->addWidget(caption, column + 1, 0);
        m_columnGrid->addWidget(box, column + 1, 1);
        m_columnGrid->addWidget(sample, column + 1, 2);
        m_fieldBoxes.append(box);
        // column is captured by value, so each box reports its own index.
        connect(box, &QComboBox::currentIndexChanged, this, [this, column] { columnFieldChosen(column); });
    }
    m_columnGrid->setColumnStretch(2, 1);
    // The new lists and captions in the form font like the rest.
    ApplyFormFont(*this);
    m_columnFields->adjustSize();
    showColumnFields();
    showPreview();
    // Room for every column's field where the screen has it, once the page
    // is laid out with them.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            return;
        resize(size().expandedTo(sizeHint()));
        FitToScreen(*this, FitMode::Shown);
    });
}

void ImportWizard::showColumnFields()
{
    // The boxes are set with signals blocked, so this does not call columnFieldChosen back.
    for (int column = 0; column < m_fieldBoxes.size(); ++column)
        SelectData(*m_fieldBoxes.at(column), static_cast<int>(m_mapping->field(column)));
}

void ImportWizard::columnFieldChosen(int column)
{
    // All boxes, not just this one, are set again from the mapping. The preview and the page's
    // completeness then follow the new mapping.
    m_mapping->setField(column, static_cast<ImportField>(m_fieldBoxes.at(column)->currentData().toInt()));
    // The column that had the field before has none now.
    showColumnFields();
    showPreview();
    static_cast<WizardStep *>(page(ColumnsPage))->changed();
}

void ImportWizard::showPreview()
{
    ImportCheck check;
    {
        const BusyPointer busy;
        // The progress function answers false once done reaches kPreviewBytes (1,048,576 bytes),
        // which stops the check there; kSampleRows limits the rows previewed.
        check = CheckImportFile(m_path, *m_mapping, currentOptions(), kSampleRows,
                                [](ImportStep, qint64 done, qint64) { return done < kPreviewBytes; });
    }
    // A mapping error is shown in preference to a file error; either keeps Next disabled through
    // columnsComplete.
    m_previewError = !check.mappingError.isEmpty() ? check.mappingError : check.fileErrorText;
    m_mappingError->setText(m_previewError);
    m_mappingError->setVisible(!m_previewError.isEmpty());
    QList<QStringList> rows;
    const QLocale locale;
    // Values become grid text in the system locale.
    for (const ImportPreview::Row &row : check.preview.rows) {
        QStringList texts;
        for (const QVariant &value : row.values)
            texts.append(ImportPreviewText(value, locale));
        rows.append(texts);
    }
    FillGrid(*m_previewGrid, *m_previewModel, check.preview.captions, rows);
    // Preview rows with a problem are drawn in the highlight colour, cell by cell; missing items
    // in a short row are null and skipped.
    for (int row = 0; row < check.preview.rows.size(); ++row) {
        if (!check.preview.rows.at(row).hasProblem)
            continue;
        for (int column = 0; column < m_previewModel->columnCount(); ++column) {
            if (QStandardItem *item = m_previewModel->item(row, column))
                item->setForeground(palette().brush(QPalette::Highlight));
        }
    }
}

bool ImportWizard::columnsComplete() const
{
    return m_mapping && m_previewError.isEmpty();
}

ImportOptions ImportWizard::currentOptions() const
{
    ImportOptions options;
    options.kind = m_kind;
    options.read = m_read;
    options.decimalMark = m_decimalMark;
    options.locale = QLocale();
    // An unchecked group (checkedId -1) or a page not yet built leaves ImportOptions' own default.
    if (m_existing && m_existing->checkedId() >= 0)
        options.existing = static_cast<ExistingRecords>(m_existing->checkedId());
    options.skipRowsWithProblems = m_skipProblems && m_skipProblems->isChecked();
    return options;
}

void ImportWizard::runCheck()
{
    m_checked = false;
    {
        // The progress window is scoped to the check, so its dialog closes and the pointer is
        // restored before the results fill the grid.
        ImportProgressWindow progress(this, QStringLiteral("Checking %1").arg(QFileInfo(m_path).fileName()),
                                      pbProgressDelayMs);
        // Unlike showPreview, this passes 0 instead of kSampleRows, and a progress function that
        // stops only on Cancel.
        m_check = CheckImportFile(m_path, *m_mapping, currentOptions(), 0, progress.function());
    }
    // A cancelled check leaves m_checked false, so Import stays disabled until the page is entered
    // again.
    m_checked = !m_check.cancelled;
    QList<QStringList> rows;
    for (const ImportProblem &problem : std::as_const(m_check.problems))
        rows.append({QString::number(problem.row), problem.column, problem.reason});
    FillGrid(*m_problemGrid, *m_problemModel,
             {QStringLiteral("Row"), QStringLiteral("Column"), QStringLiteral("Reason")}, rows);
    // Leaving rows out is offered only when some row has a problem, and saving only when problems
    // were listed.
    m_skipProblems->setEnabled(m_check.rowsWithProblems > 0);
    findChild<QPushButton *>(QStringLiteral("cmdSaveProblems"))->setEnabled(!m_check.problems.isEmpty());
    showCheck();
}

void ImportWizard::showCheck()
{
    const QLocale locale;
    QStringList lines;
    // Only the first case that holds is reported: cancellation, then a file error, then a mapping
    // error, and only then the counts.
    if (m_check.cancelled) {
        lines << QStringLiteral("The check was cancelled. Go back and forward again to check the rows.");
    } else if (m_check.fileError != CsvError::None) {
        lines << m_check.fileErrorText;
    } else if (!m_check.mappingError.isEmpty()) {
        lines << m_check.mappingError;
    } else {
        lines << QStringLiteral("%1 rows read.").arg(locale.toString(m_check.rowCount));
        if (m_check.rowsWithProblems == 0) {
            lines << QStringLiteral("No row has a problem.");
        } else {
            lines << QStringLiteral("%1 rows have a problem (%2 problems).")
                         .arg(locale.toString(m_check.rowsWithProblems),
                              locale.toString(m_check.problemCount));
            // The listed problems can be fewer than the counted ones: 1,200 problems with 500
            // listed adds "The first 500 are listed."
            if (m_check.problemCount > m_check.problems.size())
                lines << QStringLiteral("The first %1 are listed.")
                             .arg(locale.toString(m_check.problems.size()));
            lines << (m_skipProblems->isChecked()
                          ? QStringLiteral("Those rows are left out; the others are imported.")
                          : QStringLiteral(
                                "Correct the file, or leave out the rows with problems, to import."));
        }
    }
    // The sentences are joined with spaces into one wrapped paragraph.
    m_checkText->setText(lines.join(QLatin1Char(' ')));
}

bool ImportWizard::checkComplete() const
{
    // Import needs a finished, uncancelled check; canImport decides, with the skip choice, whether
    // rows with problems block it.
    return m_checked && m_check.canImport(m_skipProblems->isChecked());
}

void ImportWizard::saveProblems()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Save problems as CSV");
    request.filter = QStringLiteral("CSV files (*.csv)");
    request.defaultSuffix = QStringLiteral("csv");
    request.directory = QFileInfo(m_path).absolutePath();
    // The suggested name sits beside the import file and adds " problems.csv" to its base name, so
    // "stock.csv" gives "stock problems.csv".
    request.fileName = QFileInfo(m_path).completeBaseName() + QStringLiteral(" problems.csv");
    request.confirmOverwrite = true;
    request.parent = this;
    const QString path = Prompts::instance().saveFileName(request);
    if (path.isEmpty())
        return;
    // A failure to write is shown as an error, and the wizard stays on the page.
    try {
        SaveCsvFile(path, [this](CsvWriter &writer) { WriteImportProblems(m_check.problems, writer); });
    } catch (const DataError &error) {
        PromptMessage message;
        message.text = QString::fromUtf8(error.what());
        message.title = windowTitle();
        message.icon = PromptIcon::Critical;
        message.parent = this;
        Prompts::instance().message(message);
    }
}

bool ImportWizard::runImport()
{
    PromptMessage message;
    message.title = windowTitle();
    message.parent = this;
    try {
        std::optional<ImportSummary> summary;
        {
            // The progress window is scoped, so it is closed before any message appears; summary
            // always holds a value after the assignment.
            ImportProgressWindow progress(
                this, QStringLiteral("Importing %1").arg(QFileInfo(m_path).fileName()), pbProgressDelayMs);
            summary = WriteImport(m_path, *m_mapping, currentOptions(), progress.function());
        }
        // A cancelled import returns false and stays on the check page, where Import can be
        // pressed again.
        if (summary->cancelled) {
            message.text = QStringLiteral("The import was cancelled. Nothing was written.");
            message.icon = PromptIcon::Information;
            Prompts::instance().message(message);
            return false;
        }
        // pbSummary is set only on success; showSummary and RunImportWizard treat its absence as
        // no import.
        pbSummary = summary;
        return true;
    } catch (const DataError &error) {
        message.text = QStringLiteral("Nothing was imported.\n%1").arg(QString::fromUtf8(error.what()));
        message.icon = PromptIcon::Critical;
        Prompts::instance().message(message);
        return false;
    }
}

void ImportWizard::showSummary()
{
    if (!pbSummary)
        return;
    const ImportSummary &summary = *pbSummary;
    const QLocale locale;
    const auto count = [&locale](qint64 value) { return locale.toString(value); };
    QStringList lines;
    lines << QStringLiteral("Records added: %1").arg(count(summary.added))
          << QStringLiteral("Records updated: %1").arg(count(summary.updated))
          << QStringLiteral("Rows skipped: %1 (of them with problems: %2)")
                 .arg(count(summary.skipped), count(summary.skippedProblems))
          << QStringLiteral("Catalogue entries created: %1").arg(count(summary.cataloguesCreated));
    // Vendors and opening quantities are counted only for items.
    if (m_kind == ImportKind::Items)
        lines << QStringLiteral("Vendors created: %1").arg(count(summary.companiesCreated))
              << QStringLiteral("Opening quantities received: %1").arg(count(summary.receivings));
    // An empty backup file name gets the server sentence instead of a path.
    lines << (summary.backupFile.isEmpty()
                  ? QStringLiteral("No backup archive: the database is on a server.")
                  : QStringLiteral("Backup made before the import: %1").arg(summary.backupFile));
    m_summaryText->setText(lines.join(QLatin1Char('\n')));
}

// Shows the wizard modally and returns the summary text of a finished import, or an empty string
// when the wizard was closed without one.
QString RunImportWizard(ImportKind kind, QWidget *parent)
{
    ImportWizard wizard(kind, parent);
    ShowModal(wizard);
    return wizard.pbSummary ? ImportSummaryText(*wizard.pbSummary) : QString();
}
