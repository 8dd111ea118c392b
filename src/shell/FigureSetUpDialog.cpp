/*
 * Shows the progress of a stock-figure set-up: started builds an application-modal progress dialog
 * and pushes an arrow pointer, advanced moves its bar and says whether to go on, and finished pops
 * the pointer and deletes the dialog. Because the QPointer member clears itself on deletion,
 * advanced after finished simply answers true.
 */
#include "shell/FigureSetUpDialog.h"

#include "shell/MainForm1.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>

#include <algorithm>

FigureSetUpDialog::FigureSetUpDialog(int showAfterMs) : m_showAfterMs(showAfterMs) {}

FigureSetUpDialog::~FigureSetUpDialog()
{
    delete m_dialog;
}

void FigureSetUpDialog::started(const QString &path)
{
    // A dialog left from a set-up that never reached finished is replaced.
    delete m_dialog;
    m_dialog = new QProgressDialog(QApplication::activeWindow());
    m_dialog->setObjectName(QStringLiteral("frmFigureSetUp"));
    m_dialog->setWindowTitle(ProductTitle());
    m_dialog->setLabelText(QStringLiteral("Setting up the stock figures of %1 from its movements.\n"
                                          "This is done once; Cancel leaves the file as it was.")
                               .arg(QFileInfo(path).fileName()));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_dialog->setCancelButton(cancel);
    m_dialog->setRange(0, 1000);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(m_showAfterMs);
    m_dialog->setValue(0);
    // The busy pointer of the command that opened the file would cover the
    // Cancel button.
    if (!m_arrowPointer)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    m_arrowPointer = true;
}

bool FigureSetUpDialog::advanced(int done, int total)
{
    if (!m_dialog)
        return true;
    if (m_dialog->maximum() != total)
        m_dialog->setMaximum(total);
    // Once shown, the modal dialog handles the pending events here (the
    // Cancel button's click among them), also when the bar stands still.
    const int value = std::min(done, total);
    const bool moved = value != m_dialog->value();
    m_dialog->setValue(value);
    if (!moved && m_dialog->isVisible())
        QCoreApplication::processEvents();
    // False once Cancel was clicked, which tells the set-up to stop and roll back.
    return !m_dialog->wasCanceled();
}

void FigureSetUpDialog::finished()
{
    if (m_arrowPointer)
        QApplication::restoreOverrideCursor();
    m_arrowPointer = false;
    delete m_dialog;
}
