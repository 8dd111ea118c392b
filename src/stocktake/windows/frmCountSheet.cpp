/*
 * Dialog that turns a stocktake and its lines, given in the pb fields, into a count sheet and
 * sends it to preview, print, PDF or CSV. Each button builds the contents again when clicked, from
 * those fields and the blind check box. The box can therefore be changed between one output and
 * the next.
 */
#include "frmCountSheet.h"

#include "StocktakeHelp.h"
#include "shell/DialogLayout.h"
#include "shell/HelpViewer.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmCountSheet::frmCountSheet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCountSheet"));
    setWindowTitle(QStringLiteral("Count sheet"));
    setProperty("helpTopic", kStocktakeHelpTopic);
    m_blind = Named(new QCheckBox(QStringLiteral("&Blind count: leave the expected quantities out"), this),
                    QStringLiteral("chkBlind"));
    auto *fields = new QVBoxLayout;
    auto *what =
        Named(new QLabel(QStringLiteral("Location, item, bar code and unit of every line, and a column "
                                        "to write the counted quantity in."),
                         this),
              QStringLiteral("lblWhat"));
    what->setWordWrap(true);
    what->setMinimumWidth(360);
    fields->addWidget(what);
    fields->addWidget(m_blind);

    QPushButton *preview =
        MakeDialogButton(*this, QStringLiteral("cmdPreview"), QStringLiteral("Pre&view"), true);
    QPushButton *print = MakeDialogButton(*this, QStringLiteral("cmdPrint"), QStringLiteral("&Print..."));
    QPushButton *pdf = MakeDialogButton(*this, QStringLiteral("cmdPdf"), QStringLiteral("P&DF..."));
    QPushButton *csv = MakeDialogButton(*this, QStringLiteral("cmdCsv"), QStringLiteral("C&SV..."));
    QPushButton *close = MakeDialogButton(*this, QStringLiteral("cmdClose"), QStringLiteral("Close"));
    QPushButton *help = MakeDialogButton(*this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    LayOutDialog(*this, fields, {preview, print, pdf, csv, close}, {help});

    connect(preview, &QPushButton::clicked, this, [this] { PreviewStocktakeReport(contents(), this); });
    connect(print, &QPushButton::clicked, this, [this] { PrintStocktakeReport(contents(), this); });
    connect(pdf, &QPushButton::clicked, this,
            [this] { SaveStocktakeReportPdf(contents(), fileName(), this); });
    connect(csv, &QPushButton::clicked, this,
            [this] { SaveStocktakeReportCsv(contents(), fileName(), this); });
    // Close accepts the dialog; none of the output buttons closes it.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(kStocktakeHelpTopic); });
}

void frmCountSheet::showEvent(QShowEvent *event)
{
    // Every show starts from pbBlind, so a box the user changed is reset when the dialog is shown
    // again.
    m_blind->setChecked(pbBlind);
    QDialog::showEvent(event);
}

StocktakeReportContents frmCountSheet::contents() const
{
    // The check box decides, not pbBlind, so the user can override the caller's choice.
    return CountSheetContents(pbStocktake, pbLines, m_blind->isChecked());
}

QString frmCountSheet::fileName() const
{
    // No suffix is added here, because the PDF and CSV savers add it; stocktake 12, for example,
    // suggests "Count sheet 12.pdf".
    return QStringLiteral("Count sheet %1").arg(pbStocktake.number);
}
