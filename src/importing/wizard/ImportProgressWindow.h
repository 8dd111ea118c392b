#pragma once

#include "importing/ImportEngine.h"

#include <QPointer>
#include <QProgressDialog>

// The progress of a check or of the writing of an import, shown when it takes
// longer than a moment, with a Cancel button: a cancelled write leaves the
// database as it was. While it runs the pointer is busy over the program but
// an arrow over the dialog's Cancel button.
class ImportProgressWindow
{
public:
    ImportProgressWindow(QWidget *parent, const QString &text, int showAfterMs);
    ~ImportProgressWindow();
    ImportProgressWindow(const ImportProgressWindow &) = delete;
    ImportProgressWindow &operator=(const ImportProgressWindow &) = delete;

    // The function the engine reports to; false once Cancel was clicked.
    ImportProgress function();

    bool cancelled() const { return m_dialog && m_dialog->wasCanceled(); }

private:
    bool advanced(ImportStep step, qint64 done, qint64 total);

    QPointer<QProgressDialog> m_dialog;
    QString m_text;
};
