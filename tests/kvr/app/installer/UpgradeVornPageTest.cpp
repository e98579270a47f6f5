// The upgrade page over earlier installations written by our own writers: a row per
// state with its texts, tips and icon, the default row, the order of every column,
// Next following the choice, and the three messages answered from timers.

#include "support/UpgradeFixture.h"

#include "kvr/app/installer/UpgradeVornPage.h"
#include "kvr/ui/qt/VersionText.h"
#include "kvr/ui/qt/base/LogMessageBox.h"
#include "kvr/ui/qt/listview/Qt3ListView.h"
#include "kvr/ui/qt/widgets/Buttons.h"
#include "kvr/ui/qt/widgets/CompositeLabel.h"

#include "support/GuiTestSupport.h"
#include "support/ModalAnswers.h"

#include <QAbstractButton>
#include <QHeaderView>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace upgradetest;
using namespace kvr::app::installer;
using kvr::test::ModalAnswers;
using Row = UpgradeVornPage::UpgradeVornListViewItem;

std::string stdText(const QString& text) { return text.toStdString(); }

// The page in a wizard, with a page after it so that Next exists.
struct PageHost {
    // Gives the two pages the ids 3 and 4. A QWizard starts at its lowest id, so show() makes the
    // upgrade page current and its Next button follows that page.
    PageHost()
    {
        wizard.setWizardStyle(QWizard::ClassicStyle);
        page = new UpgradeVornPage(&wizard);
        wizard.setPage(3, page);
        wizard.setPage(4, new QWizardPage);
        wizard.resize(640, 450);
        wizard.show();
    }
    // QWizard refreshes this button when the current page emits completeChanged(). A test that
    // reads it therefore checks that the page announced a change, which isComplete() alone would
    // not show.
    bool nextEnabled() const { return wizard.button(QWizard::NextButton)->isEnabled(); }
    // Null when the index is past the end or the item is of another class, so an index taken from
    // a test needs a check before use.
    Row* row(int index) const { return dynamic_cast<Row*>(page->listView()->topLevelItem(index)); }
    // Finds a row by state, so that a test does not depend on the sort order. Rows from before 1.3
    // are skipped because they can be Usable too: without the second condition rowOf(Usable) could
    // answer the file in the installation directory. Null when no row has the state.
    Row* rowOf(SettingsFileState state) const
    {
        for (int i = 0; i < page->listView()->topLevelItemCount(); ++i)
            if (row(i)->getEntry().state == state && !row(i)->getEntry().before13)
                return row(i);
        return nullptr;
    }

    // Owns the page through Qt's parent relation, so the page pointer below is valid for as long
    // as the host lives.
    kvr::ui::qt::Wizard wizard;
    UpgradeVornPage* page = nullptr;
};

class UpgradePageTest : public testsupport::PrefixTest {
protected:
    const WindowsPath install{u"C:\\Target"};
    const WindowsPath root = getProductDataRoot();
    const WindowsPath D = getDataDirectory();

    // Makes a folder below the data root count as an earlier installation by writing its options
    // file. The last part of the folder is what the version column shows: 1.4\1.4.0 gives "1.4.0".
    void installation(const std::u16string& folder, const UserOptions& options)
    {
        writeUserOptions(root / WindowsPath(folder) + u"Vorn.uopt", options);
    }
};

// Builds one installation for each of five states and one file from before 1.3, then checks the
// rows against a table. File times are set explicitly, since both the date column and the row
// selected at first depend on them.
TEST_F(UpgradePageTest, ARowPerStateAndTheNewestFileSelected)
{
    // A settings file directly in the installation directory is enough for the "Before 1.3" row;
    // no options file goes with it.
    writeCmmSettings(install + u"Settings.cmm", u"E4700");
    setFileTime(install + u"Settings.cmm", "2019-01-01 12:00");
    writeCmmSettings(WindowsPath(u"C:\\Cmm\\machine.cmm"), u"E4714");
    setFileTime(WindowsPath(u"C:\\Cmm\\machine.cmm"), "2021-05-06 12:00");
    // The bytes cannot be read as a settings file, which gives the Corrupt state. The options
    // below name it without a folder, so it has to be looked up beside them, in 1.5\1.5.3.
    writeHostBytes(root / WindowsPath(u"1.5\\1.5.3\\corrupt.cmm"), "not an archive");
    setFileTime(root / WindowsPath(u"1.5\\1.5.3\\corrupt.cmm"), "2018-02-03 12:00");
    // The file itself is readable, but it was saved by 1.6.3. That makes it NewerVersion, although
    // its date and serial number are still shown.
    writeCmmSettings(WindowsPath(u"C:\\Cmm\\newer.cmm"), u"E4763", kvr::Vrm(1, 6, 3));
    setFileTime(WindowsPath(u"C:\\Cmm\\newer.cmm"), "2020-07-08 12:00");
    installation(u"1.4\\1.4.0", {Naming::Path, u"C:\\Cmm\\machine.cmm"});
    installation(u"1.6\\1.6.2-83 Beta", {Naming::Missing});
    installation(u"1.3\\1.3.0 RC2", {Naming::Path, u"C:\\Cmm\\gone.cmm"});
    installation(u"1.5\\1.5.3", {Naming::Path, u"corrupt.cmm"});
    installation(u"1.6\\1.6.3", {Naming::Path, u"C:\\Cmm\\newer.cmm"});

    PageHost host;
    // No directory has been set yet, so there is no row to choose and the page must hold the user
    // back.
    EXPECT_FALSE(host.page->isComplete());
    host.page->setInstallDir(install);
    // Five installations below the data root and the file in C:\Target.
    ASSERT_EQ(host.page->listView()->topLevelItemCount(), 6);
    EXPECT_TRUE(host.page->isUpgradeNeeded());

    // The row from before 1.3 is taken by position, because rowOf() skips it. With the newest
    // version first it comes last of six, at index 5.
    const struct {
        const char* name;
        Row* row;
        const char* version; // null: not checked
        const char* file;
        const char* date;
        const char* serial;
        const char* stateText;
    } cases[] = {
        {"before 1.3", host.row(5), "Before 1.3", "C:\\Target\\Settings.cmm", "2019-01-01", "QN600600300-E4700",
         "CMM settings file can be used"},
        {"usable", host.rowOf(Usable), "1.4.0", "C:\\Cmm\\machine.cmm", "2021-05-06", "QN600600300-E4714",
         "CMM settings file can be used"},
        {"location unknown", host.rowOf(LocationUnknown), nullptr, "", "", "",
         "Unable to determine location of CMM settings file"},
        {"not found", host.rowOf(NotFound), nullptr, "C:\\Cmm\\gone.cmm", "File Not Found", "",
         "CMM settings file can not be found"},
        {"corrupt, below the data root", host.rowOf(Corrupt), "1.5.3", "1.5\\1.5.3\\corrupt.cmm", "2018-02-03", "",
         "CMM settings file is corrupt"},
        {"newer", host.rowOf(NewerVersion), "1.6.3", "C:\\Cmm\\newer.cmm", "2020-07-08", "QN600600300-E4763",
         "CMM settings file can not be used because it is saved with a newer version of Vantrel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops here when a state has no row; the checks below dereference the pointer.
        ASSERT_TRUE(c.row);
        if (c.version) {
            EXPECT_EQ(stdText(c.row->text(0)), c.version);
        }
        EXPECT_EQ(stdText(c.row->text(1)), c.file);
        EXPECT_EQ(stdText(c.row->text(2)), c.date);
        EXPECT_EQ(stdText(c.row->text(3)), c.serial);
        // Column 4 tells the state by an icon and a tip, so the wording is looked for in the tip
        // and not in the cell text.
        EXPECT_EQ(utf8(c.row->getToolTipText(4)), c.stateText);
        EXPECT_FALSE(c.row->icon(4).isNull());
        EXPECT_EQ(c.row->getToolTipText(1), c.row->getEntry().settingsFile.getText());
        // A tip exists exactly when there is a valid date. The row that was not found has text in
        // this column, "File Not Found", but no date and so no tip.
        EXPECT_EQ(c.row->getToolTipText(2).empty(), !c.row->getEntry().fileDate.isValid());
        // Entry and row point at each other, and both directions must agree after the list has
        // been sorted.
        EXPECT_EQ(c.row->getEntry().listItem, c.row);
    }
    // Newest version first, and the newest file selected.
    EXPECT_EQ(stdText(host.row(0)->text(0)), "1.6.3");
    // Compares addresses: the page must hand out the entry held by the row, not an equal one.
    // machine.cmm of 2021-05-06 wins over newer.cmm of 2020-07-08, even though the latter has the
    // higher version and stands in the first row.
    EXPECT_EQ(host.page->selectedEntry(), &host.rowOf(Usable)->getEntry());
    EXPECT_TRUE(host.page->isComplete());
    EXPECT_TRUE(host.nextEnabled());
    EXPECT_EQ(host.page->listView()->getColumnElideMode(1), 1);
    EXPECT_EQ(host.page->listView()->header()->sectionResizeMode(1), QHeaderView::Stretch);
    EXPECT_TRUE(kvr::test::saveScreenshot(host.wizard, "installer-upgrade-page"));

    // Another directory replaces the list completely.
    run("rm -rf '" + FileSystem::toHostPath(root) + "'");
    // The path is the same as before, so this also shows that the call scans the disk again.
    // Settings.cmm in C:\Target is outside the removed root and keeps its row, but a row from
    // before 1.3 does not by itself make an upgrade needed.
    host.page->setInstallDir(install);
    ASSERT_EQ(host.page->listView()->topLevelItemCount(), 1);
    EXPECT_TRUE(host.row(0)->getEntry().before13);
    EXPECT_FALSE(host.page->isUpgradeNeeded());
}

// Walks one page through a series of choices. The steps build on each other: what is selected or
// disabled at one step is the starting point of the next.
TEST_F(UpgradePageTest, NextFollowsTheChoiceAndTheSelectedRow)
{
    writeCmmSettings(WindowsPath(u"C:\\Cmm\\machine.cmm"), u"E4714");
    installation(u"1.4\\1.4.0", {Naming::Path, u"C:\\Cmm\\machine.cmm"});
    installation(u"1.3\\1.3.0", {Naming::Path, u"C:\\Cmm\\gone.cmm"});
    PageHost host;
    host.page->setInstallDir(install);
    auto* ignore = host.page->targetGroup()->button(UpgradeVornPage::IgnoreTarget);
    auto* use = host.page->targetGroup()->button(UpgradeVornPage::UseTarget);
    EXPECT_TRUE(use->isChecked());
    EXPECT_TRUE(host.page->modeGroup()->button(UpgradeVornPage::ImportMode)->isChecked());
    EXPECT_TRUE(host.nextEnabled());

    // Making a row current also selects it. The file of this one is gone, so there is nothing to
    // import or activate and Next must go off.
    host.page->listView()->setCurrentItem(host.rowOf(NotFound));
    EXPECT_FALSE(host.nextEnabled());
    // Qt leaves the current item in place when the selection is cleared, so this is a state of its
    // own: a current row, but none selected.
    host.page->listView()->clearSelection();
    EXPECT_FALSE(host.nextEnabled());
    // Once the earlier installation is ignored, no row is needed. Next comes on with nothing
    // selected, and the list and both kinds of mode button are locked because they no longer
    // matter.
    ignore->click();
    EXPECT_TRUE(host.nextEnabled());
    EXPECT_FALSE(host.page->listView()->isEnabled());
    for (QAbstractButton* button : host.page->modeGroup()->buttons())
        EXPECT_FALSE(button->isEnabled());
    // Coming back applies the row rule again. The selection is still empty, so Next goes off until
    // a usable row is chosen.
    use->click();
    EXPECT_FALSE(host.nextEnabled());
    EXPECT_TRUE(host.page->listView()->isEnabled());
    host.page->listView()->setCurrentItem(host.rowOf(Usable));
    EXPECT_TRUE(host.nextEnabled());
}

TEST_F(UpgradePageTest, EveryColumnSortsByItsValuesWithTheVersionLast)
{
    PageHost host;
    // Builds an entry without touching the disk. The id goes in as the directory, where the loop
    // below reads it back, and the state given to the constructor is replaced by the wanted one.
    auto make = [](const char16_t* id, const kvr::ProductVersion& version, const char16_t* file, std::int64_t date,
                   const char16_t* serial, SettingsFileState state, bool before13 = false) {
        PreviousInstallation entry(before13, WindowsPath(id), NotFound, WindowsPath(file), version);
        entry.fileDate = kvr::AnsiTime(date);
        entry.serialNumber = serial;
        entry.state = state;
        return entry;
    };
    // Dereferences the parser's result unchecked, so the texts passed in must be valid versions.
    auto version = [](const char16_t* text) { return *kvr::ui::qt::parseVersionText(text, 2, 2008, 2008); };
    std::vector<PreviousInstallation> entries = {
        make(u"A", version(u"1.4.0"), u"C:\\x\\b.cmm", 100, u"S2", Usable),
        make(u"B", version(u"1.5.3"), u"C:\\x\\a.cmm", -1, u"S1", NotFound),
        make(u"C", version(u"1.3.0 RC2"), u"C:\\x\\b.cmm", 100, u"S2", Corrupt),
        make(u"D", before13Version(), u"C:\\x\\c.cmm", 50, u"", Usable, true),
    };
    QTreeWidgetItem* previous = nullptr;
    for (PreviousInstallation& entry : entries)
        previous = UpgradeVornPage::createListItem(entry, host.page->listView(), previous);
    // The expected order of the ids for each column. Column 1, for example: B has a.cmm; A and C
    // share b.cmm, so 1.3.0 RC2 puts C before 1.4.0; D has c.cmm. That reads BCAD.
    const struct {
        int column;
        const char* ascending;
    } cases[] = {
        {0, "DCAB"},
        {1, "BCAD"}, // equal paths by version
        {2, "BDCA"}, // no date first; equal dates by version
        {3, "DBCA"}, // equal serial numbers by file, then version
        {4, "DABC"}, // equal states by version
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // Descending must be the exact mirror of ascending. This holds because the last comparison
        // is by version and the four versions differ, so no two rows are equal; rows left equal
        // could keep their order in both directions.
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            host.page->listView()->sortItems(c.column, order);
            std::string ids;
            for (int i = 0; i < 4; ++i)
                ids += utf8(host.row(i)->getEntry().directory.getText());
            std::string expected = c.ascending;
            if (order == Qt::DescendingOrder)
                std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(ids, expected) << (order == Qt::AscendingOrder ? "ascending" : "descending");
        }
    }
}

// The messages shown while the page is validated, answered from a timer.
class Messages : public UpgradePageTest {
protected:
    // The host was built together with the fixture, before these files existed, so the list is
    // filled by the setInstallDir() call at the end. Moving that call up would leave out whatever
    // is written after it.
    void SetUp() override
    {
        // This version's own options, with its settings file beside them, written last.
        writeCmmSettings(D + u"Settings.cmm", u"E4715");
        // The latest of the three dates, which makes this row the default. The other two share an
        // older date and are chosen by select().
        setFileTime(D + u"Settings.cmm", "2022-01-01 12:00");
        writeUserOptions(D + u"Vorn.uopt", {Naming::Path, u"Settings.cmm"});
        writeCmmSettings(WindowsPath(u"C:\\Cmm\\Settings.cmm"), u"E4714");
        setFileTime(WindowsPath(u"C:\\Cmm\\Settings.cmm"), "2020-01-01 12:00");
        installation(u"1.4\\1.4.0", {Naming::Path, u"C:\\Cmm\\Settings.cmm"});
        // Its name does not occur in the data directory, unlike that of C:\Cmm\Settings.cmm, so
        // importing it causes no clash.
        writeCmmSettings(WindowsPath(u"C:\\Other\\Machine.cmm"), u"E4713");
        setFileTime(WindowsPath(u"C:\\Other\\Machine.cmm"), "2020-01-01 12:00");
        installation(u"1.3\\1.3.0", {Naming::Path, u"C:\\Other\\Machine.cmm"});
        host.page->setInstallDir(install);
    }

    // Chooses a row by the path of its settings file. When none matches, the former selection
    // stays, so callers check the selected entry afterwards.
    void select(const char16_t* file)
    {
        for (int i = 0; i < host.page->listView()->topLevelItemCount(); ++i)
            if (host.row(i)->getEntry().settingsFile == WindowsPath(file))
                host.page->listView()->setCurrentItem(host.row(i));
    }

    struct Shown {
        std::string title;
        std::string text;
    };
    // Validates the page with the box's button clicked; the boxes seen.
    bool validate(const char* button, std::vector<Shown>& shown, const char* screenshot = nullptr)
    {
        // The answer has to be in place before validatePage(), which does not return while its
        // message box is open. The callback runs during that call, so its references to the locals
        // and arguments here are still valid.
        ModalAnswers answers;
        answers.then([&](QWidget& window) {
            if (screenshot) {
                EXPECT_TRUE(kvr::test::saveScreenshot(window, screenshot));
            }
            // A window of another class is recorded with an empty text, so the caller's comparison
            // fails instead of the cast result being dereferenced.
            auto* box = qobject_cast<kvr::ui::qt::base::LogMessageBox*>(&window);
            shown.push_back(
                {stdText(window.windowTitle()), box ? stdText(box->getLabel()->getTextLabel()->text()) : ""});
            // The button is looked up by its object name. If there is none, the window is closed,
            // so that a wrong name ends in a failed check and not in a test that hangs.
            if (auto* pushButton = window.findChild<QAbstractButton*>(button))
                pushButton->click();
            else
                window.close();
        });
        return host.page->validatePage();
    }

    PageHost host;
};

TEST_F(Messages, ImportAndActivationAreCheckedBeforeTheRun)
{
    // Both strings are kept as locals because the table holds a pointer into the first one and
    // builds expected texts from both.
    const std::u16string own = (D + u"Settings.cmm").getText();
    const std::u16string machine = (D + u"Machine.cmm").getText();
    const std::string plantedAt = FileSystem::toHostPath(D + u"Machine.cmm");
    // One row per outcome of the validation. Importing is refused when the file already lies in
    // the data directory or its name is taken there; activating asks for a confirmation, and the
    // button pressed decides the result.
    const struct Case {
        const char* name;
        const char16_t* file;
        bool import;
        const char* button;
        bool valid;
        const char* title;     // null: no box
        std::u16string shown;  // a text the box shows
        const char* screenshot;
        // What another user put in the data directory first, at the name of the import.
        enum { Nothing, Folder, Link } planted = Nothing;
    } cases[] = {
        {"a file already in the data directory", own.c_str(), true, "ok", false, "Import CMM Settings",
         u"is already in the default directory", "installer-upgrade-message-3"},
        {"a name the data directory already has", u"C:\\Cmm\\Settings.cmm", true, "ok", false, "Import CMM Settings",
         own + u"' already exists.", "installer-upgrade-message-2"},
        {"a new name", u"C:\\Other\\Machine.cmm", true, "ok", true, nullptr, u"", nullptr},
        {"a folder at the new name", u"C:\\Other\\Machine.cmm", true, "ok", false, "Import CMM Settings",
         machine + u"' already exists.", "installer-upgrade-message-2-folder", Case::Folder},
        {"a link at the new name, to nothing", u"C:\\Other\\Machine.cmm", true, "ok", false, "Import CMM Settings",
         machine + u"' already exists.", nullptr, Case::Link},
        {"activation cancelled", u"C:\\Cmm\\Settings.cmm", false, "cancel", false, "Activate CMM Settings",
         u"will become unusable for previous versions of Vantrel.", "installer-upgrade-message-1"},
        {"activation continued", u"C:\\Cmm\\Settings.cmm", false, "continue", true, "Activate CMM Settings",
         u"'C:\\Cmm\\Settings.cmm'", nullptr},
    };
    // The default row is this version's own file.
    EXPECT_EQ(host.page->selectedEntry()->settingsFile.getText(), own);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.file);
        // select() is silent when it finds nothing, and the case would then run on the row of the
        // case before it.
        ASSERT_EQ(host.page->selectedEntry()->settingsFile, WindowsPath(c.file));
        host.page->modeGroup()->button(c.import ? UpgradeVornPage::ImportMode : UpgradeVornPage::ActivateMode)->click();
        if (c.planted == Case::Folder) {
            ASSERT_EQ(::mkdir(plantedAt.c_str(), 0755), 0);
        } else if (c.planted == Case::Link) {
            // The target does not exist, so a check that follows links would find the name free.
            // The case demands that the link itself counts as something in the way.
            ASSERT_EQ(::symlink("nowhere", plantedAt.c_str()), 0);
        }
        std::vector<Shown> shown;
        EXPECT_EQ(validate(c.button, shown, c.screenshot), c.valid);
        // Frees the name for the next case, whose mkdir or symlink would fail otherwise. For a
        // link this removes the link and not what it points to, and a missing path is no error.
        std::filesystem::remove(plantedAt);
        ASSERT_EQ(shown.size(), c.title ? 1u : 0u);
        if (c.title) {
            EXPECT_EQ(shown[0].title, c.title);
            EXPECT_NE(shown[0].text.find(utf8(c.shown)), std::string::npos) << shown[0].text;
        }
    }
    // Ignoring asks nothing.
    host.page->targetGroup()->button(UpgradeVornPage::IgnoreTarget)->click();
    std::vector<Shown> shown;
    // The last case left ActivateMode on with a row that asks for confirmation, so a box would
    // appear here if the page still looked at the mode.
    EXPECT_TRUE(validate("ok", shown));
    EXPECT_TRUE(shown.empty());
}

} // namespace
