#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// The text as UTF-8 bytes, for the C APIs and for printing.
std::string Text(const QString &text);

// The median of some timings (the mean of the middle two for an even count).
double Median(std::vector<double> times);

// Median wall time of a piece of work, in milliseconds: one unmeasured run to
// warm caches (unless warmUp is false), then `runs` measured runs.
double MedianMs(int runs, const std::function<void()> &work, bool warmUp = true);

// Medians of two pieces of work measured in alternation (each after one
// unmeasured run), so a change of the machine's load meets both alike.
struct MedianPair
{
    double first = 0;
    double second = 0;
};
MedianPair MedianPairMs(int runs, const std::function<void()> &first, const std::function<void()> &second);

// One line of the result table. The limit is the same work done straight on
// the SQLite C API, or for in-memory work the time named in its note.
struct BenchRow
{
    // Budget: at most the limit plus budgetExtraMs, or targetRatio times the
    // limit when that is larger (a window's work over its query: a repaint
    // costs about the same on every size).
    enum class Target { None, WithinRatio, BelowRatio, Budget };

    QString operation;
    qint64 rows = -1; // -1: not a row count
    double programMs = 0;
    double limitMs = 0;
    Target target = Target::None;
    double targetRatio = 0;
    double budgetExtraMs = 0;

    double budgetMs() const;
    double ratio() const { return limitMs > 0 ? programMs / limitMs : 0; }
    bool meetsTarget() const;
};

// A row of work timed against its limit, to stay within `ratio` times it.
BenchRow WithinRatioRow(const QString &operation, qint64 rows, const MedianPair &times, double ratio = 1.3);

// A row of window work within its budget: the limit plus extraMs, or ratio
// times the limit when that is larger (ratio 0: the limit plus extraMs).
BenchRow BudgetRow(const QString &operation, qint64 rows, const MedianPair &times, double extraMs,
                   double ratio = 0);

// Prints the rows as a Markdown table.
QString FormatTable(const std::vector<BenchRow> &rows);

// A line on the standard output, written at once so a long run shows its
// progress.
void Print(const QString &text);

// A line on the standard error; returns the exit code of a failed run.
int Fail(const QString &text);
