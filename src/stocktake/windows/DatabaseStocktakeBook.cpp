#include "DatabaseStocktakeBook.h"
