#include "access/PasswordBox.h"

#include <QLineEdit>

void HideAsAsterisks(QLineEdit &box)
{
    box.setEchoMode(QLineEdit::Password);
    // The style sheet property sets the mask character (42 is "*") and leaves
    // every other part of the box to the desktop style.
    box.setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}
