#pragma once

#include <QString>
#include <QStringList>

// The alphabetical view files every name under one node: under the letter A
// to Z that its first character folds to (Ü under U, Č under C, Æ under A,
// ß under S), or, when it begins with anything else (a digit, a sign,
// another script, a blank, nothing), under the node after "Z". The node
// queries list the first characters of each letter, so that the database
// files a name where FiledLetter does.

// The letter 'A' to 'Z' a name is filed under; '\0' for the node after "Z".
char FiledLetter(const QString &name);

// The first characters filed under the letter 'A' to 'Z', both cases, in
// the order of their codes; empty for any other letter.
const QStringList &InitialsFiledUnder(char letter);

// The first characters filed under some letter, in the order of their codes.
const QStringList &AllLetterInitials();
