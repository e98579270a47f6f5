/*
 * Calls the static functions of FileDialog with scripted user input and checks the paths they
 * return. ScriptedChooser stands in for the native chooser: it hands out one prepared answer per
 * call and records path, filters and caption it was given. ModalAnswers clicks the message boxes
 * that follow. Paths enter and leave as Windows paths, while the chooser sees host paths below a
 * temporary prefix made anew for each test.
 */
#include "support/GuiTestSupport.h"
#include "support/LogRecorder.h"
#include "support/ModalAnswers.h"
#include "support/ScriptedFileChooser.h"
#include "support/TempPrefix.h"

#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/base/param/FileFilter.h"
#include "kvr/os/FileSystem.h"
#include "kvr/ui/qt/dialogs/FileDialog.h"
#include "kvr/ui/qt/Messages.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kvr::test {

using kvr::os::WindowsPath;
using kvr::ui::qt::FileChooser;
using kvr::ui::qt::FileDialog;

class FileDialogTest : public ::testing::Test {
protected:
    testsupport::TempPrefix prefix;

    // Turns a path relative to drive C into its place on the host: "work/start.log" belongs to
    // C:\work\start.log.
    QString host(const std::string& relative) const { return QString::fromStdString(prefix.host(relative)); }
    // Leaves an empty file and creates missing parent folders first, because open() would not. A
    // failed ASSERT leaves only this helper, not the calling test.
    void createFile(const std::string& relative) const
    {
        QDir().mkpath(QFileInfo(host(relative)).path());
        QFile file(host(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

// The order matters, as the tests pass an index: 0 is *.log, 1 is *.*.
kvr::base::FileFilter logAndAllFilter()
{
    kvr::base::FileFilter filter;
    filter.addFilter(u"Log Files", u"*.log");
    filter.addFilter(u"All Files", u"*.*");
    return filter;
}

TEST_F(FileDialogTest, SaveEnforcesTheExtensionOfTheChosenFilterEntry)
{
    struct Case {
        const char* name;
        std::uint32_t filterIndex;
        QString typed;
        QString chosenEntry; // null: the preselected one
        std::u16string expected;
    };
    // The entry chosen last decides, not the index passed in. Under *.log, report.txt becomes
    // report.log and a bare report gains .log; under *.* the typed name stays. None of these files
    // exists, so no overwrite question comes up.
    const Case cases[] = {
        {"typed .txt under *.log", 0, "work/report.txt", QString(), u"C:\\work\\report.log"},
        {"no extension under *.log", 0, "work/report", QString(), u"C:\\work\\report.log"},
        {"typed .txt under *.*", 1, "work/report.txt", QString(), u"C:\\work\\report.txt"},
        {"user switches to *.*", 0, "work/report.txt", "All Files (*.*)", u"C:\\work\\report.txt"},
        {"user switches to *.log", 1, "work/report.txt", "Log Files (*.log)", u"C:\\work\\report.log"},
    };
    const kvr::base::FileFilter filter = logAndAllFilter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An answer is the picked path, followed by the filter entry the user switched to.
        ScriptedChooser chooser({{host(c.typed.toStdString()), c.chosenEntry}});
        const WindowsPath result =
            FileDialog::saveAsDialog(WindowsPath(u"C:\\work\\start.log"), filter, c.filterIndex, nullptr, u"Save", false);
        EXPECT_EQ(result.toWString(), c.expected);
        ASSERT_EQ(chooser.calls.size(), 1u);
        // The dialog starts on the host path of the start file, with every entry and
        // the asked one preselected.
        EXPECT_EQ(chooser.calls[0].path, host("work/start.log"));
        // Two semicolons separate the entries, as Qt expects in a filter string.
        EXPECT_EQ(chooser.calls[0].filters, "Log Files (*.log);;All Files (*.*)");
        EXPECT_EQ(chooser.calls[0].selectedFilter, QString::fromStdU16String(filter.getFilterText(c.filterIndex)));
        EXPECT_EQ(chooser.calls[0].caption, "Save");
    }
}

TEST_F(FileDialogTest, OverwriteQuestionAsksAgainOnNoAndCancelGivesNothing)
{
    // The question depends on files that exist, so both are created before a dialog runs.
    createFile("work/a.log");
    createFile("work/b.log");
    const kvr::base::FileFilter filter = logAndAllFilter();
    {
        SCOPED_TRACE("No, then Yes on another existing file");
        // Two answers for two rounds: the No on a.log brings the chooser back, and the Yes on
        // b.log ends the loop with that path.
        ScriptedChooser chooser({{host("work/a.log")}, {host("work/b.log")}});
        ModalAnswers answers;
        answers.click(QMessageBox::No).click(QMessageBox::Yes);
        const WindowsPath result =
            FileDialog::saveAsDialog(WindowsPath(u"C:\\work\\new.log"), filter, 0, nullptr, u"Save", false);
        EXPECT_EQ(result.toWString(), u"C:\\work\\b.log");
        ASSERT_EQ(chooser.calls.size(), 2u);
        // The dialog opens again on the file just refused.
        EXPECT_EQ(chooser.calls[1].path, host("work/a.log"));
        ASSERT_EQ(answers.seen().size(), 2u);
        // The question names the file by its Windows path, though the chooser returned a host
        // path.
        EXPECT_EQ(answers.seen()[0].text, "File 'C:\\work\\a.log' already exists.\nReplace existing file?");
    }
    {
        SCOPED_TRACE("Cancel");
        // One answer is enough here: Cancel ends the whole call with an empty path, where No would
        // open the chooser again.
        ScriptedChooser chooser({{host("work/a.log")}});
        ModalAnswers answers;
        answers.click(QMessageBox::Cancel);
        EXPECT_TRUE(FileDialog::saveAsDialog(WindowsPath(u"C:\\work\\new.log"), filter, 0, nullptr, u"Save", false)
                        .isEmpty());
        EXPECT_TRUE(answers.allAnswered());
    }
    {
        SCOPED_TRACE("no question asked");
        ScriptedChooser chooser({{host("work/a.log")}});
        ModalAnswers answers;
        // The last argument true turns the overwrite question off, so an existing file is returned
        // as it is.
        EXPECT_EQ(FileDialog::saveAsDialog(WindowsPath(u"C:\\work\\new.log"), filter, 0, nullptr, u"Save", true)
                      .toWString(),
                  u"C:\\work\\a.log");
        EXPECT_TRUE(answers.seen().empty());
    }
    {
        SCOPED_TRACE("the user cancels the dialog");
        // A null path from the chooser also ends in an empty result, before any question could be
        // asked.
        ScriptedChooser chooser({{QString()}});
        EXPECT_TRUE(FileDialog::saveAsDialog(WindowsPath(u"C:\\work\\new.log"), filter, 0, nullptr, u"Save", false)
                        .isEmpty());
    }
}

TEST_F(FileDialogTest, FailingDialogSavesUnderTheNextFreeRescueNameAndSaysSo)
{
    // Names 1 and 2 are taken, so the search must go on to 3.
    createFile("work/rescue0000000001.log");
    createFile("work/rescue0000000002.log");
    LogRecorder log;
    // The third value makes the chooser fail instead of returning a path.
    ScriptedChooser chooser({{QString(), QString(), true}});
    ModalAnswers answers;
    answers.click(QMessageBox::Ok);
    const WindowsPath result =
        FileDialog::saveAsDialog(WindowsPath(u"C:\\work\\report.txt"), logAndAllFilter(), 0, nullptr, u"Save", false);
    // The folder comes from the start file and the extension from filter entry 0, which is why
    // report.txt does not lead to a .txt name.
    EXPECT_EQ(result.toWString(), u"C:\\work\\rescue0000000003.log");
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].text, "Error in save dialog. The file will be saved as 'C:\\work\\rescue0000000003.log'.");
    EXPECT_EQ(answers.seen()[0].caption, "Save");
    ASSERT_EQ(log.items().size(), 1u);
    const kvr::LogItemBase& item = *log.items()[0];
    // Entries are compared by address, so it must be this very message and not one with the same
    // text.
    EXPECT_EQ(item.getMessageEntry(), &kvr::ui::qt::cat::MSG_SaveDialogError);
    EXPECT_EQ(item.getType(), kvr::LogTypeError);
    ASSERT_NE(item.getCause(), nullptr);
    // The failure that stopped the chooser is kept as the cause of the logged item.
    EXPECT_EQ(item.getCause()->getMessageEntry(), &kvr::cat::MSG_WrongFormat);
}

TEST_F(FileDialogTest, HostPathsGoToTheDialogsAndComeBackAsWindowsPaths)
{
    QDir().mkpath(host("data/in"));
    {
        SCOPED_TRACE("a folder inside drive_c");
        ScriptedChooser chooser({{host("data/in")}});
        EXPECT_EQ(FileDialog::getExistingDirectory(WindowsPath(u"C:\\data"), nullptr, u"Folder").toWString(),
                  u"C:\\data\\in");
        EXPECT_EQ(chooser.calls[0].path, host("data"));
    }
    {
        SCOPED_TRACE("a folder elsewhere on the host");
        ScriptedChooser chooser({{"/usr/share"}});
        EXPECT_EQ(FileDialog::getExistingDirectory(WindowsPath(), nullptr, u"Folder").toWString(), u"Z:\\usr\\share");
        // An empty start path must reach the chooser empty and not turn into some folder.
        EXPECT_TRUE(chooser.calls[0].path.isEmpty());
    }
    {
        SCOPED_TRACE("open, with the preselected entry");
        // x.log is never created; the path is translated without the file being there.
        ScriptedChooser chooser({{host("data/in/x.log")}});
        EXPECT_EQ(FileDialog::openFileDialog(WindowsPath(u"C:\\data"), logAndAllFilter(), 1, nullptr, u"Open")
                      .toWString(),
                  u"C:\\data\\in\\x.log");
        EXPECT_EQ(chooser.calls[0].selectedFilter, "All Files (*.*)");
    }
    {
        SCOPED_TRACE("cancelled");
        ScriptedChooser chooser({{QString()}});
        EXPECT_TRUE(FileDialog::getExistingDirectory(WindowsPath(u"C:\\data"), nullptr, u"Folder").isEmpty());
    }
}

} // namespace kvr::test
