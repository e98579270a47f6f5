/*
 * Holds one dictionary for the whole process together with the name, code and version of its
 * language, and answers lookups from it. Loading takes two steps: setTranslation names the
 * language and empties the dictionary, then addTranslation fills it pair by pair. A text without
 * an entry falls back to its own source text, so lookups work before anything is loaded.
 */
#include "kvr/Translation.h"

#include <map>

namespace kvr {
namespace {

struct TranslationState {
    std::u16string languageName = u"English";
    std::u16string languageCode = u"en";
    Vrmbc version;
    std::map<std::u16string, std::u16string> dictionary;
};

// Process-wide and unlocked: only start-up code and translation loading change it.
TranslationState& state()
{
    static TranslationState instance;
    return instance;
}

} // namespace

std::u16string tr(const std::u16string& text)
{
    // Tested before the lookup, so a dictionary key that begins with the marker can never be
    // reached.
    if (!text.empty() && text.front() == developerTextMarker)
        return text.substr(1);
    const auto& dictionary = state().dictionary;
    if (auto it = dictionary.find(text); it != dictionary.end())
        return it->second;
    if (text.empty())
        return {};
    // Without an entry, "Open|^|menu" gives "Open".
    auto suffix = text.find(translationSuffixSeparator);
    return suffix == std::u16string::npos ? text : text.substr(0, suffix);
}

void resetTranslation()
{
    state() = TranslationState{};
}

void setTranslation(const std::u16string& languageName, const std::u16string& languageCode, const Vrmbc& version)
{
    auto& s = state();
    s.version = version;
    s.languageName = languageName;
    s.languageCode = languageCode;
    // Old pairs must go, because addTranslation would otherwise keep the former language's text
    // for a repeated key.
    s.dictionary.clear();
}

void addTranslation(const char16_t* sourceText, const char16_t* translation)
{
    state().dictionary.emplace(sourceText ? sourceText : u"", translation ? translation : u"");
}

std::u16string currentLanguageName() { return state().languageName; }
std::u16string currentLanguageCode() { return state().languageCode; }
Vrmbc currentTranslationVersion() { return state().version; }

bool isDeveloperText(const std::u16string& text)
{
    return !text.empty() && text.front() == developerTextMarker;
}

std::u16string markDeveloperText(const std::u16string& text)
{
    return developerTextMarker + text;
}

std::u16string devText(const std::u16string& text)
{
    return std::u16string(1, developerTextMarker) + u"(dev) " + text;
}

std::u16string languageToCode(int language)
{
    // Indexed by the values of Language, so the order of both lists must stay the same: 9 gives
    // "zh_CN", 11 "zh_TW".
    static constexpr const char16_t* codes[] = {u"cs", u"nl", u"fr", u"de", u"it", u"ja",
                                                u"ko", u"pt", u"ru", u"zh_CN", u"es", u"zh_TW"};
    if (language < 0 || language >= static_cast<int>(std::size(codes)))
        return u"Unknown";
    return codes[language];
}

} // namespace kvr
