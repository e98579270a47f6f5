#pragma once
// Translation of user-visible texts through the process-wide dictionary.

#include "kvr/Vrm.h"

#include <string>

namespace kvr {

// First character of a developer text: never looked up, removed by tr().
inline constexpr char16_t developerTextMarker = u'\uE000';
// A source text may carry a suffix after this separator; it is part of the
// dictionary key but is never shown untranslated.
inline constexpr char16_t translationSuffixSeparator[] = u"|^|";

inline constexpr char16_t notAvailableText[] = u"N/A";
inline constexpr char16_t notAvailableDeveloperText[] = u"\uE000N/A";

enum class Language : int {
    Czech = 0,
    Dutch = 1,
    French = 2,
    German = 3,
    Italian = 4,
    Japanese = 5,
    Korean = 6,
    Portuguese = 7,
    Russian = 8,
    ChineseSimplified = 9,
    Spanish = 10,
    ChineseTraditional = 11,
};

// The translation of a text: developer texts lose their marker, dictionary keys
// give their translation, everything else is cut before "|^|". Never fails.
std::u16string tr(const std::u16string& text);

// Back to English, code "en", the zero version and an empty dictionary.
void resetTranslation();
// Names the current translation and its version, and empties the dictionary.
void setTranslation(const std::u16string& languageName, const std::u16string& languageCode,
                    const Vrmbc& version = Vrmbc());
// Adds a pair; an existing source text keeps its first translation.
void addTranslation(const char16_t* sourceText, const char16_t* translation);

std::u16string currentLanguageName();
std::u16string currentLanguageCode();
Vrmbc currentTranslationVersion();

bool isDeveloperText(const std::u16string& text);
std::u16string markDeveloperText(const std::u16string& text);
// Marker, the label "(dev) " and the text: shown untranslated and labelled.
std::u16string devText(const std::u16string& text);

std::u16string languageToCode(int language);
inline std::u16string languageToCode(Language language) { return languageToCode(static_cast<int>(language)); }

} // namespace kvr
