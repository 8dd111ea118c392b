#pragma once

class QLineEdit;

// Makes the box hide what is typed, showing every character as "*" whatever
// mask the desktop style would draw.
void HideAsAsterisks(QLineEdit &box);
