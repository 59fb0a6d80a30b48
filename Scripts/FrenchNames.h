// Player names in French card texts: "de" and "que" (and "lorsque",
// "puisque", "jusque") lose their vowel before a name that starts with a
// vowel sound, so "de xx1" reads "d’Amélie" and stays "de Hugo".
#pragma once

#include <string>
#include <string_view>

// Whether a French first name starts with a vowel sound: a vowel (accented
// or not, either case), a Y before a consonant (Yves) or a mute h (Hélène;
// Hervé, Hugo and the other aspirated names of the table are not).
bool startsWithVowelSound(std::string_view name);

// Replaces every `placeholder` in `text` by `name` in one pass. In French,
// an elidable word right before the placeholder (one space between) is
// elided when the name starts with a vowel sound.
std::string fillName(const std::string& text, const std::string& placeholder, const std::string& name, bool french);
