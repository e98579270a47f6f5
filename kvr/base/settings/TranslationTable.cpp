/*
 * Hands a stored language table over to the process-wide translation functions and gives locked
 * access to its header texts.
 */
#include "kvr/base/settings/TranslationTable.h"

#include "kvr/Translation.h"
#include "kvr/base/data/ArrayIterator.h"

namespace kvr::base {

void TranslationTable::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<TranslationTable>(copy, context);
}

std::u16string TranslationTable::getLanguage() const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return getWString(u"Language");
}

std::u16string TranslationTable::getLanguageCode() const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return getWString(u"Language Code");
}

Vrmbc TranslationTable::getVersion() const
{
    std::u16string text;
    {
        ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
        text = getWString(u"Version");
    }
    // Parsing works on the local copy of the text, after the lock is released.
    Vrmbc version;
    version.fromWString(text);
    return version;
}

void TranslationTable::registerTranslations()
{
    SmartPointer<Array> table;
    {
        ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
        // The lock covers only fetching the nested array; the getters below take it themselves,
        // and the smart pointer keeps the rows alive during the loop.
        table = getArray(u"Table");
    }
    const Vrmbc version = getVersion();
    const std::u16string code = getLanguageCode();
    const std::u16string language = getLanguage();
    // All header values are read before this call, so a missing one fails while the current
    // translation is still in place. It has to precede the loop because it empties the dictionary.
    setTranslation(language, code, version);
    for (ArrayIterator row(table); !row.isAtEnd(); ++row) {
        const SmartPointer<Array> texts = row.getArray();
        const std::u16string translation = texts->getWString(u"Translation");
        const std::u16string phrase = texts->getWString(u"Phrase");
        addTranslation(phrase.c_str(), translation.c_str());
    }
}

} // namespace kvr::base
