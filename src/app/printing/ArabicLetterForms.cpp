#include "app/printing/ArabicLetterForms.h"

#include <array>

namespace {

using Joining = ArabicLetterForms::Joining;

// Presentation Forms-B give every letter a block of 1, 2 or 4 code points in letter order,
// starting at U+FE80 with hamza: the joining type alone places each letter's forms.
constexpr std::array<Joining, 36> Letters{
    Joining::None,  // 0621 hamza
    Joining::Right, // 0622 alef with madda
    Joining::Right, // 0623 alef with hamza above
    Joining::Right, // 0624 waw with hamza
    Joining::Right, // 0625 alef with hamza below
    Joining::Dual,  // 0626 yeh with hamza
    Joining::Right, // 0627 alef
    Joining::Dual,  // 0628 beh
    Joining::Right, // 0629 teh marbuta
    Joining::Dual,  // 062A teh
    Joining::Dual,  // 062B theh
    Joining::Dual,  // 062C jeem
    Joining::Dual,  // 062D hah
    Joining::Dual,  // 062E khah
    Joining::Right, // 062F dal
    Joining::Right, // 0630 thal
    Joining::Right, // 0631 reh
    Joining::Right, // 0632 zain
    Joining::Dual,  // 0633 seen
    Joining::Dual,  // 0634 sheen
    Joining::Dual,  // 0635 sad
    Joining::Dual,  // 0636 dad
    Joining::Dual,  // 0637 tah
    Joining::Dual,  // 0638 zah
    Joining::Dual,  // 0639 ain
    Joining::Dual,  // 063A ghain
    Joining::Dual,  // 0641 feh
    Joining::Dual,  // 0642 qaf
    Joining::Dual,  // 0643 kaf
    Joining::Dual,  // 0644 lam
    Joining::Dual,  // 0645 meem
    Joining::Dual,  // 0646 noon
    Joining::Dual,  // 0647 heh
    Joining::Right, // 0648 waw
    Joining::Right, // 0649 alef maksura
    Joining::Dual,  // 064A yeh
};

int count(Joining joining)
{
    return joining == Joining::None ? 1 : joining == Joining::Right ? 2 : 4;
}

constexpr std::optional<int> indexOf(char32_t letter)
{
    if (letter >= 0x0621 && letter <= 0x063A)
        return int(letter - 0x0621);
    if (letter >= 0x0641 && letter <= 0x064A)
        return int(letter - 0x0641) + 26;
    return std::nullopt;
}

ArabicLetterForms block(char32_t first, Joining joining)
{
    ArabicLetterForms letter{{0, 0, 0, 0}, joining};
    for (int form = 0; form < count(joining); ++form)
        letter.forms[form] = first + char32_t(form);
    return letter;
}

} // namespace

std::optional<ArabicLetterForms> ArabicLetterForms::of(char32_t letter)
{
    const std::optional<int> index = indexOf(letter);
    if (!index)
        return std::nullopt;
    char32_t first = 0xFE80;
    for (int i = 0; i < *index; ++i)
        first += char32_t(count(Letters[i]));
    return block(first, Letters[*index]);
}

std::optional<ArabicLetterForms> ArabicLetterForms::lamAlef(char32_t alef)
{
    switch (alef) {
    case 0x0622:
        return block(0xFEF5, Joining::Right);
    case 0x0623:
        return block(0xFEF7, Joining::Right);
    case 0x0625: // the page has no lam with alef with hamza below: the plain ligature
    case 0x0627:
        return block(0xFEFB, Joining::Right);
    default:
        return std::nullopt;
    }
}
