#pragma once

#include "BenchTable.h"

#include <QString>

// Opening a file made before the stock figures were kept: the program's
// set-up of the figures (one transaction: the tables, triggers, indexes and
// views made, the tables filled from the movements) against the plain
// aggregate statements that compute the same figures, read on the same file
// with the same page cache. Works on copies in folder; the source stays as
// it is.
BenchRow FigureSetUpRow(const QString &source, const QString &folder, int runs);
