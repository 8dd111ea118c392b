// stocklane-bench-labels: writes a sheet of bar code labels to PDF and times
// it against the goal of a few seconds for 1,000 labels.
//
//   stocklane-bench-labels [--labels N] [--runs N] [--layout NAME] [--pdf FILE]
//
// The labels are a mix of the four symbols (in-store EAN-13, EAN-8, UPC-A and
// 20-character Code 128), each with a name and a price line, one copy each,
// on the A4 3 x 8 sheet unless another preset is named. Needs no database.

#include "BenchTable.h" // MedianMs, Print, Fail

#include "labels/InStoreCodes.h"
#include "labels/LabelSheet.h"
#include "labels/SymbolChoice.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr double GoalMs = 3000; // "a few seconds" for 1,000 labels

QString WithCheckDigit(const QString &digits)
{
    return digits + QString::number(RetailCheckDigit(digits));
}

QList<LabelContent> Labels(int count)
{
    QList<LabelContent> labels;
    labels.reserve(count);
    InStoreCodes inStore({});
    for (int index = 0; index < count; ++index) {
        QString code;
        switch (index % 4) {
        case 0:
            code = *inStore.next();
            break;
        case 1:
            code = WithCheckDigit(QStringLiteral("40%1").arg(index % 100000, 5, 10, QLatin1Char('0')));
            break;
        case 2:
            code = WithCheckDigit(QStringLiteral("0360%1").arg(index % 10000000, 7, 10, QLatin1Char('0')));
            break;
        default:
            code = QStringLiteral("SHELF-%1-BIN-%2")
                       .arg(index % 1000, 3, 10, QLatin1Char('0'))
                       .arg(index, 4, 10, QLatin1Char('0'));
            break;
        }
        labels.append(
            {QStringLiteral("Item %1, a name of some length").arg(index + 1), code,
             QStringLiteral("%1.%2 / pc").arg(index % 90 + 1).arg(index % 100, 2, 10, QLatin1Char('0')), 1});
    }
    return labels;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    const QStringList arguments = application.arguments();
    int count = 1000;
    int runs = 3;
    QString layoutName = QStringLiteral("A4 3 x 8");
    QString keepPdf;
    for (int index = 1; index + 1 < arguments.size(); index += 2) {
        if (arguments.at(index) == QLatin1String("--labels"))
            count = arguments.at(index + 1).toInt();
        else if (arguments.at(index) == QLatin1String("--runs"))
            runs = arguments.at(index + 1).toInt();
        else if (arguments.at(index) == QLatin1String("--layout"))
            layoutName = arguments.at(index + 1);
        else if (arguments.at(index) == QLatin1String("--pdf"))
            keepPdf = arguments.at(index + 1);
        else
            return Fail(QStringLiteral(
                "usage: stocklane-bench-labels [--labels N] [--runs N] [--layout NAME] [--pdf FILE]"));
    }
    const std::optional<LabelLayout> layout = LabelLayout::preset(layoutName);
    if (!layout)
        return Fail(QStringLiteral("no layout named ") + layoutName);

    const QList<LabelContent> labels = Labels(count);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("labels.pdf"));
    QString error;
    const double ms = MedianMs(runs, [&] { error = WriteLabelsPdf(pdf, *layout, labels); });
    if (!error.isEmpty())
        return Fail(error);
    if (!keepPdf.isEmpty()) {
        QFile::remove(keepPdf);
        QFile::copy(pdf, keepPdf);
    }
    const qsizetype pages = (count + layout->labelsPerPage() - 1) / layout->labelsPerPage();
    // The goal is for 1,000 labels; other counts are held to it in proportion.
    const double limit = GoalMs * count / 1000.0;
    Print(QStringLiteral("| operation | labels | pages | ms (median of %1) | limit ms | file | meets |")
              .arg(runs));
    Print(QStringLiteral("|---|---:|---:|---:|---:|---:|---|"));
    Print(QStringLiteral("| labels written to PDF (%1) | %2 | %3 | %4 | %5 | %6 KB | %7 |")
              .arg(layout->name)
              .arg(count)
              .arg(pages)
              .arg(ms, 0, 'f', 1)
              .arg(limit, 0, 'f', 0)
              .arg(QFileInfo(pdf).size() / 1024)
              .arg(ms <= limit ? QStringLiteral("yes") : QStringLiteral("no")));
    return 0;
}
