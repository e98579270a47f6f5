/*
 * Tests a table of phrases and translations that replaces the translation state of the whole
 * process when it is registered. Registration checks that the rows exist, switches language name,
 * code and version, and then adds the rows one after another; kvr::tr shows the outcome. Because
 * that state outlives a single table, the registering tests hold a TranslationGuard and first set
 * French, so that a change or its absence can be seen.
 */
#include "kvr/base/settings/TranslationTable.h"

#include "kvr/Translation.h"
#include "kvr/base/Messages.h"
#include "kvr/base/custom/Customizable.h"
#include "kvr/base/custom/Structured.h"

#include "support/Raises.h"
#include "support/Originators.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr::base;
using testsupport::raises;

using kvr::test::silent;

TEST(TranslationTable, CopiesKeepTheirClass)
{
    const SmartPointer<TranslationTable> table(new TranslationTable);
    // The clone must report the derived uid, not that of one of the base classes checked below.
    EXPECT_EQ(table->cloneWithReferences(false, false)->getUid(), TranslationTable::uid);
    EXPECT_TRUE(table->isOfType(Structured::uid));
    EXPECT_TRUE(table->isOfType(Customizable::uid));
}

// Restores the process's translation state at the end of a test.
struct TranslationGuard {
    ~TranslationGuard() { kvr::resetTranslation(); }
};

// Registration needs both texts: a row without Translation raises MSG_ItemNotFound, as the broken
// table further down shows.
SmartPointer<Array> row(const std::u16string& phrase, const std::u16string& translation)
{
    SmartPointer<Array> texts(new Array);
    texts->addWString(u"Phrase", phrase, silent);
    texts->addWString(u"Translation", translation, silent);
    return texts;
}

SmartPointer<TranslationTable> germanTable()
{
    const SmartPointer<TranslationTable> table(new TranslationTable);
    table->addWString(u"Language", u"Deutsch", silent);
    table->addWString(u"Language Code", u"de", silent);
    table->addWString(u"Version", u"1.2.3-4", silent);
    const SmartPointer<Array> rows(new Array);
    rows->addArray(row(u"Open", u"Öffnen"), silent);
    rows->addArray(row(u"Close", u"Schließen"), silent);
    // Repeats a phrase on purpose. The row added first wins, so Open stays Öffnen and Aufmachen is
    // not used.
    rows->addArray(row(u"Open", u"Aufmachen"), silent);
    table->addArray(u"Table", rows, silent);
    return table;
}

TEST(TranslationTable, RegistersItsLanguageAndTheFirstRowOfEachPhrase)
{
    TranslationGuard guard;
    kvr::setTranslation(u"Français", u"fr");
    kvr::addTranslation(u"Save", u"Enregistrer");

    const SmartPointer<TranslationTable> table = germanTable();
    EXPECT_EQ(table->getVersion().toWString(), u"1.2.3-4");
    table->registerTranslations();
    EXPECT_EQ(kvr::currentLanguageName(), u"Deutsch");
    EXPECT_EQ(kvr::currentLanguageCode(), u"de");
    EXPECT_EQ(kvr::currentTranslationVersion(), table->getVersion());
    EXPECT_EQ(kvr::tr(u"Open"), u"Öffnen");
    EXPECT_EQ(kvr::tr(u"Close"), u"Schließen");
    // A phrase without a translation comes back unchanged, so Save shows that the French entry did
    // not survive the switch.
    EXPECT_EQ(kvr::tr(u"Save"), u"Save") << "the earlier dictionary is gone";
}

TEST(TranslationTable, AFailureKeepsWhatWasRegisteredBeforeIt)
{
    TranslationGuard guard;
    kvr::setTranslation(u"Français", u"fr");

    const SmartPointer<TranslationTable> withoutRows(new TranslationTable);
    withoutRows->addWString(u"Language", u"Deutsch", silent);
    withoutRows->addWString(u"Language Code", u"de", silent);
    withoutRows->addWString(u"Version", u"1.0.0", silent);
    // The missing Table is noticed before the language is switched, which is why French is still
    // current afterwards.
    EXPECT_TRUE(raises([&] { withoutRows->registerTranslations(); }, cat::MSG_ItemNotFound));
    EXPECT_EQ(kvr::currentLanguageCode(), u"fr") << "nothing changed";

    const SmartPointer<TranslationTable> broken = germanTable();
    SmartPointer<Array> incomplete(new Array);
    incomplete->addWString(u"Phrase", u"Print", silent);
    // Index 1 puts the incomplete row between Open and Close, so one good row lies on each side of
    // it.
    broken->getArray(u"Table")->insertValue(1, incomplete, silent);
    // Nothing is rolled back: the language is already German and Open is registered when the
    // second row fails, and Close is not reached. A caller that catches this error is left with a
    // partly filled dictionary.
    EXPECT_TRUE(raises([&] { broken->registerTranslations(); }, kvr::base::cat::MSG_ItemNotFound));
    EXPECT_EQ(kvr::currentLanguageCode(), u"de");
    EXPECT_EQ(kvr::tr(u"Open"), u"Öffnen") << "the row before the broken one";
    EXPECT_EQ(kvr::tr(u"Close"), u"Close") << "the rows after it";
}

} // namespace
