#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a grid hands to its printed report.
struct GridReportColumn
{
    QString heading;
    int width = 0; // twips
    QString field;
    int type = 202;
};

struct GridReportContents
{
    QList<GridReportColumn> columns; // grid columns 0..n, column 0 the key
    QList<QStringList> rows;         // data rows in grid order
};

void PreviewGrid(const GridReportContents &grid, const QString &title, const QString &title2,
                 const QString &total);
