#pragma once

#include "reports/RptList.h"

#include <QPrintPreviewDialog>

#include <functional>
#include <memory>

class CsvWriter;
class QAction;

// The preview window of a report on the program's printer, from which the
// user prints, with a "Save as PDF" command (action `actSavePdf`) in its tool
// bar. It keeps its own copy of the report.
class ReportPreview : public QPrintPreviewDialog
{
    Q_OBJECT

public:
    explicit ReportPreview(std::shared_ptr<const RptList> report, QWidget *parent = nullptr);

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
    std::shared_ptr<const RptList> m_report;
    QAction *m_savePdf = nullptr;
    QAction *m_saveCsv = nullptr;
};

// Shows a report in the preview and waits until it is closed (through the
// modal hook, so tests can take it over).
void ShowReportModal(RptList report, QWidget *parent = nullptr);

// Shows a report in the preview without blocking the caller; the window
// deletes itself when closed. Returns it.
ReportPreview *ShowReport(RptList report, QWidget *parent = nullptr);
