#pragma once

// The text of schema/stock.sql, compiled in by the build: the tables,
// triggers, indexes and views of the stock figures.
const char *StockScriptText();
