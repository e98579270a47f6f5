/*
 * Checks the table of software modules: names, parents, versions, active flags and editions, all
 * reached by module id. Modules form two levels, with a top-level module being its own parent, and
 * a module can take its version from its parent. The functions that return collections give
 * copies, so changing a result leaves the table alone. Active flags are global, and the test that
 * sets one clears it again.
 */
#include "kvr/SoftwareModule.h"

#include "kvr/ProductVersion.h"
#include "kvr/Translation.h"

#include <gtest/gtest.h>
#include <set>

namespace {

using kvr::SoftwareModule;
using kvr::Vrm;

TEST(SoftwareModule, KnownAndUnknownEntries)
{
    kvr::resetTranslation();
    EXPECT_EQ(kvr::getSoftwareModuleShortName(2), u"Vorn");
    EXPECT_EQ(kvr::tr(kvr::getSoftwareModuleLongName(2)), u"Vantrel");
    kvr::addTranslation(u"Vantrel", u"Translated");
    // The added translation has no effect because the long name of the product is marked as
    // untranslatable.
    EXPECT_EQ(kvr::tr(kvr::getSoftwareModuleLongName(2)), u"Vantrel");
    kvr::resetTranslation();
    EXPECT_EQ(kvr::getSoftwareModuleShortName(4), u"Inst");
    // Compared without tr(), so this name carries no such mark.
    EXPECT_EQ(kvr::getSoftwareModuleLongName(4), u"Installer");
    EXPECT_EQ(kvr::getSoftwareModuleEntry(4).getParentId(), 2);
    EXPECT_EQ(kvr::getSoftwareModuleEntry(2).getParentId(), 2);
    const Vrm productVersion = kvr::getProductVersion(2).getVrm();
    EXPECT_EQ(kvr::getSoftwareModuleVersion(2), productVersion);
    // Module 4 has no version entry and shows that of its parent, module 2.
    EXPECT_EQ(kvr::getSoftwareModuleVersion(4), productVersion);

    // Unknown ids give the neutral entry with id 0 and the name Unknown, so callers need no null
    // check.
    for (std::uint16_t id : {0, 99}) {
        SCOPED_TRACE(testing::Message() << "id " << id);
        EXPECT_EQ(kvr::getSoftwareModuleLongName(id), u"Unknown");
        EXPECT_EQ(kvr::getSoftwareModuleShortName(id), u"Unknown");
        EXPECT_EQ(kvr::getSoftwareModuleVersion(id), Vrm());
        EXPECT_EQ(kvr::getSoftwareModule(id).getId(), 0);
        EXPECT_EQ(kvr::getSoftwareModuleEntry(id).getParentId(), 0);
    }
}

TEST(SoftwareModule, CollectionsAreCopiesInTableOrder)
{
    auto all = kvr::getAllSoftwareModules();
    ASSERT_GE(all->size(), 2u);
    EXPECT_EQ((*all)[0].getId(), 2); // the measuring product comes first
    auto sub = kvr::getSubModules(2);
    ASSERT_GE(sub->size(), 2u);
    EXPECT_EQ((*sub)[0].getId(), 2); // a top-level module is among its own sub-modules
    EXPECT_EQ((*sub)[1].getId(), 4);
    // A module that is not at the top level has no sub-modules, not even itself.
    EXPECT_TRUE(kvr::getSubModules(4)->empty());
    EXPECT_TRUE(kvr::getSubModules(99)->empty());

    // Relies on no earlier test having left a module active.
    EXPECT_TRUE(kvr::getActiveSoftwareModules()->empty());
    kvr::setSoftwareModuleActive(4, true);
    auto active = kvr::getActiveSoftwareModules();
    ASSERT_EQ(active->size(), 1u);
    EXPECT_EQ((*active)[0], kvr::getSoftwareModule(4));
    (*active)[0] = SoftwareModule(9, Vrm(9, 9, 9));
    EXPECT_EQ(kvr::getSoftwareModule(4).getId(), 4); // the table is untouched
    kvr::setSoftwareModuleActive(4, false);
    EXPECT_TRUE(kvr::getActiveSoftwareModules()->empty());
}

TEST(SoftwareModule, TableOfTheProductLine)
{
    const auto all = kvr::getAllSoftwareModules();
    // The sizes in this test are exact, so adding a module or an edition means adjusting them.
    ASSERT_EQ(all->size(), 57u);
    const Vrm productVersion = kvr::getProductVersion(2).getVrm();
    std::set<std::uint16_t> ids;
    std::size_t fromVersionTable = 0;
    for (std::size_t row = 0; row < all->size(); ++row) {
        const SoftwareModule& module = (*all)[row];
        SCOPED_TRACE(module.getId());
        // insert() reports false in second when the id was already present, which reveals a
        // duplicate.
        EXPECT_TRUE(ids.insert(module.getId()).second) << "ids are unique";
        EXPECT_NE(module.getId(), 0);
        EXPECT_NE(kvr::getSoftwareModuleShortName(module.getId()), u"Unknown");
        const std::uint16_t parent = kvr::getSoftwareModuleEntry(module.getId()).getParentId();
        // An unknown parent would give the entry with id 0, which differs from the parent id asked
        // for.
        EXPECT_EQ(kvr::getSoftwareModuleEntry(parent).getModule().getId(), parent) << "the parent is in the table";
        if (row < 18) {
            // The measuring product and its modules carry the product's version.
            EXPECT_EQ(parent, 2);
            EXPECT_EQ(module.getVersion(), productVersion);
        } else if (kvr::getProductVersion(module.getId()).getModuleId() == module.getId()) {
            EXPECT_EQ(module.getVersion(), kvr::getProductVersion(module.getId()).getVrm());
            // Counts rows outside the product with a version entry of their own, recognised by the
            // id that comes back. Of the 57 rows, 18 belong to the product and 31 are counted
            // here; the other 8 must still have a version that is not empty.
            ++fromVersionTable;
        }
        EXPECT_NE(module.getVersion(), Vrm());
    }
    EXPECT_EQ(kvr::getSubModules(2)->size(), 18u);
    EXPECT_EQ(fromVersionTable, 31u);

    EXPECT_EQ(kvr::getProductEditions().size(), 8u);
    for (const kvr::ProductEdition& edition : kvr::getProductEditions()) {
        EXPECT_EQ(edition.productId, 2);
        EXPECT_FALSE(edition.lastVersion < edition.firstVersion);
    }
}

TEST(SoftwareModule, TextNamesTheModuleAndItsVersion)
{
    kvr::resetTranslation();
    const std::u16string text = kvr::getSoftwareModule(4).toWString(2);
    EXPECT_TRUE(kvr::isDeveloperText(text));
    // The level decides how much of the version follows the short name: 1.5 at level 0, three
    // parts at level 1, and the build as well at level 2.
    EXPECT_EQ(kvr::tr(text), u"Inst: 1.5.0-2");
    EXPECT_EQ(kvr::tr(kvr::getSoftwareModule(4).toWString(0)), u"Inst: 1.5");
    // An id outside the table affects only the name. The version comes from the object itself.
    EXPECT_EQ(kvr::tr(SoftwareModule(99, Vrm(1, 2, 3, 4)).toWString(1)), u"Unknown: 1.2.3");
}

} // namespace
