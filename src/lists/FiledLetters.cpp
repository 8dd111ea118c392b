#include "FiledLetters.h"

#include <QHash>

#include <array>

namespace {

constexpr int kLetters = 26;

// Letters that decompose into no Latin letter but are read as one.
char LetterOfUndecomposable(char16_t code)
{
    switch (code) {
    case u'Æ': case u'æ': case u'Ǽ': case u'ǽ': case u'Ǣ': case u'ǣ':
        return 'A';
    case u'Ƀ': case u'ƀ': case u'Ɓ':
        return 'B';
    case u'Ð': case u'ð': case u'Đ': case u'đ': case u'Ɖ': case u'Ɗ':
        return 'D';
    case u'Ƒ': case u'ƒ':
        return 'F';
    case u'Ǥ': case u'ǥ': case u'Ɠ':
        return 'G';
    case u'Ħ': case u'ħ':
        return 'H';
    case u'ı': case u'Ɨ': case u'ɨ':
        return 'I';
    case u'ĸ': case u'Ƙ': case u'ƙ':
        return 'K';
    case u'Ł': case u'ł': case u'Ƚ': case u'ƚ':
        return 'L';
    case u'Ŋ': case u'ŋ': case u'Ɲ':
        return 'N';
    case u'Ø': case u'ø': case u'Ǿ': case u'ǿ': case u'Œ': case u'œ': case u'Ɵ':
        return 'O';
    case u'ß': case u'ẞ':
        return 'S';
    case u'Þ': case u'þ': case u'Ŧ': case u'ŧ': case u'Ƭ': case u'ƭ': case u'Ʈ':
        return 'T';
    case u'Ʉ': case u'ʉ':
        return 'U';
    case u'Ƴ': case u'ƴ': case u'Ɏ': case u'ɏ':
        return 'Y';
    case u'Ƶ': case u'ƶ': case u'Ʒ': case u'ʒ':
        return 'Z';
    default:
        return '\0';
    }
}

char AsciiLetter(QChar character)
{
    const char16_t code = character.unicode();
    if (code >= u'A' && code <= u'Z')
        return static_cast<char>(code);
    if (code >= u'a' && code <= u'z')
        return static_cast<char>(code - u'a' + u'A');
    return '\0';
}

// The letter of one UTF-16 unit, before any table exists.
char LetterOfUnit(char16_t code)
{
    const QChar character(code);
    if (const char ascii = AsciiLetter(character))
        return ascii;
    if (!character.isLetter())
        return '\0';
    if (const char special = LetterOfUndecomposable(code))
        return special;
    // Accented letters, ligatures and full-width forms decompose into a
    // Latin letter and what goes with it.
    const QString decomposed = QString(character).normalized(QString::NormalizationForm_KD);
    return decomposed.isEmpty() ? '\0' : AsciiLetter(decomposed.front());
}

// The characters are looked at once: the Latin ranges and the full-width
// forms. The scripts in between (CJK, Hangul) hold no Latin letter.
bool MayBeLatin(char16_t code)
{
    return code < 0x3000 || code >= 0xFB00;
}

struct LetterTable
{
    std::array<QStringList, kLetters> initials;
    QStringList all;
    QHash<char16_t, char> letterOf;

    LetterTable()
    {
        for (char32_t code = 1; code <= 0xFFFF; ++code) {
            const auto unit = static_cast<char16_t>(code);
            if (QChar::isSurrogate(code) || !MayBeLatin(unit))
                continue;
            const char letter = LetterOfUnit(unit);
            if (letter == '\0')
                continue;
            const QString text(QChar{unit});
            initials[letter - 'A'] << text;
            all << text;
            letterOf.insert(unit, letter);
        }
    }
};

const LetterTable &Table()
{
    static const LetterTable table;
    return table;
}

} // namespace

char FiledLetter(const QString &name)
{
    // The first UTF-16 unit, as the database's first character: a character
    // outside the basic plane is no Latin letter either way.
    if (name.isEmpty())
        return '\0';
    return Table().letterOf.value(name.front().unicode(), '\0');
}

const QStringList &InitialsFiledUnder(char letter)
{
    static const QStringList none;
    if (letter < 'A' || letter > 'Z')
        return none;
    return Table().initials[letter - 'A'];
}

const QStringList &AllLetterInitials()
{
    return Table().all;
}
