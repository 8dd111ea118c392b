#pragma once

#include "reports/RptList.h"

#include <QPageLayout>
#include <QPrintPreviewDialog>

#include <functional>
#include <memory>
#include <optional>

class CsvWriter;
class QAction;
class QPagedPaintDevice;
class QPrinter;

// Pages the preview shows, prints and saves that are not a banded report
// (label sheets): the caller paints them on whatever device it is given.
struct PreviewPages
{
    QString caption;  // the window title
    QString fileName; // proposed PDF name, without ".pdf"
    // The pages' own paper, margins none: they are printed from the paper's
    // corner on a printer of their own, so the program's printer keeps the
    // reports' page setup.
    QPageLayout pageLayout;
    // Paints every page; false when the device could not be painted on.
    std::function<bool(QPagedPaintDevice &)> paint;
};

// The preview window of a report on the program's printer, from which the
// user prints, with a "Save as PDF" command (action `actSavePdf`) in its tool
// bar. It keeps its own copy of the report.
class ReportPreview : public QPrintPreviewDialog
{
    Q_OBJECT

public:
    explicit ReportPreview(std::shared_ptr<const RptList> report, QWidget *parent = nullptr);
    explicit ReportPreview(PreviewPages pages, QWidget *parent = nullptr);
    ~ReportPreview() override;

    // The report shown; an empty one for PreviewPages.
    const RptList &report() const { return *m_report; }
    QAction *savePdfAction() const { return m_savePdf; }

    // Asks for a file name (through Prompts) and writes the PDF; errors are
    // shown in a message box.
    void savePdf();

    // Offers "Save as CSV" (action `actSaveCsv`) for a report whose rows can
    // be written as a table: `write` writes them, `fileName` is proposed.
    void offerCsv(const QString &fileName, std::function<void(CsvWriter &)> write);
    QAction *saveCsvAction() const { return m_saveCsv; }

private:
    ReportPreview(std::shared_ptr<const RptList> report, PreviewPages pages, std::unique_ptr<QPrinter> printer,
                  QWidget *parent);

    std::shared_ptr<const RptList> m_report;
    PreviewPages m_pages; // paint empty for a report
    std::unique_ptr<QPrinter> m_ownPrinter;
    QAction *m_savePdf = nullptr;
    QAction *m_saveCsv = nullptr;
};

// Shows a report in the preview and waits until it is closed (through the
// modal hook, so tests can take it over).
void ShowReportModal(RptList report, QWidget *parent = nullptr);

// Shows a report in the preview without blocking the caller; the window
// deletes itself when closed. Returns it.
ReportPreview *ShowReport(RptList report, QWidget *parent = nullptr);
ReportPreview *ShowPreviewPages(PreviewPages pages, QWidget *parent = nullptr);

// Writes pages to a PDF file in their page layout. On failure returns false
// with a reason in `error`.
bool SavePreviewPagesPdf(const PreviewPages &pages, const QString &path, QString *error = nullptr);
