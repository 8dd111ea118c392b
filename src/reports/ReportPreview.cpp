/*
 * Wraps QPrintPreviewDialog for the program's reports. The preview either renders an RptList or
 * calls the paint function of PreviewPages. A report uses the shared program printer, and pages
 * get a printer of their own. It adds Save as PDF and, on request, Save as CSV. The free functions
 * show a preview modally or as a modeless window that deletes itself, and write pages to PDF
 * through QSaveFile.
 */
#include "reports/ReportPreview.h"

#include "reports/BusyCursor.h"
#include "reports/PrinterControl.h"
#include "reports/ReportRenderer.h"
#include "reports/RptList.h"
#include "shell/GridExport.h"
#include "shell/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QToolBar>

namespace {

// A printer for pages of their own paper: the program's printer chosen, its
// page setup left alone.
std::unique_ptr<QPrinter> PrinterForPages(const PreviewPages &pages)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPrinterName(ProgramPrinter().printerName());
    printer->setPageLayout(pages.pageLayout);
    // After the layout, which brings its own mode: painting starts at the
    // paper's corner, not at the printable area's.
    printer->setFullPage(true);
    return printer;
}

} // namespace

ReportPreview::ReportPreview(std::shared_ptr<const RptList> report, QWidget *parent)
    : ReportPreview(std::move(report), PreviewPages(), nullptr, parent)
{
}

// Pages get an empty report and a printer of their own, so their page layout never changes the
// setup of ProgramPrinter.
ReportPreview::ReportPreview(PreviewPages pages, QWidget *parent)
    : ReportPreview(std::make_shared<const RptList>(), pages, PrinterForPages(pages), parent)
{
}

// printer.get() is read in the base initializer, which runs before the move into m_ownPrinter.
// That member keeps an owned printer alive for as long as the dialog exists.
ReportPreview::ReportPreview(std::shared_ptr<const RptList> report, PreviewPages pages,
                             std::unique_ptr<QPrinter> printer, QWidget *parent)
    : QPrintPreviewDialog(printer ? printer.get() : &ProgramPrinter(), parent), m_report(std::move(report)),
      m_pages(std::move(pages)), m_ownPrinter(std::move(printer))
{
    setObjectName(QStringLiteral("RptList"));
    setWindowTitle(m_pages.paint ? m_pages.caption : m_report->caption());
    // Fires each time the preview needs its pages. Pages paint when a paint function is set;
    // otherwise the report renders on the device given.
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *device) {
        const BusyCursor busy;
        if (m_pages.paint)
            m_pages.paint(*device);
        else
            RenderReport(*m_report, *device);
    });

    m_savePdf = new QAction(QStringLiteral("Save as PDF"), this);
    m_savePdf->setObjectName(QStringLiteral("actSavePdf"));
    m_savePdf->setToolTip(QStringLiteral("Save as PDF"));
    m_savePdf->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(m_savePdf, &QAction::triggered, this, &ReportPreview::savePdf);
    // The action goes on the dialog's toolbar when one is found. Otherwise it is added to the
    // dialog itself, so Ctrl+S still works.
    if (auto *toolBar = findChild<QToolBar *>())
        toolBar->addAction(m_savePdf);
    else
        addAction(m_savePdf);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::savePdf()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Save as PDF");
    request.filter = QStringLiteral("PDF files (*.pdf);;All files (*)");
    request.defaultSuffix = QStringLiteral("pdf");
    request.directory = QDir::homePath();
    // The suggested name comes from the pages' fileName or the report title, with slashes turned
    // into dashes. A blank name becomes Report.pdf.
    QString name = (m_pages.paint ? m_pages.fileName : m_report->title()).trimmed();
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    request.fileName = (name.isEmpty() ? QStringLiteral("Report") : name) + QStringLiteral(".pdf");
    request.confirmOverwrite = true;
    request.parent = this;
    const QString path = Prompts::instance().saveFileName(request);
    if (path.isEmpty())
        return;
    QString error;
    bool saved = false;
    {
        // The busy cursor ends before any error message appears.
        const BusyCursor busy;
        saved = m_pages.paint ? SavePreviewPagesPdf(m_pages, path, &error)
                              : SaveReportPdf(*m_report, path, &error);
    }
    if (!saved) {
        PromptMessage message;
        message.text = QStringLiteral("The PDF file could not be written: %1").arg(error);
        message.title = QStringLiteral("Save as PDF");
        message.icon = PromptIcon::Critical;
        message.parent = this;
        Prompts::instance().message(message);
    }
}

void ReportPreview::offerCsv(const QString &fileName, std::function<void(CsvWriter &)> write)
{
    // The action is created only once; later calls only replace the writer behind it.
    if (!m_saveCsv) {
        m_saveCsv = new QAction(QStringLiteral("Save as CSV"), this);
        m_saveCsv->setObjectName(QStringLiteral("actSaveCsv"));
        m_saveCsv->setToolTip(QStringLiteral("Save as CSV"));
        if (auto *toolBar = findChild<QToolBar *>())
            toolBar->addAction(m_saveCsv);
        else
            addAction(m_saveCsv);
    }
    // Removes the earlier triggered connection to this dialog, so a second offerCsv does not
    // export twice.
    m_saveCsv->disconnect(this);
    connect(m_saveCsv, &QAction::triggered, this, [this, fileName, write = std::move(write)] {
        ExportToCsv(QStringLiteral("Save as CSV"), fileName, this, write);
    });
}

void ShowReportModal(RptList report, QWidget *parent)
{
    // The dialog lives on the stack and is destroyed when this function returns.
    ReportPreview preview(std::make_shared<const RptList>(std::move(report)), parent);
    ShowModal(preview);
}

ReportPreview *ShowReport(RptList report, QWidget *parent)
{
    // Modeless previews live on the heap and are deleted when closed. The returned pointer is
    // invalid after that.
    auto *preview = new ReportPreview(std::make_shared<const RptList>(std::move(report)), parent);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setModal(false);
    preview->setWindowModality(Qt::NonModal);
    preview->show();
    return preview;
}

ReportPreview *ShowPreviewPages(PreviewPages pages, QWidget *parent)
{
    auto *preview = new ReportPreview(std::move(pages), parent);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setModal(false);
    preview->setWindowModality(Qt::NonModal);
    preview->show();
    return preview;
}

bool SavePreviewPagesPdf(const PreviewPages &pages, const QString &path, QString *error)
{
    // QSaveFile replaces the target only on commit(), so a failure leaves any existing file as it
    // was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        // The writer has its own scope, so it finishes the PDF before commit().
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setPageLayout(pages.pageLayout);
        writer.setTitle(pages.caption);
        writer.setCreator(QStringLiteral("Stocklane"));
        // A missing paint function, or one that returns false, counts as a failure and cancels the
        // file.
        if (!pages.paint || !pages.paint(writer)) {
            file.cancelWriting();
            if (error)
                *error = QStringLiteral("The pages could not be drawn.");
            return false;
        }
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
