#include "ImportProgressWindow.h"

#include <QApplication>
#include <QPushButton>

#include <algorithm>

namespace {

QString StepText(ImportStep step)
{
    switch (step) {
    case ImportStep::Checking:
        return QStringLiteral("Checking the rows");
    case ImportStep::BackingUp:
        return QStringLiteral("Backing up the database");
    case ImportStep::Writing:
        return QStringLiteral("Writing the records");
    }
    return QString();
}

} // namespace

ImportProgressWindow::ImportProgressWindow(QWidget *parent, const QString &text, int showAfterMs)
    : m_text(text)
{
    m_dialog = new QProgressDialog(parent);
    m_dialog->setObjectName(QStringLiteral("frmImportProgress"));
    m_dialog->setWindowTitle(QStringLiteral("Import"));
    m_dialog->setLabelText(text);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_dialog->setCancelButton(cancel);
    // Progress in thousandths: a file's bytes can pass what an int holds.
    m_dialog->setRange(0, 1000);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(showAfterMs);
    m_dialog->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

ImportProgressWindow::~ImportProgressWindow()
{
    QApplication::restoreOverrideCursor();
    delete m_dialog;
}

ImportProgress ImportProgressWindow::function()
{
    return [this](ImportStep step, qint64 done, qint64 total) { return advanced(step, done, total); };
}

bool ImportProgressWindow::advanced(ImportStep step, qint64 done, qint64 total)
{
    if (!m_dialog)
        return true;
    const QString label = QStringLiteral("%1\n%2\u2026").arg(m_text, StepText(step));
    if (m_dialog->labelText() != label)
        m_dialog->setLabelText(label);
    const int value = total > 0 ? static_cast<int>(std::clamp<qint64>(done * 1000 / total, 0, 1000)) : 0;
    const bool moved = value != m_dialog->value();
    m_dialog->setValue(value);
    // The busy pointer would cover the Cancel button once the dialog shows.
    if (m_dialog->isVisible() && QApplication::overrideCursor() &&
        QApplication::overrideCursor()->shape() == Qt::WaitCursor)
        QApplication::changeOverrideCursor(Qt::ArrowCursor);
    // A shown modal dialog handles the pending events in setValue (the Cancel
    // button's click among them), also when the bar stands still.
    if (!moved && m_dialog->isVisible())
        QCoreApplication::processEvents();
    return !m_dialog->wasCanceled();
}
