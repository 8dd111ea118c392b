#pragma once

// Reading printed labels back: the PDF rendered at 300 dpi, each label cut
// from its page and decoded with zbar.

#include "labels/LabelLayout.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace LabelDecoding {

// Runs a tool; its standard output, or a text beginning with "<" when it
// failed.
inline QString Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return QStringLiteral("<%1 did not finish>").arg(program);
    if (process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("<%1 crashed>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What zbar reads in each label of the PDF rendered at 300 dpi: every label
// is cut from its page and read on its own (zbar reports a code only once per
// image), as "TYPE:data" of each symbol found, in the order of the labels.
inline QStringList DecodedLabels(const QString &pdf, const QString &folder,
                                 const QList<QList<PlacedLabel>> &pages)
{
    const QDir dir(folder);
    Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                     QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("page"))});
    const QStringList pageFiles = dir.entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    if (pageFiles.size() != pages.size())
        return {QStringLiteral("<%1 pages rendered>").arg(pageFiles.size())};
    constexpr double PixelsPerMm = 300 / 25.4;
    QStringList crops;
    for (qsizetype page = 0; page < pages.size(); ++page) {
        const QImage image(dir.filePath(pageFiles[page]));
        for (const PlacedLabel &label : pages[page]) {
            const QRectF rect(label.rectMm.topLeft() * PixelsPerMm, label.rectMm.size() * PixelsPerMm);
            const QString crop = dir.filePath(QStringLiteral("label-%1.png").arg(crops.size()));
            image.copy(rect.toAlignedRect()).save(crop);
            crops << crop;
        }
    }
    // UPC-A is read as such only when asked for; otherwise zbar reports it as
    // an EAN-13 with a leading 0.
    const QString xml = Run(
        QStringLiteral("zbarimg"),
        QStringList{QStringLiteral("-q"), QStringLiteral("--xml"), QStringLiteral("-Supca.enable")} + crops);
    static const QRegularExpression source(QStringLiteral("<source href='([^']*)'>(.*?)</source>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression symbol(
        QStringLiteral("<symbol type='([^']*)'[^>]*><data><!\\[CDATA\\[(.*?)\\]\\]></data>"));
    QHash<QString, QString> found;
    for (auto sources = source.globalMatch(xml); sources.hasNext();) {
        const QRegularExpressionMatch match = sources.next();
        QStringList symbols;
        for (auto inside = symbol.globalMatch(match.captured(2)); inside.hasNext();) {
            const QRegularExpressionMatch one = inside.next();
            symbols << one.captured(1) + QLatin1Char(':') + one.captured(2);
        }
        found.insert(match.captured(1), symbols.join(QLatin1Char(' ')));
    }
    QStringList decoded;
    for (const QString &crop : crops)
        decoded << found.value(crop, QStringLiteral("<nothing read>"));
    return decoded;
}

} // namespace LabelDecoding
