// The installer end to end, in process and offscreen: an installer built as the build
// makes it, the wizard through every page with its boxes answered from timers, the
// installed tree compared with unzip's extraction, the common data directory's ACL
// read by getfacl, the shortcuts read by lnkinfo; failures of every step, the older
// file kept when its replacement fails, and a rerun after the fix.

#include "support/FolderSnapshot.h"
#include "support/InstallerFixture.h"

#include "support/UpgradeFixture.h"

#include "kvr/Messages.h"
#include "kvr/app/install/WindowsDirectoriesTemplate.h"
#include "kvr/app/installer/InstallationPage.h"
#include "kvr/app/installer/InstallationWizard.h"
#include "kvr/app/installer/LinkPage.h"
#include "kvr/app/installer/SelectDirectoryPage.h"
#include "kvr/app/installer/UpgradeVornPage.h"
#include "kvr/os/FileSystem.h"
#include "kvr/ui/qt/widgets/Buttons.h"
#include "kvr/ui/qt/widgets/Label.h"
#include "kvr/ui/qt/widgets/LineEdit.h"
#include "kvr/ui/qt/base/LicenseAgreementWidget.h"
#include "kvr/ui/qt/base/LogMessageBox.h"
#include "kvr/ui/qt/widgets/CompositeLabel.h"

#include "support/FullDisk.h"
#include "support/GuiTestSupport.h"
#include "support/ModalAnswers.h"
#include "support/PlantedSettingsArchive.h"
#include "support/PlantedTree.h"
#include "support/Raises.h"
#include "support/ZipTestSupport.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <set>
#include <stdexcept>
#include <sys/mount.h>

namespace {

using namespace installertest;
using namespace kvr::app::installer;
using kvr::os::FileSystem;
using kvr::os::WindowsPath;
using kvr::test::ModalAnswers;
using kvr::ui::qt::base::LogMessageBox;

const std::string vornBytes = ziptest::randomBytes(300000, 7);
const std::string readmeBytes = ziptest::textBytes(5000);

std::map<std::string, std::string> payload()
{
    return {{"bin/Vorn.exe", vornBytes}, {"docs/Readme.txt", readmeBytes}, {"extra/unused.bin", "not named"}};
}

LinkRecord vantrelLink()
{
    return {u"Vantrel", u"bin\\Vorn.exe", u"/log \"$${PROGRAM_FILES}\"", u"", u"",
            {u"$${DESKTOP}", u"$${PROGRAMS}\\Vantrel"}};
}

// Files of every kind that matters: a source in other letter case, a second record of
// it, attributes 2 and 10, a record that names no entry; an entry no record names.
Script fullScript()
{
    Script script;
    script.agreement = u"Licence of Vantrel";
    script.files = {{u"BIN\\VORN.EXE", u"bin\\Vorn.exe", 2},
                    {u"bin\\Vorn.exe", u"other\\Vorn.exe", 0},
                    {u"docs\\Readme.txt", u"docs\\Readme.txt", 10},
                    {u"missing.dll", u"missing.dll", 0}};
    script.links = {vantrelLink()};
    return script;
}

Script plainScript()
{
    Script script;
    script.files = {{u"bin\\Vorn.exe", u"bin\\Vorn.exe", 2}, {u"docs\\Readme.txt", u"docs\\Readme.txt", 0}};
    return script;
}

QString qtText(const char16_t* text) { return QString::fromStdU16String(text); }

class Installation : public InstallerFixture {
protected:
    void SetUp() override
    {
        if (!haveTool("zip") || !haveTool("unzip"))
            GTEST_SKIP() << "zip and unzip are not installed (scripts/setup installs them)";
    }

    std::unique_ptr<InstallationWizard> makeWizard(const std::u16string& caption = {},
                                                   const UpgradePageFactory& factory = {})
    {
        auto wizard = std::make_unique<InstallationWizard>(WindowsPath(installerPath), caption, nullptr,
                                                           Qt::WindowFlags(), factory);
        wizard->show();
        return wizard;
    }

    // From the directory page to the next one with the directory typed in.
    static void leaveDirectoryPage(InstallationWizard& wizard, const std::u16string& directory)
    {
        ASSERT_EQ(wizard.currentId(), InstallationWizard::DirectoryPageId);
        wizard.directoryPage()->directoryEdit()->setText(directory);
        wizard.next();
    }

    static std::u16string status(InstallationWizard& wizard)
    {
        return wizard.installationPage()->statusLabel()->text().toStdU16String();
    }

    static bool enabled(InstallationWizard& wizard, QWizard::WizardButton which)
    {
        return wizard.button(which)->isEnabled();
    }

    // Answers a log message box with its Ok, keeping its text ("<type> <number>", an
    // empty line, the reason) and a screenshot.
    static ModalAnswers::Answer acceptLogBox(QString* text, const QString& screenshot = {})
    {
        return [text, screenshot](QWidget& window) {
            auto* box = qobject_cast<LogMessageBox*>(&window);
            ASSERT_NE(box, nullptr) << window.metaObject()->className();
            if (text)
                *text = box->getLabel()->getTextLabel()->text();
            if (!screenshot.isEmpty())
                kvr::test::saveScreenshot(*box, screenshot);
            box->findChild<kvr::ui::qt::PushButton*>("ok")->click();
        };
    }

    // Leaves the directory page for C:\Target, answering the box that tells of a search
    // that did not look everywhere by its Ok (the wizard's own, titled "Upgrade
    // Vantrel"), with a screenshot; the lines of the box's text, none without a box.
    static QStringList leaveDirectoryPageToldOfTheSearch(InstallationWizard& wizard, const QString& screenshot)
    {
        ModalAnswers answers;
        QString text;
        answers.then(acceptLogBox(&text, screenshot));
        leaveDirectoryPage(wizard, u"C:\\Target");
        if (answers.seen().empty())
            return {};
        EXPECT_EQ(answers.seen().size(), 1u);
        EXPECT_EQ(answers.seen()[0].caption, "Upgrade Vantrel");
        EXPECT_EQ(answers.seen()[0].parent, &wizard);
        return text.split('\n');
    }

    // The reason the "Information" box shows for the failed step, with a screenshot.
    static QString information(InstallationWizard& wizard, const QString& screenshot = {})
    {
        return informationLines(wizard, screenshot).value(0);
    }

    // The lines under the type and number in the "Information" box's first view: the
    // reason, then what the log keeps behind it.
    static QStringList informationLines(InstallationWizard& wizard, const QString& screenshot = {})
    {
        const QString text = informationText(wizard, screenshot);
        return text.split('\n');
    }

    static QString informationText(InstallationWizard& wizard, const QString& screenshot)
    {
        ModalAnswers answers;
        QString text;
        answers.then(acceptLogBox(&text, screenshot));
        wizard.installationPage()->informationButton()->click();
        EXPECT_EQ(answers.seen().size(), 1u);
        if (answers.seen().empty())
            return {};
        EXPECT_EQ(answers.seen()[0].caption, "Information");
        const qsizetype blank = text.indexOf("\n\n");
        EXPECT_TRUE(text.startsWith("Error ") && blank > 0) << text.toStdString();
        return blank < 0 ? text : text.mid(blank + 2);
    }
};

TEST_F(Installation, ThroughEveryPage)
{
    buildInstaller(fullScript(), payload());
    auto wizard = makeWizard();
    EXPECT_EQ(wizard->windowTitle(), "Vantrel 1.6 - Installer");
    EXPECT_EQ(wizard->size(), QSize(500, 450));
    EXPECT_EQ(wizard->currentId(), InstallationWizard::AgreementPageId);
    EXPECT_FALSE(enabled(*wizard, QWizard::NextButton));
    EXPECT_TRUE(kvr::test::saveScreenshot(*wizard, "installer-wizard-1-agreement"));
    wizard->findChild<kvr::ui::qt::base::LicenseAgreementWidget*>()->setAccepted(true);
    wizard->next();

    EXPECT_TRUE(kvr::test::saveScreenshot(*wizard, "installer-wizard-2-directory"));
    ModalAnswers answers;
    answers.then([](QWidget& box) {
        kvr::test::saveScreenshot(box, "installer-wizard-create-directory");
        qobject_cast<QMessageBox*>(&box)->button(QMessageBox::Yes)->click();
    });
    leaveDirectoryPage(*wizard, u"C:\\Target");
    ASSERT_EQ(wizard->currentId(), InstallationWizard::LinkPageId);
    EXPECT_TRUE(FileSystem::isDirectory(WindowsPath(u"C:\\Target")));
    EXPECT_TRUE(kvr::test::saveScreenshot(*wizard, "installer-wizard-5-links"));

    // Every event pass of the run: the status shown, and Cancel and closing refused.
    std::vector<std::u16string> shown;
    bool cancelOffered = false;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (wizard->currentId() != InstallationWizard::InstallationPageId || !wizard->installationPage()->isRunning())
            return;
        if (shown.empty())
            kvr::test::saveScreenshot(*wizard, "installer-wizard-6-running");
        shown.push_back(status(*wizard));
        cancelOffered |= enabled(*wizard, QWizard::CancelButton) || enabled(*wizard, QWizard::BackButton);
        wizard->reject();
        wizard->close();
    });
    probe.start();
    wizard->next();
    probe.stop();

    ASSERT_EQ(wizard->currentId(), InstallationWizard::FinalPageId) << QString::fromStdU16String(status(*wizard)).toStdString();
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_FALSE(cancelOffered);
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"Installing...\nC:\\Target\\bin\\Vorn.exe",
                                                   u"Installing...\nC:\\Target\\docs\\Readme.txt"}));
    EXPECT_FALSE(enabled(*wizard, QWizard::CancelButton));
    EXPECT_FALSE(enabled(*wizard, QWizard::BackButton));
    EXPECT_TRUE(kvr::test::saveScreenshot(*wizard, "installer-wizard-7-final"));

    // The installed tree is unzip's extraction of the named entries, nothing else.
    ASSERT_LE(run("unzip -q -P '" + password() + "' '" + prefix.host("installer.exe") + "' -d '" +
                  prefix.host("unzipped") + "'"),
              1)
        << read("tool.log");
    EXPECT_EQ(filesBelow("Target"), (std::vector<std::string>{"bin/Vorn.exe", "docs/Readme.txt"}));
    for (const char* file : {"bin/Vorn.exe", "docs/Readme.txt"})
        EXPECT_EQ(read(std::string("Target/") + file), read(std::string("unzipped/") + file)) << file;
    EXPECT_EQ(modeOf("Target/bin/Vorn.exe") & 0222, 0u);
    EXPECT_NE(modeOf("Target/docs/Readme.txt") & 0200, 0u);

    const std::string commonData = FileSystem::toHostPath(FileSystem::getCommonAppDataDirectory() + std::u16string(u"Vantrel"));
    if (haveTool("getfacl")) {
        ASSERT_EQ(run("getfacl -p '" + commonData + "'"), 0) << read("tool.log");
        EXPECT_NE(read("tool.log").find("default:group:users:rwx"), std::string::npos) << read("tool.log");
    }

    const kvr::app::install::WindowsDirectoriesTemplate directories(WindowsPath(u"C:\\Target"));
    for (const char16_t* folder : {u"$${DESKTOP}", u"$${PROGRAMS}\\Vantrel"}) {
        const std::string lnk = FileSystem::toHostPath(directories.expand(WindowsPath(folder), false) +
                                                       std::u16string(u"Vantrel.lnk"));
        if (!haveTool("lnkinfo")) {
            EXPECT_TRUE(FileSystem::isFile(FileSystem::fromHostPath(lnk)));
            continue;
        }
        ASSERT_EQ(run("lnkinfo '" + lnk + "'"), 0) << read("tool.log");
        const std::string report = read("tool.log");
        EXPECT_NE(report.find("C:\\Target\\bin\\Vorn.exe"), std::string::npos) << report;
        EXPECT_NE(report.find("Starts Vantrel"), std::string::npos) << report;
    }
}

TEST_F(Installation, ClosingTheFinalPageFinishesAsFinishDoesAndClosingEarlierCancels)
{
    buildInstaller(plainScript(), payload());
    makeDirectory("Target");
    const struct {
        const char* name;
        std::function<void(InstallationWizard&)> close;
    } ways[] = {
        {"Escape", [](InstallationWizard& wizard) { QTest::keyClick(&wizard, Qt::Key_Escape); }},
        {"the window's close button", [](InstallationWizard& wizard) { wizard.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        std::vector<int> finished;
        auto wizard = makeWizard();
        QObject::connect(wizard.get(), &QDialog::finished, [&](int result) { finished.push_back(result); });
        way.close(*wizard);
        EXPECT_FALSE(wizard->isVisible());
        EXPECT_EQ(finished, std::vector<int>{QDialog::Rejected});

        finished.clear();
        wizard = makeWizard();
        QObject::connect(wizard.get(), &QDialog::finished, [&](int result) { finished.push_back(result); });
        leaveDirectoryPage(*wizard, u"C:\\Target");
        ASSERT_EQ(wizard->currentId(), InstallationWizard::FinalPageId);
        way.close(*wizard);
        EXPECT_FALSE(wizard->isVisible());
        EXPECT_EQ(finished, std::vector<int>{QDialog::Accepted});
    }
}

TEST_F(Installation, TheWindowTitleTakesTheCommandLineCaptionFirst)
{
    const struct {
        const char16_t* commandLine;
        const char16_t* script;
        const char16_t* title;
    } cases[] = {
        {u"", u"Vantrel 1.6", u"Vantrel 1.6 - Installer"},
        {u"Other \u00E9", u"Vantrel 1.6", u"Other \u00E9 - Installer"},
        {u"", u"", u" - Installer"},
        {u"", u"%1 Setup", u"%1 Setup - Installer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.title).toStdString());
        Script script = plainScript();
        script.caption = c.script;
        buildInstaller(script, payload());
        auto wizard = makeWizard(c.commandLine);
        EXPECT_EQ(wizard->windowTitle(), qtText(c.title));
        // Without agreement the wizard starts on the directory page.
        EXPECT_EQ(wizard->currentId(), InstallationWizard::DirectoryPageId);
        EXPECT_FALSE(wizard->agreementPage());
        EXPECT_FALSE(wizard->linkPage());
    }
}

TEST_F(Installation, AnInstallerWithoutScriptIsRefused)
{
    write("installer.exe", "MZ no payload", 0755);
    EXPECT_TRUE(testsupport::raisedBy([&] { makeWizard(); }));
}

TEST_F(Installation, TheDirectoryPageStaysWhenTheDirectoryIsNotMade)
{
    buildInstaller(plainScript(), payload());
    auto wizard = makeWizard();
    {
        ModalAnswers answers;
        answers.click(QMessageBox::No);
        leaveDirectoryPage(*wizard, u"C:\\Declined");
        EXPECT_EQ(answers.seen().size(), 1u);
        EXPECT_EQ(wizard->currentId(), InstallationWizard::DirectoryPageId);
        EXPECT_FALSE(FileSystem::exists(WindowsPath(u"C:\\Declined")));
    }
    write("AFile", "a file, not a folder");
    ModalAnswers answers;
    QString shown;
    answers.click(QMessageBox::Yes).then(acceptLogBox(&shown, "installer-wizard-error-box"));
    leaveDirectoryPage(*wizard, u"C:\\AFile");
    ASSERT_EQ(answers.seen().size(), 2u);
    EXPECT_EQ(answers.seen()[0].text, "The directory does not exist, do you want to create it?");
    EXPECT_EQ(answers.seen()[1].caption, "Error");
    EXPECT_TRUE(shown.startsWith("Error ")) << shown.toStdString();
    EXPECT_EQ(wizard->currentId(), InstallationWizard::DirectoryPageId);
}

// --- failures of the copy step --------------------------------------------------------

// Mounts a tmpfs on the host folder; false where mounting is not allowed.
bool mountTmpfs(const std::string& folder, unsigned long flags = 0)
{
    return ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | flags, "size=4m") == 0;
}

TEST_F(Installation, AFailedCopyKeepsTheOlderFileAndARerunSucceeds)
{
    const std::string olderBytes = "the older installation's Vorn.exe";
    struct Case {
        const char* name;
        std::function<bool()> breakIt; // false: the case cannot be set up here
        std::function<void()> mendIt;
        QString reason;
        QString otherReason; // also accepted
        QStringList details = {}; // the lines under the reason, when given
    };
    std::unique_ptr<testsupport::FullDisk> disk;
    const Case cases[] = {
        {"full disk",
         [&] {
             disk = std::make_unique<testsupport::FullDisk>(prefix.host("Target/bin"), 64 * 1024);
             return true;
         },
         [&] { disk.reset(); },
         "Error writing data to a file.",
         {},
         // The destination that could not be written, and why.
         {"C:\\Target\\bin\\Vorn.exe", "There is not enough space on the disk."}},
        {"read-only target",
         [&] {
             if (!mountTmpfs(prefix.host("Target/bin")))
                 return false;
             write("Target/bin/Vorn.exe", olderBytes, 0444);
             return ::mount(nullptr, prefix.host("Target/bin").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
         },
         [&] { ::umount2(prefix.host("Target/bin").c_str(), MNT_DETACH); },
         {},
         {}},
        {"entry under another password",
         [&] {
             pack("bin/Vorn.exe", "0123456789ABCDEF0123456789ABCDEF");
             appendPayload();
             return true;
         },
         [&] { buildInstaller(plainScript(), payload()); }, "Bad password.", "Corrupt zip file."},
        {"flipped byte",
         [&] {
             flipByteOfEntry("bin/Vorn.exe");
             return true;
         },
         [&] { buildInstaller(plainScript(), payload()); },
         "Corrupt zip file.",
         {}},
    };
    bool first = true;
    for (unsigned threads : {1u, 4u})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(threads);
            run("chmod -R u+w '" + prefix.host("Target") + "'; rm -rf '" + prefix.host("Target") + "'");
            makeDirectory("Target");
            makeDirectory("Target/bin");
            buildInstaller(plainScript(), payload());
            if (!c.breakIt()) {
                std::cout << "[ SKIPPED  ] " << c.name << ": mounting is not allowed here\n";
                continue;
            }
            if (!exists("Target/bin/Vorn.exe"))
                write("Target/bin/Vorn.exe", olderBytes, 0444);
            auto wizard = makeWizard();
            wizard->installationPage()->setCopyThreads(threads);
            leaveDirectoryPage(*wizard, u"C:\\Target");

            ASSERT_EQ(wizard->currentId(), InstallationWizard::InstallationPageId);
            EXPECT_EQ(status(*wizard), u"Installation failed.");
            EXPECT_TRUE(wizard->installationPage()->informationButton()->isVisible());
            EXPECT_TRUE(enabled(*wizard, QWizard::BackButton));
            EXPECT_FALSE(enabled(*wizard, QWizard::NextButton));
            EXPECT_TRUE(enabled(*wizard, QWizard::CancelButton));
            EXPECT_EQ(read("Target/bin/Vorn.exe"), olderBytes);
            EXPECT_EQ(modeOf("Target/bin/Vorn.exe"), 0444u);
            EXPECT_EQ(filesBelow("Target/bin"), std::vector<std::string>{"Vorn.exe"});
            // Read ahead, but nothing of the entry after the failing one stays.
            EXPECT_FALSE(exists("Target/docs"));
            if (first) {
                EXPECT_TRUE(kvr::test::saveScreenshot(*wizard, "installer-wizard-6-failed"));
            }
            const QStringList lines = informationLines(*wizard, first ? "installer-wizard-information-box" : QString());
            const QString reason = lines.value(0);
            if (!c.reason.isEmpty()) {
                EXPECT_TRUE(reason == c.reason || (!c.otherReason.isEmpty() && reason == c.otherReason))
                    << reason.toStdString();
            }
            if (!c.details.isEmpty()) {
                EXPECT_EQ(lines.mid(1), c.details) << lines.join('|').toStdString();
            }
            first = false;

            c.mendIt();
            wizard->back();
            ASSERT_EQ(wizard->currentId(), InstallationWizard::DirectoryPageId);
            wizard->next();
            ASSERT_EQ(wizard->currentId(), InstallationWizard::FinalPageId) << c.name;
            EXPECT_EQ(read("Target/bin/Vorn.exe"), vornBytes);
            EXPECT_EQ(modeOf("Target/bin/Vorn.exe") & 0222, 0u);
            EXPECT_EQ(read("Target/docs/Readme.txt"), readmeBytes);
        }
}

TEST_F(Installation, AReadOnlyOlderFileIsReplacedAndKeepsReadOnlyOnlyForAttributes2)
{
    buildInstaller(plainScript(), payload());
    makeDirectory("Target");
    makeDirectory("Target/bin");
    makeDirectory("Target/docs");
    write("Target/bin/Vorn.exe", "old", 0444);
    write("Target/docs/Readme.txt", "old", 0444);
    auto wizard = makeWizard();
    leaveDirectoryPage(*wizard, u"C:\\Target");
    ASSERT_EQ(wizard->currentId(), InstallationWizard::FinalPageId);
    EXPECT_EQ(read("Target/bin/Vorn.exe"), vornBytes);
    EXPECT_EQ(modeOf("Target/bin/Vorn.exe") & 0222, 0u);
    EXPECT_EQ(read("Target/docs/Readme.txt"), readmeBytes);
    EXPECT_NE(modeOf("Target/docs/Readme.txt") & 0200, 0u);
    EXPECT_EQ(status(*wizard), u"All files have been copied.");
}

// The payload is read on several threads, ahead of the entry being installed. A
// failure in the middle stops where it is: the entries before it are installed, one
// event pass each with its status, and of the entries after it, though already read,
// nothing stays: no file, no folder made for them, and an older read-only file keeps
// its bytes and its flag.
TEST_F(Installation, AFailureInTheMiddleLeavesNothingOfTheLaterEntries)
{
    Script script;
    script.files = {{u"bin\\Vorn.exe", u"bin\\Vorn.exe", 2},
                    {u"data\\Table.bin", u"data\\Table.bin", 0},
                    {u"lib\\a.dll", u"lib\\a.dll", 0},
                    {u"lib\\deep\\b.dll", u"lib\\deep\\b.dll", 2}};
    const std::map<std::string, std::string> entries = {{"bin/Vorn.exe", vornBytes},
                                                        {"data/Table.bin", ziptest::randomBytes(50000, 3)},
                                                        {"lib/a.dll", ziptest::randomBytes(70000, 4)},
                                                        {"lib/deep/b.dll", ziptest::textBytes(9000)}};
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        run("chmod -R u+w '" + prefix.host("Target") + "'; rm -rf '" + prefix.host("Target") + "'");
        makeDirectory("Target");
        makeDirectory("Target/lib");
        write("Target/lib/a.dll", "older a.dll", 0444);
        buildInstaller(script, entries);
        flipByteOfEntry("data/Table.bin");

        auto wizard = makeWizard();
        wizard->installationPage()->setCopyThreads(threads);
        std::vector<std::u16string> shown;
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (wizard->currentId() == InstallationWizard::InstallationPageId && wizard->installationPage()->isRunning())
                shown.push_back(status(*wizard));
        });
        probe.start();
        leaveDirectoryPage(*wizard, u"C:\\Target");
        probe.stop();

        ASSERT_EQ(wizard->currentId(), InstallationWizard::InstallationPageId);
        EXPECT_EQ(status(*wizard), u"Installation failed.");
        EXPECT_EQ(information(*wizard).toStdString(), "Corrupt zip file.");
        EXPECT_EQ(shown, (std::vector<std::u16string>{u"Installing...\nC:\\Target\\bin\\Vorn.exe",
                                                       u"Installing...\nC:\\Target\\data\\Table.bin"}));
        EXPECT_EQ(read("Target/bin/Vorn.exe"), vornBytes);
        EXPECT_EQ(modeOf("Target/bin/Vorn.exe") & 0222, 0u);
        EXPECT_EQ(filesBelow("Target"), (std::vector<std::string>{"bin/Vorn.exe", "lib/a.dll"}));
        EXPECT_EQ(read("Target/lib/a.dll"), "older a.dll");
        EXPECT_EQ(modeOf("Target/lib/a.dll"), 0444u);
        EXPECT_FALSE(exists("Target/lib/deep"));
    }
}

// --- the upgrade page and the other steps ------------------------------------------

class WithUpgradePage : public Installation {
protected:
    UpgradePageFactory factory()
    {
        return [this](QWidget* parent) {
            upgrade = new FakeUpgradePage(parent);
            if (configure)
                configure(*upgrade);
            return upgrade;
        };
    }
    FakeUpgradePage* upgrade = nullptr;
    std::function<void(FakeUpgradePage&)> configure;
};

TEST_F(WithUpgradePage, ThePageIsSkippedWhenNoUpgradeIsNeeded)
{
    const struct {
        const char* name;
        bool links;
        bool needed;
        int next;
    } cases[] = {
        {"needed", true, true, InstallationWizard::UpgradePageId},
        {"not needed, shortcuts follow", true, false, InstallationWizard::LinkPageId},
        {"not needed, no shortcuts: the run", false, false, InstallationWizard::FinalPageId},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Script script = plainScript();
        script.upgrade = true;
        if (c.links)
            script.links = {vantrelLink()};
        buildInstaller(script, payload());
        makeDirectory("Target");
        configure = [&](FakeUpgradePage& page) { page.needed = c.needed; };
        auto wizard = makeWizard({}, factory());
        ASSERT_TRUE(wizard->upgradePage());
        EXPECT_EQ(wizard->upgradePage()->objectName(), "upgradeVornPage");
        leaveDirectoryPage(*wizard, u"C:\\Target");
        EXPECT_EQ(wizard->currentId(), c.next);
        EXPECT_EQ(upgrade->directories, std::vector<std::u16string>{u"C:\\Target"});
        // The settings step runs whether the page was shown or not.
        EXPECT_EQ(upgrade->upgrades, c.next == InstallationWizard::FinalPageId ? 1 : 0);
        if (c.needed) {
            // Back, another directory without earlier installations: skipped now.
            wizard->back();
            upgrade->needed = false;
            wizard->next();
            EXPECT_EQ(wizard->currentId(), InstallationWizard::LinkPageId);
        }
        run("rm -rf '" + prefix.host("Target") + "'");
    }
}

TEST_F(WithUpgradePage, AFailingSearchShowsTheErrorAndStaysOnTheDirectoryPage)
{
    Script script = plainScript();
    script.upgrade = true;
    buildInstaller(script, payload());
    makeDirectory("Target");
    configure = [](FakeUpgradePage& page) {
        page.failSetInstallDir = [] {
            throw kvr::Exception(kvr::LogTextBase(&kvr::cat::MSG_WrongFormat),
                                 KVR_SITE(kvr::cat::FNC_write, kvr::cat::CLS_Log));
        };
    };
    auto wizard = makeWizard({}, factory());
    ModalAnswers answers;
    QString shown;
    answers.then(acceptLogBox(&shown));
    leaveDirectoryPage(*wizard, u"C:\\Target");
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].caption, "Error");
    EXPECT_TRUE(shown.endsWith("\n\nWrong format.")) << shown.toStdString();
    EXPECT_EQ(wizard->currentId(), InstallationWizard::DirectoryPageId);
}

TEST_F(WithUpgradePage, AFailingStepShowsItsMessageAndEndsTheRun)
{
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        const char16_t* message;
        const char* reason;
        bool copied;
        int upgrades;
    };
    const Case cases[] = {
        {"common data directory",
         [&] {
             makeDirectory("ProgramData");
             write("ProgramData/Vantrel", "a file where the folder belongs");
         },
         u"Could not configure common data directory.", "", false, 0},
        {"common data directory, a link to a folder outside",
         [&] {
             makeDirectory("ProgramData");
             makeDirectory("outside");
             ASSERT_EQ(run("getfacl -p '" + prefix.host("outside") + "' >'" + prefix.host("before.acl") + "'"), 0);
             ASSERT_EQ(::symlink(prefix.host("outside").c_str(), prefix.host("ProgramData/Vantrel").c_str()), 0);
         },
         u"Could not configure common data directory.", "Error creating directory 'C:\\ProgramData\\Vantrel'.", false,
         0},
        {"settings, framework error",
         [&] {
             configure = [](FakeUpgradePage& page) {
                 page.failUpgrade = [] {
                     throw kvr::Exception(kvr::LogTextBase(&kvr::cat::MSG_WrongFormat),
                                          KVR_SITE(kvr::cat::FNC_write, kvr::cat::CLS_Log));
                 };
             };
         },
         u"Could not upgrade the settings.", "", true, 1},
        {"settings, another exception",
         [&] {
             configure = [](FakeUpgradePage& page) { page.failUpgrade = [] { throw std::runtime_error("disk gone"); }; };
         },
         u"Could not upgrade the settings.", "The step ended with an unexpected error: disk gone", true, 1},
        {"shortcuts",
         [&] {
             const kvr::app::install::WindowsDirectoriesTemplate directories(WindowsPath(u"C:\\Target"));
             FileSystem::createPath(directories.expand(WindowsPath(u"$${DESKTOP}\\Vantrel.lnk"), false));
         },
         u"Could not create shortcuts.", "", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run("rm -rf '" + prefix.host("Target") + "' '" + prefix.host("ProgramData") + "' '" + prefix.host("users") + "'");
        Script script = plainScript();
        script.upgrade = true;
        script.links = {vantrelLink()};
        buildInstaller(script, payload());
        makeDirectory("Target");
        configure = {};
        c.breakIt();
        auto wizard = makeWizard({}, factory());
        leaveDirectoryPage(*wizard, u"C:\\Target");
        ASSERT_EQ(wizard->currentId(), InstallationWizard::LinkPageId);
        wizard->next();
        ASSERT_EQ(wizard->currentId(), InstallationWizard::InstallationPageId);
        EXPECT_EQ(status(*wizard), c.message);
        EXPECT_EQ(exists("Target/bin/Vorn.exe"), c.copied);
        EXPECT_EQ(upgrade->upgrades, c.upgrades);
        EXPECT_TRUE(enabled(*wizard, QWizard::BackButton));
        EXPECT_FALSE(enabled(*wizard, QWizard::NextButton));
        const QString reason = information(*wizard);
        if (*c.reason) {
            EXPECT_EQ(reason, QString::fromLatin1(c.reason));
        }
        if (exists("outside")) {
            // Behind the reason, the box names the link.
            EXPECT_TRUE(informationLines(*wizard).contains(
                "'C:\\ProgramData\\Vantrel' is a symbolic link in a folder that every user may write to; it is not "
                "followed."))
                << informationLines(*wizard).join('|').toStdString();
        }
        // The box shows the same report again.
        EXPECT_EQ(information(*wizard), reason);
        if (exists("outside")) {
            // The folder the link pointed to keeps its access list.
            ASSERT_EQ(run("getfacl -p '" + prefix.host("outside") + "' >'" + prefix.host("after.acl") + "'"), 0);
            EXPECT_EQ(read("after.acl"), read("before.acl"));
            EXPECT_EQ(filesBelow("outside"), std::vector<std::string>{});
            run("rm -rf '" + prefix.host("outside") + "'");
        }
    }
}

// An earlier installation whose CMM settings lie outside its data directory: the
// upgrade page asks what to take.
void writeInstallationToChooseFrom()
{
    const WindowsPath cmmFile(u"C:\\Cmm\\Settings.cmm");
    upgradetest::writeCmmSettings(cmmFile, u"E4714");
    upgradetest::writeUserOptions(getProductDataRoot() + u"1.4" + u"1.4.0" + u"Vorn.uopt",
                                  {upgradetest::Naming::Path, cmmFile.getText()});
}

TEST_F(Installation, TheWizardShowsTheUpgradePageWhenTheUserMustChoose)
{
    Script script = plainScript();
    script.upgrade = true;
    buildInstaller(script, payload());
    makeDirectory("Target");
    writeInstallationToChooseFrom();
    auto wizard = makeWizard();
    leaveDirectoryPage(*wizard, u"C:\\Target");
    EXPECT_EQ(wizard->currentId(), InstallationWizard::UpgradePageId);
    EXPECT_TRUE(kvr::test::saveScreenshot(*wizard, "installer-wizard-3-upgrade"));
}

// The earlier installation's user options name a CMM settings file of the
// administrator's alone (0600). What is taken over, every local user can read, so the
// entry is not offered for use, and the upgrade page says why: the row's tip and the line
// below the list name the file that not every local user may read. Next stays off on
// that row; ignoring the earlier installation installs, with nothing of the file taken.
TEST_F(Installation, TheUpgradePageTellsWhyAPrivateSettingsFileIsNotOffered)
{
    Script script = plainScript();
    script.upgrade = true;
    buildInstaller(script, payload());
    makeDirectory("Target");
    writeInstallationToChooseFrom();
    ASSERT_EQ(::chmod(prefix.host("Cmm/Settings.cmm").c_str(), 0600), 0);
    auto wizard = makeWizard();
    leaveDirectoryPage(*wizard, u"C:\\Target");
    ASSERT_EQ(wizard->currentId(), InstallationWizard::UpgradePageId);
    auto* page = dynamic_cast<UpgradeVornPage*>(wizard->upgradePage());
    ASSERT_TRUE(page);
    const PreviousInstallation* entry = page->selectedEntry();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->state, Corrupt);
    const QString reason = "Not every local user may read 'C:\\Cmm\\Settings.cmm'. What is taken over becomes "
                           "readable by every local user, so that file is not taken over.";
    EXPECT_FALSE(page->reasonLabel()->isHidden());
    EXPECT_EQ(page->reasonLabel()->text(), reason);
    const auto* row = dynamic_cast<const UpgradeVornPage::UpgradeVornListViewItem*>(entry->listItem);
    ASSERT_TRUE(row);
    EXPECT_EQ(QString::fromStdU16String(row->getToolTipText(4)), "CMM settings file is corrupt\n" + reason);
    EXPECT_FALSE(enabled(*wizard, QWizard::NextButton));
    EXPECT_TRUE(kvr::test::saveScreenshot(*wizard, "installer-wizard-3-upgrade-private-file"));

    page->targetGroup()->button(UpgradeVornPage::IgnoreTarget)->click();
    ASSERT_TRUE(enabled(*wizard, QWizard::NextButton));
    wizard->next();
    ASSERT_EQ(wizard->currentId(), InstallationWizard::FinalPageId)
        << QString::fromStdU16String(status(*wizard)).toStdString();
    EXPECT_FALSE(FileSystem::exists(getDataDirectory() + u"Settings.cmm"));
    EXPECT_FALSE(FileSystem::exists(getDataDirectory() + u"Vorn.uopt"));
}

// A local user plants, beside the administrator's installation in "1.4\1.4.0", 1,000
// empty files named "*.uopt": in the data root, or in that very data directory with
// names that sort before its "Vorn.uopt", there with names of 200 bytes as well, more
// than the search keeps of one folder (that bound lowered to 64 KiB here). The wizard
// still offers that installation on the upgrade page, selected, tells what the search
// did not examine, and the run takes its settings over into the data directory of the
// version being installed.
TEST_F(Installation, WhatIsPlantedBesideAnInstallationDoesNotHideIt)
{
    Script script = plainScript();
    script.upgrade = true;
    buildInstaller(script, payload());
    SearchBounds bounds;
    bounds.listingBytes = 64u << 10;
    const UpgradePageFactory factory = [&](QWidget* parent) { return new UpgradeVornPage(parent, bounds); };
    const struct {
        const char* name;
        const char* folder;
        std::string archiveStem;
        int longNames;
        std::size_t offered;
        // The box's lines after the type and number; none when no box is shown.
        std::vector<std::string> told;
        const char* screenshot;
    } cases[] = {
        {"1,000 empty archives in the data root", "ProgramData/Vantrel", "", 0, 1, {}, ""},
        {"1,000 empty archives sorting before Vorn.uopt in its data directory",
         "ProgramData/Vantrel/1.4/1.4.0",
         "A",
         0,
         1000,
         {"it reached its bound of 1000 user-options archives read, far more than any installation needs."},
         ""},
        {"and names of 200 bytes past the bytes the search keeps of a folder",
         "ProgramData/Vantrel/1.4/1.4.0",
         "A",
         400,
         1,
         {"it reached its bound of 65536 bytes of names in one folder, far more than any installation needs.",
          "Only the installations found are offered.",
          "The names in the folder 'C:\\ProgramData\\Vantrel\\1.4\\1.4.0' take more than 65536 bytes; the "
          "folder is not walked."},
         "installer-search-folder-left-out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run("rm -rf '" + prefix.host("Target") + "' '" + prefix.host("ProgramData") + "' '" + prefix.host("Cmm") + "'");
        makeDirectory("Target");
        writeInstallationToChooseFrom();
        for (int i = 0; i < 1000; ++i)
            write(std::string(c.folder) + "/" + c.archiveStem + std::to_string(1000 + i) + ".uopt", "");
        ASSERT_TRUE(testsupport::plantNames(prefix.host(c.folder), c.longNames, 200, "B", ".uopt"));
        auto wizard = makeWizard({}, factory);
        const QStringList lines = leaveDirectoryPageToldOfTheSearch(*wizard, QString::fromLatin1(c.screenshot));
        ASSERT_EQ(lines.empty(), c.told.empty()) << lines.join('\n').toStdString();
        for (const std::string& line : c.told)
            EXPECT_TRUE(lines.contains(QString::fromStdString(line))) << lines.join('\n').toStdString();
        ASSERT_EQ(wizard->currentId(), InstallationWizard::UpgradePageId);
        const auto* page = dynamic_cast<UpgradeVornPage*>(wizard->upgradePage());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->getInstallations().size(), c.offered);
        ASSERT_TRUE(page->selectedEntry());
        EXPECT_EQ(page->selectedEntry()->directory, getProductDataRoot() + u"1.4" + u"1.4.0");
        EXPECT_EQ(page->selectedEntry()->state, Usable);
        wizard->next();
        ASSERT_EQ(wizard->currentId(), InstallationWizard::FinalPageId)
            << QString::fromStdU16String(status(*wizard)).toStdString();
        const WindowsPath data = getDataDirectory();
        EXPECT_EQ(upgradetest::hostBytes(data + u"Settings.cmm"),
                  upgradetest::hostBytes(WindowsPath(u"C:\\Cmm\\Settings.cmm")));
        const auto settings = upgradetest::readUserOptions(data + u"Vorn.uopt");
        const auto* named =
            dynamic_cast<const kvr::base::StorableWindowsPath*>(settings->getStorable(u"0008:0002").get());
        ASSERT_TRUE(named);
        EXPECT_EQ(named->getPath(), data + u"Settings.cmm");
    }
}

// A search for earlier installations that stops at a bound is told in a box after the
// directory page, naming the data root, the bound with its number, and that what was
// found is offered, also when nothing was found; the wizard then goes on as it would
// have. Here the folders it opens are lowered to 50, below 60 planted in the data root,
// and the bytes of the central directories it lists to 2,000, which an archive of 50
// entries planted beside the installation passes: the archives' own message, naming that
// archive, reaches the box too. A search that looked everywhere shows no box.
TEST_F(Installation, AStoppedSearchIsToldAfterTheDirectoryPage)
{
    Script script = plainScript();
    script.upgrade = true;
    buildInstaller(script, payload());
    SearchBounds fewFolders;
    fewFolders.folderOpenings = 50;
    SearchBounds smallDirectories;
    smallDirectories.directoryBytes = 2000;
    const auto plantFolders = [&](int count) {
        for (int i = 0; i < count; ++i)
            makeDirectory("ProgramData/Vantrel/f" + std::to_string(i));
    };
    const auto plantManyEntries = [&] {
        std::vector<testsupport::PlantedEntry> entries = {
            {"__manifest__.xml", testsupport::deflatedDocument(testsupport::manifestDocument())}};
        for (int i = 0; i < 50; ++i)
            entries.push_back({"padding " + std::to_string(i), testsupport::deflatedDocument({})});
        makeDirectory("ProgramData/Vantrel/1.4/1.4.1");
        write("ProgramData/Vantrel/1.4/1.4.1/Vorn.uopt", testsupport::plantedArchive(entries));
    };
    const std::string foldersOpened =
        "it reached its bound of 50 folders opened, far more than any installation needs.";
    const struct {
        const char* name;
        bool installation; // one to choose from, in "1.4\1.4.0"
        std::function<void()> plant;
        const SearchBounds& bounds;
        // The lines after the first one of the reason; none when no box is shown.
        std::vector<std::string> told;
        int next;
        const char* screenshot;
    } cases[] = {
        {"an installation found",
         true,
         [&] { plantFolders(60); },
         fewFolders,
         {foldersOpened, "Only the installations found are offered."},
         InstallationWizard::UpgradePageId,
         "installer-search-stopped"},
        {"nothing found",
         false,
         [&] { plantFolders(60); },
         fewFolders,
         {foldersOpened, "Only the installations found are offered."},
         InstallationWizard::FinalPageId,
         "installer-search-stopped-nothing-found"},
        {"the search looked everywhere",
         true,
         [&] { plantFolders(40); },
         fewFolders,
         {},
         InstallationWizard::UpgradePageId,
         ""},
        {"an archive of a directory too large",
         true,
         plantManyEntries,
         smallDirectories,
         {"it reached its bound of 2000 bytes of central directories of the settings archives it reads, far more "
          "than any installation needs.",
          "Only the installations found are offered.",
          "The settings archives read together may list 262144 entries in 2000 bytes of their central directories; "
          "the directory of 'C:\\ProgramData\\Vantrel\\1.4\\1.4.1\\Vorn.uopt' holds more than is left, and "
          "the archive is not read."},
         InstallationWizard::UpgradePageId,
         "installer-search-stopped-directory-bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run("rm -rf '" + prefix.host("Target") + "' '" + prefix.host("ProgramData") + "' '" + prefix.host("Cmm") + "'");
        makeDirectory("Target");
        if (c.installation)
            writeInstallationToChooseFrom();
        else
            FileSystem::createPath(getProductDataRoot());
        c.plant();
        const UpgradePageFactory factory = [&](QWidget* parent) { return new UpgradeVornPage(parent, c.bounds); };
        auto wizard = makeWizard({}, factory);
        const QStringList lines = leaveDirectoryPageToldOfTheSearch(*wizard, QString::fromLatin1(c.screenshot));
        QStringList expected;
        if (!c.told.empty())
            expected = {"Warning 0095.1006", "",
                        "The search for earlier installations below 'C:\\ProgramData\\Vantrel' did not look "
                        "everywhere:"};
        for (const std::string& line : c.told)
            expected.append(QString::fromStdString(line));
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(wizard->currentId(), c.next);
        const auto* page = dynamic_cast<UpgradeVornPage*>(wizard->upgradePage());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->getInstallations().size(), c.installation ? 1u : 0u);
    }
}

// Another user planted a link at 1.5 in the data root, to a folder of someone else's
// that holds files named as the settings step names its own. The step leaves the
// settings out and says so in a warning box that names the link; nothing in that
// folder changes, and the run goes on to the shortcuts and the final page.
TEST_F(Installation, ALinkBelowTheDataRootIsNamedInAWarningAndTheRunGoesOn)
{
    Script script = plainScript();
    script.upgrade = true;
    script.links = {vantrelLink()};
    buildInstaller(script, payload());
    makeDirectory("Target");
    writeInstallationToChooseFrom();
    makeDirectory("outside");
    makeDirectory("outside/1.5.0");
    // Nothing would stand in the way of the import through the link.
    for (const std::string folder : {"outside", "outside/1.5.0"}) {
        write(folder + "/Vorn.uopt", "outside options");
        write(folder + "/Tools.calib", "outside calibration");
    }
    write("outside/Settings.cmm", "outside machine", 0444);
    const auto before = testsupport::snapshotTree(prefix.host("outside"));
    ASSERT_EQ(::symlink(prefix.host("outside").c_str(), prefix.host("ProgramData/Vantrel/1.5").c_str()), 0);

    auto wizard = makeWizard();
    leaveDirectoryPage(*wizard, u"C:\\Target");
    ASSERT_EQ(wizard->currentId(), InstallationWizard::UpgradePageId);
    wizard->next();
    ASSERT_EQ(wizard->currentId(), InstallationWizard::LinkPageId);
    ModalAnswers answers;
    QString shown;
    answers.then(acceptLogBox(&shown, "installer-settings-step-link"));
    wizard->next();
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].caption, "Warning");
    EXPECT_TRUE(shown.startsWith("Warning 0095.1014")) << shown.toStdString();
    EXPECT_TRUE(shown.split('\n').contains("'C:\\ProgramData\\Vantrel\\1.5' is a symbolic link in a folder that "
                                           "every user may write to; it is not followed."))
        << shown.toStdString();
    EXPECT_EQ(wizard->currentId(), InstallationWizard::FinalPageId);
    EXPECT_EQ(testsupport::snapshotTree(prefix.host("outside")), before);
    EXPECT_TRUE(exists("Target/bin/Vorn.exe"));
    EXPECT_TRUE(FileSystem::exists(FileSystem::getSpecialFolder(kvr::os::FolderDesktopDirectory) + u"Vantrel.lnk"));
}

// Another user made the data directory of the version being installed and put a folder
// at the name of its user options. Through the wizard, with "&Import CMM Settings" and
// with "I&gnore Previous Installation": the run moves that folder aside, as it was,
// takes the settings over (or forgets them) without a box, makes the shortcuts and
// reaches its final page.
TEST_F(Installation, AFolderAtTheUserOptionsIsMovedAsideAndTheRunGoesOn)
{
    Script script = plainScript();
    script.upgrade = true;
    script.links = {vantrelLink()};
    buildInstaller(script, payload());
    const WindowsPath data = getDataDirectory();
    for (const bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "ignore" : "import");
        const std::string choice = ignore ? "ignore" : "import";
        run("rm -rf '" + prefix.host("Target") + "' '" + prefix.host("ProgramData") + "' '" + prefix.host("users") +
            "'");
        makeDirectory("Target");
        writeInstallationToChooseFrom();
        upgradetest::writeHostBytes(data + u"Vorn.uopt" + u"inside", "the user's file");

        auto wizard = makeWizard();
        leaveDirectoryPage(*wizard, u"C:\\Target");
        ASSERT_EQ(wizard->currentId(), InstallationWizard::UpgradePageId);
        if (ignore)
            dynamic_cast<UpgradeVornPage&>(*wizard->upgradePage())
                .targetGroup()
                ->button(UpgradeVornPage::IgnoreTarget)
                ->click();
        EXPECT_TRUE(kvr::test::saveScreenshot(
            *wizard, QString::fromStdString("installer-folder-at-options-" + choice + "-3-upgrade")));
        wizard->next();
        ASSERT_EQ(wizard->currentId(), InstallationWizard::LinkPageId);
        ModalAnswers answers;
        answers.then(acceptLogBox(nullptr));
        wizard->next();
        EXPECT_TRUE(answers.seen().empty()) << answers.seen()[0].text.toStdString();
        ASSERT_EQ(wizard->currentId(), InstallationWizard::FinalPageId);
        EXPECT_TRUE(kvr::test::saveScreenshot(
            *wizard, QString::fromStdString("installer-folder-at-options-" + choice + "-7-final")));

        EXPECT_EQ(upgradetest::hostBytes(data + u"Vorn.uopt (moved aside)" + u"inside"), "the user's file");
        if (ignore) {
            EXPECT_TRUE(FileSystem::isAbsent(data + u"Vorn.uopt"));
        } else {
            const auto settings = upgradetest::readUserOptions(data + u"Vorn.uopt");
            const auto* named =
                dynamic_cast<const kvr::base::StorableWindowsPath*>(settings->getStorable(u"0008:0002").get());
            ASSERT_TRUE(named);
            EXPECT_EQ(named->getPath(), data + u"Settings.cmm");
        }
        EXPECT_TRUE(FileSystem::exists(FileSystem::getSpecialFolder(kvr::os::FolderDesktopDirectory) + u"Vantrel.lnk"));
    }
}

// A local user (uid 65534, group "users") planted user options in the data folder of
// the version being installed, which every user may write, naming a CMM settings file
// in a folder of the user's: the scan finds one usable entry of this very version, so
// the upgrade page is skipped. While the wizard shows the shortcuts page, the user
// swaps that folder for a link to a folder of root's holding a file of that name and a
// "Tools.calib". The settings step leaves the entry out and says so in a warning box
// that names the file and the link; nothing of root's reaches the data directory,
// root's folder is as it was, and the run goes on to the shortcuts and the final page.
TEST_F(Installation, ALinkPlantedAfterTheScanIsNamedInAWarningAndTheRunGoesOn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the files of a local user need the tests to run as root";
    Script script = plainScript();
    script.upgrade = true;
    script.links = {vantrelLink()};
    buildInstaller(script, payload());
    makeDirectory("Target");
    // The user's folder is reached through Z:, past the prefix's own folder, which the
    // Users group may pass in a prefix as an installation has it.
    ASSERT_EQ(::chmod(prefix.root().c_str(), 0755), 0);
    const WindowsPath data = getDataDirectory();
    upgradetest::writeCmmSettings(WindowsPath(u"C:\\home\\u\\d\\secret.txt"), u"E4720");
    std::u16string driveC = u"Z:" + kvr::StringConverter::fromUtf8(prefix.driveC());
    std::replace(driveC.begin(), driveC.end(), u'/', u'\\');
    const std::u16string named = driveC + u"\\home\\u\\d\\secret.txt";
    upgradetest::writeUserOptions(data + u"Vorn.uopt", {upgradetest::Naming::Path, named});
    for (const std::string owned :
         {"home/u", "home/u/d", "home/u/d/secret.txt", "ProgramData/Vantrel/1.5/1.5.0/Vorn.uopt"})
        ASSERT_EQ(::lchown(prefix.host(owned).c_str(), 65534, 100), 0) << owned;
    makeDirectory("private");
    write("private/secret.txt", "root's secret", 0600);
    write("private/Tools.calib", "root's calibration", 0600);
    ASSERT_EQ(::chmod(prefix.host("private").c_str(), 0700), 0);
    const auto before = testsupport::snapshotTree(prefix.host("private"));
    ASSERT_EQ(run("getfacl -R -p '" + prefix.host("private") + "' > '" + prefix.host("before.acl") + "'"), 0);
    const std::string options = upgradetest::hostBytes(data + u"Vorn.uopt");

    auto wizard = makeWizard();
    leaveDirectoryPage(*wizard, u"C:\\Target");
    ASSERT_EQ(wizard->currentId(), InstallationWizard::LinkPageId);
    ASSERT_EQ(::rename(prefix.host("home/u/d").c_str(), prefix.host("home/u/old").c_str()), 0);
    ASSERT_EQ(::symlink(prefix.host("private").c_str(), prefix.host("home/u/d").c_str()), 0);
    ASSERT_EQ(::lchown(prefix.host("home/u/d").c_str(), 65534, 100), 0);
    ModalAnswers answers;
    QString shown;
    answers.then(acceptLogBox(&shown, "installer-settings-left-out"));
    wizard->next();
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].caption, "Warning");
    const QStringList lines = shown.split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "Warning 0095.1011");
    EXPECT_TRUE(lines[2].startsWith("The settings of the earlier installation in 'C:\\ProgramData\\Vantrel\\1.5\\"))
        << shown.toStdString();
    EXPECT_TRUE(lines[3].startsWith(QString::fromStdU16String(u"'" + named + u"' has changed"))) << shown.toStdString();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith("'C:\\home\\u\\d' is a symbolic link");
    })) << shown.toStdString();
    EXPECT_EQ(wizard->currentId(), InstallationWizard::FinalPageId);

    EXPECT_EQ(testsupport::snapshotTree(prefix.host("private")), before);
    ASSERT_EQ(run("getfacl -R -p '" + prefix.host("private") + "' > '" + prefix.host("after.acl") + "'"), 0);
    EXPECT_EQ(read("after.acl"), read("before.acl"));
    EXPECT_EQ(namesIn("ProgramData/Vantrel/1.5/1.5.0"), std::set<std::string>{"Vorn.uopt"});
    EXPECT_EQ(upgradetest::hostBytes(data + u"Vorn.uopt"), options);
    EXPECT_TRUE(exists("Target/bin/Vorn.exe"));
    EXPECT_TRUE(FileSystem::exists(FileSystem::getSpecialFolder(kvr::os::FolderDesktopDirectory) + u"Vantrel.lnk"));
}

TEST_F(Installation, InstallingTheSameVersionAgainSkipsTheUpgradePage)
{
    Script script = plainScript();
    script.upgrade = true;
    buildInstaller(script, payload());
    makeDirectory("Target");
    // What an earlier run of this version left: its user options name the CMM settings
    // file it activated where it was.
    const WindowsPath cmmFile(u"C:\\Cmm\\Settings.cmm");
    upgradetest::writeCmmSettings(cmmFile, u"E4714");
    const WindowsPath data = getDataDirectory();
    upgradetest::writeUserOptions(data + u"Vorn.uopt", {upgradetest::Naming::Path, cmmFile.getText()});
    const std::string cmmBytes = upgradetest::hostBytes(cmmFile);
    auto wizard = makeWizard();
    leaveDirectoryPage(*wizard, u"C:\\Target");
    EXPECT_EQ(wizard->currentId(), InstallationWizard::FinalPageId);
    // The run took the page's default choice, an import of that file.
    const auto settings = upgradetest::readUserOptions(data + u"Vorn.uopt");
    const auto* named = dynamic_cast<const kvr::base::StorableWindowsPath*>(settings->getStorable(u"0008:0002").get());
    ASSERT_TRUE(named);
    EXPECT_EQ(named->getPath(), data + u"Settings.cmm");
    EXPECT_EQ(upgradetest::hostBytes(data + u"Settings.cmm"), cmmBytes);
    EXPECT_EQ(upgradetest::hostBytes(cmmFile), cmmBytes);
}

TEST_F(Installation, TheWizardMakesTheUpgradePageAndTheRunTakesTheDefaultChoice)
{
    Script script = plainScript();
    script.upgrade = true;
    buildInstaller(script, payload());
    // Settings of an installation before 1.3, in order: nothing to ask, the page is skipped.
    const WindowsPath target(u"C:\\Target");
    upgradetest::writeCmmSettings(target + u"Settings.cmm", u"E4700");
    upgradetest::writeHostBytes(target + u"language.switch", "de");
    auto wizard = makeWizard();
    ASSERT_TRUE(dynamic_cast<UpgradeVornPage*>(wizard->upgradePage()));
    EXPECT_EQ(wizard->upgradePage()->objectName(), "upgradeVornPage");
    leaveDirectoryPage(*wizard, target.getText());
    EXPECT_EQ(wizard->currentId(), InstallationWizard::FinalPageId);
    const WindowsPath data = getDataDirectory();
    EXPECT_EQ(upgradetest::hostBytes(data + u"Settings.cmm"), upgradetest::hostBytes(target + u"Settings.cmm"));
    const auto settings = upgradetest::readUserOptions(data + u"Vorn.uopt");
    const auto* named = dynamic_cast<const kvr::base::StorableWindowsPath*>(settings->getStorable(u"0008:0002").get());
    ASSERT_TRUE(named);
    EXPECT_EQ(named->getPath(), data + u"Settings.cmm");
    EXPECT_FALSE(FileSystem::exists(target + u"language.switch"));
}

} // namespace
