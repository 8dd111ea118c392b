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
#include <QPrinter>
#include <QToolBar>

ReportPreview::ReportPreview(std::shared_ptr<const RptList> report, QWidget *parent)
    : QPrintPreviewDialog(&ProgramPrinter(), parent), m_report(std::move(report))
{
    setObjectName(QStringLiteral("RptList"));
    setWindowTitle(m_report->caption());
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *printer) {
        const BusyCursor busy;
        RenderReport(*m_report, *printer);
    });

    m_savePdf = new QAction(QStringLiteral("Save as PDF"), this);
    m_savePdf->setObjectName(QStringLiteral("actSavePdf"));
    m_savePdf->setToolTip(QStringLiteral("Save as PDF"));
    m_savePdf->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(m_savePdf, &QAction::triggered, this, &ReportPreview::savePdf);
    if (auto *toolBar = findChild<QToolBar *>())
        toolBar->addAction(m_savePdf);
    else
        addAction(m_savePdf);
}

void ReportPreview::savePdf()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Save as PDF");
    request.filter = QStringLiteral("PDF files (*.pdf);;All files (*)");
    request.defaultSuffix = QStringLiteral("pdf");
    request.directory = QDir::homePath();
    QString name = m_report->title().trimmed();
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
        const BusyCursor busy;
        saved = SaveReportPdf(*m_report, path, &error);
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
    if (!m_saveCsv) {
        m_saveCsv = new QAction(QStringLiteral("Save as CSV"), this);
        m_saveCsv->setObjectName(QStringLiteral("actSaveCsv"));
        m_saveCsv->setToolTip(QStringLiteral("Save as CSV"));
        if (auto *toolBar = findChild<QToolBar *>())
            toolBar->addAction(m_saveCsv);
        else
            addAction(m_saveCsv);
    }
    m_saveCsv->disconnect(this);
    connect(m_saveCsv, &QAction::triggered, this, [this, fileName, write = std::move(write)] {
        ExportToCsv(QStringLiteral("Save as CSV"), fileName, this, write);
    });
}

void ShowReportModal(RptList report, QWidget *parent)
{
    ReportPreview preview(std::make_shared<const RptList>(std::move(report)), parent);
    ShowModal(preview);
}

ReportPreview *ShowReport(RptList report, QWidget *parent)
{
    auto *preview = new ReportPreview(std::make_shared<const RptList>(std::move(report)), parent);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setModal(false);
    preview->setWindowModality(Qt::NonModal);
    preview->show();
    return preview;
}
