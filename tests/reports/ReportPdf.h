#pragma once

#include "reports/ReportRenderer.h"
#include "reports/RptList.h"

#include <QList>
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

// A word of a PDF page as pdftotext finds it, its box in points from the
// page's top left.
struct Word
{
    QString text;
    double xMin = 0;
    double xMax = 0;
    double yMin = 0;
};

// The words of the first page, in reading order.
inline QList<Word> Words(const QString &pdfPath)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                   QStringLiteral("1"), pdfPath, QStringLiteral("-")});
    QList<Word> words;
    if (!process.waitForFinished(60000))
        return words;
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
    auto matches = word.globalMatch(QString::fromUtf8(process.readAllStandardOutput()));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        words << Word{match.captured(4), match.captured(1).toDouble(), match.captured(3).toDouble(),
                      match.captured(2).toDouble()};
    }
    return words;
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
