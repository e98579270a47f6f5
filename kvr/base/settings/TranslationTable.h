#pragma once
// A language's translations of user-interface phrases, as stored: "Language",
// "Language Code", "Version" (the text of a Vrmbc) and "Table", a nested array of rows
// with the texts "Phrase" and "Translation". Inert until registerTranslations.

#include "kvr/Vrm.h"
#include "kvr/base/custom/Structured.h"

namespace kvr::base {

class TranslationTable : public Structured {
public:
    static constexpr Uid uid = 0x20070;

    TranslationTable() = default;
    TranslationTable(const TranslationTable& source, CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"TranslationTable"; }

    // Each read under the shared lock; a missing element raises the getter's failure.
    std::u16string getLanguage() const;
    std::u16string getLanguageCode() const;
    // The zero version when the text is not one.
    Vrmbc getVersion() const;

    // Makes this table the process's translation: the language and version replace
    // the current ones, the dictionary is emptied and the rows are added in order (of
    // two rows of one phrase the first wins). A failure on the way keeps the rows
    // added so far. Meant for one thread, before texts are translated.
    virtual void registerTranslations();

protected:
    void cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const override;
};

} // namespace kvr::base
