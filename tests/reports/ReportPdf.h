#pragma once

#include "reports/ReportRenderer.h"
#include "reports/RptList.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// Reads reports back from PDF files with poppler's pdftotext and pdfinfo.
namespace ReportPdf {

// The text of a PDF (all pages, or pages first..last), in reading order.
inline QString Text(const QString &pdfPath, int first = 0, int last = 0)
{
    QStringList arguments;
    if (first > 0)
        arguments << QStringLiteral("-f") << QString::number(first) << QStringLiteral("-l")
                  << QString::number(last);
    arguments << QStringLiteral("-layout") << pdfPath << QStringLiteral("-");
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    if (!process.waitForFinished(60000))
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline int PageCount(const QString &pdfPath)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdfPath});
    if (!process.waitForFinished(60000))
        return -1;
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(QString::fromUtf8(process.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Writes a report to a PDF file in a folder that lives as long as `folder`.
inline QString Save(const RptList &report, const QTemporaryDir &folder,
                    const QString &name = QStringLiteral("r.pdf"))
{
    const QString path = folder.filePath(name);
    QString error;
    if (!SaveReportPdf(report, path, &error))
        qWarning("SaveReportPdf: %s", qPrintable(error));
    return path;
}

// Blanks of any length as one, so layout spacing does not matter.
inline QString Simplified(const QString &text)
{
    return text.simplified();
}

} // namespace ReportPdf
