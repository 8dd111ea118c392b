#pragma once

#include <QString>

// Sectioned settings files ("[Section]" lines, "Key=Value" lines).
//
// Section and key names compare without regard to letter case. Reading removes
// blanks around the value and one pair of matching single or double quotes
// around the whole value, and cuts the value to 199 characters. The default is
// returned when the file, the section or the key is missing (a file that cannot
// be read counts as missing); a key present with an empty value gives the empty
// text; any other failure (an empty section or key name) gives the empty text.
// A section that occurs more than once is read as one, in file order; the
// first entry of a key wins.
QString ReadSetting(const QString &file, const QString &section, const QString &key,
                    const QString &defaultValue);

// Creates the file, section or key as needed and replaces an existing value in
// place, keeping every other line. The file is replaced atomically: false when
// the write fails, and the old file is left whole. A file that exists but
// cannot be read is not replaced. Line breaks in the value become blanks; names
// that cannot be stored ("]" in a section, "=" in a key, empty) give false.
bool WriteSetting(const QString &file, const QString &section, const QString &key, const QString &value);
