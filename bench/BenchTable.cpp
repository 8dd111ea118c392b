/*
 * Timing and reporting helpers for the benchmarks. Work is timed with a steady clock, and its
 * medians become BenchRows that set the program's time against a limit time with a target.
 * FormatTable renders these rows as a Markdown table with a verdict on each row. Print and Fail
 * write single lines to standard output and standard error.
 */
#include "BenchTable.h"

#include <algorithm>
#include <cstdio>

std::string Text(const QString &text)
{
    return text.toUtf8().toStdString();
}

double Median(std::vector<double> times)
{
    // The vector is taken by value, so sorting leaves the caller's timings untouched. Example: {3,
    // 1, 2, 4} sorts to {1, 2, 3, 4} and middle is 2, so the even count gives (2 + 3) / 2 = 2.5.
    std::sort(times.begin(), times.end());
    const size_t middle = times.size() / 2;
    return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

namespace {

double ElapsedMs(const std::function<void()> &work)
{
    // A steady clock cannot jump when the wall clock is adjusted, so every measured span comes out
    // non-negative.
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

double MedianMs(int runs, const std::function<void()> &work, bool warmUp)
{
    if (warmUp)
        work();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(ElapsedMs(work));
    return Median(std::move(times));
}

MedianPair MedianPairMs(int runs, const std::function<void()> &first, const std::function<void()> &second)
{
    // One unmeasured run of each warms caches before any measured round.
    first();
    second();
    std::vector<double> firstTimes;
    std::vector<double> secondTimes;
    // Each round times first and then second, so a change in the machine's load during the loop
    // falls on both series.
    for (int i = 0; i < runs; ++i) {
        firstTimes.push_back(ElapsedMs(first));
        secondTimes.push_back(ElapsedMs(second));
    }
    return {Median(firstTimes), Median(secondTimes)};
}

BenchRow WithinRatioRow(const QString &operation, qint64 rows, const MedianPair &times, double ratio)
{
    BenchRow row;
    row.operation = operation;
    row.rows = rows;
    row.programMs = times.first;
    row.limitMs = times.second;
    row.target = BenchRow::Target::WithinRatio;
    row.targetRatio = ratio;
    return row;
}

BenchRow BudgetRow(const QString &operation, qint64 rows, const MedianPair &times, double extraMs,
                   double ratio)
{
    // A budget row reuses the ratio row's fields and then replaces the target.
    BenchRow row = WithinRatioRow(operation, rows, times, ratio);
    row.target = BenchRow::Target::Budget;
    row.budgetExtraMs = extraMs;
    return row;
}

double BenchRow::budgetMs() const
{
    // Example: limit 20 ms, extra 5 ms and ratio 1.5 give max(25, 30) = 30 ms. With ratio 0 the
    // second term is 0, so the budget is the limit plus the extra.
    return std::max(limitMs + budgetExtraMs, limitMs * targetRatio);
}

bool BenchRow::meetsTarget() const
{
    switch (target) {
    case Target::Budget:
        return programMs <= budgetMs();
    case Target::WithinRatio:
    case Target::BelowRatio:
        // ratio() returns 0 when the limit is not positive, so such a row compares 0 against
        // targetRatio.
        return ratio() <= targetRatio;
    case Target::None:
        break;
    }
    // A row with no target counts as met, although FormatTable shows no verdict for it.
    return true;
}

namespace {

QString Milliseconds(double value)
{
    // Three decimals below 10 ms and one from there on: 4.25678 prints as 4.257, and 123.456
    // prints as 123.5.
    return QString::number(value, 'f', value < 10 ? 3 : 1);
}

QString TargetText(const BenchRow &row)
{
    switch (row.target) {
    case BenchRow::Target::WithinRatio:
        return QStringLiteral("≤ %1×").arg(row.targetRatio);
    case BenchRow::Target::BelowRatio:
        return QStringLiteral("< %1").arg(row.targetRatio);
    case BenchRow::Target::Budget:
        // The ratio part of the text appears only when targetRatio is positive, matching budgetMs,
        // where a zero ratio cannot raise the budget.
        return row.targetRatio > 0 ? QStringLiteral("≤ %1 ms (limit + %2 ms or %3×)")
                                         .arg(Milliseconds(row.budgetMs()))
                                         .arg(row.budgetExtraMs)
                                         .arg(row.targetRatio)
                                   : QStringLiteral("≤ %1 ms (limit + %2 ms)")
                                         .arg(Milliseconds(row.budgetMs()))
                                         .arg(row.budgetExtraMs);
    case BenchRow::Target::None:
        break;
    }
    return QStringLiteral("—");
}

} // namespace

QString FormatTable(const std::vector<BenchRow> &rows)
{
    QStringList lines;
    lines << QStringLiteral("| operation | rows | program ms | limit ms | ratio | target | |");
    lines << QStringLiteral("|---|---:|---:|---:|---:|---|---|");
    for (const BenchRow &row : rows) {
        const QString verdict = row.target == BenchRow::Target::None
                                    ? QString()
                                    : (row.meetsTarget() ? QStringLiteral("ok") : QStringLiteral("**miss**"));
        lines << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 |")
                     .arg(row.operation, row.rows >= 0 ? QString::number(row.rows) : QStringLiteral(""),
                          Milliseconds(row.programMs), Milliseconds(row.limitMs),
                          QString::number(row.ratio(), 'f', 2), TargetText(row), verdict);
    }
    return lines.join(QLatin1Char('\n'));
}

void Print(const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

int Fail(const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stderr);
    return 1;
}
