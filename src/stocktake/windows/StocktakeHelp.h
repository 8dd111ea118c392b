#pragma once

// The help topic of the stocktake windows (help/stocktake.html).
inline constexpr int kStocktakeHelpTopic = 3000;
