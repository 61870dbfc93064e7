#pragma once

#include <optional>

// The Arabic letters that take contextual forms, with their presentation forms (isolated,
// final, initial, medial; 0 where the letter has none) and how they join.
struct ArabicLetterForms
{
    enum class Joining { None, Right, Dual };
    enum Form { Isolated = 0, Final = 1, Initial = 2, Medial = 3 };

    char32_t forms[4];
    Joining joining;

    // The 36 letters U+0621 to U+063A and U+0641 to U+064A; nothing for any other character.
    static std::optional<ArabicLetterForms> of(char32_t letter);

    // Lam followed by `alef` (one of the four alefs) as one ligature; nothing otherwise.
    static std::optional<ArabicLetterForms> lamAlef(char32_t alef);

    static constexpr char32_t Lam = 0x0644;
};
