/*
 * Asks the user for paths through a replaceable chooser and converts between Windows paths and the
 * host paths the dialogs show. Opening a file or picking a directory is one round trip: convert
 * the start path, ask, convert the answer. Saving adds a loop that enforces the filter's extension
 * and asks about overwriting; an exception in that loop leads to a generated rescue name, which is
 * shown and logged. The chooser in use is a single static pointer that these calls share.
 */
#include "kvr/ui/qt/dialogs/FileDialog.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/LogItem.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/param/FileFilter.h"
#include "kvr/os/FileSystem.h"
#include "kvr/ui/qt/dialogs/MessageBox.h"
#include "kvr/ui/qt/Messages.h"
#include "kvr/ui/qt/ToQString.h"

#include <QFileDialog>

#include <cstdio>

namespace kvr::ui::qt {

namespace {

// The GUI library's dialogs.
class QtFileChooser final : public FileChooser {
public:
    QString existingDirectory(QWidget* parent, const QString& caption, const QString& directory) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, directory, QFileDialog::ShowDirsOnly);
    }
    QString openFileName(QWidget* parent, const QString& caption, const QString& path, const QString& filters,
                         QString& selectedFilter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, path, filters, &selectedFilter);
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& path, const QString& filters,
                         QString& selectedFilter) override
    {
        // Qt's own overwrite question is switched off because it would test the name before the
        // extension is enforced; askForSaveFile asks about the final name instead.
        return QFileDialog::getSaveFileName(parent, caption, path, filters, &selectedFilter,
                                            QFileDialog::DontConfirmOverwrite);
    }
};

// Made on first use, so that nothing is built before main or torn down after it.
FileChooser& qtChooser()
{
    static QtFileChooser chooser;
    return chooser;
}
// Null for Qt's own dialogs.
FileChooser* currentChooser = nullptr;

// The wanted extension of the filter entry whose text the dialog gave back; empty
// when no entry has that text.
std::u16string extensionOfSelected(const kvr::base::FileFilter& filter, const QString& selected)
{
    const std::u16string text = selected.toStdU16String();
    // The comparison is by exact text and the first match wins, so two entries with the same text
    // both give the extension of the earlier one.
    for (std::uint32_t i = 0; i < filter.getCount(); ++i)
        if (filter.getFilterText(i) == text)
            return filter.getDefaultExtension(i);
    return {};
}

void setExtension(kvr::os::WindowsPath& path, const std::u16string& extension)
{
    std::unique_ptr<kvr::os::PathComponents> parts = path.split();
    parts->extension = extension;
    path.compose(*parts);
}

// Repeats the dialog until there is a path to keep or the user gives up. With a filter entry whose
// extension is ".txt", a typed "notes.doc" first becomes "notes.txt", and only that name is tested
// for an existing file and shown in the question.
kvr::os::WindowsPath askForSaveFile(const kvr::os::WindowsPath& start, const kvr::base::FileFilter& filter,
                                    std::uint32_t filterIndex, QWidget* parent, const std::u16string& caption,
                                    bool noOverwriteQuestion)
{
    kvr::os::WindowsPath current = start;
    QString selected = toQString(filter.getFilterText(filterIndex));
    const QString filters = toQString(filter.toFilterString());
    for (;;) {
        kvr::os::WindowsPath chosen = FileDialog::fromDialogText(FileDialog::chooser().saveFileName(
            parent, toQString(caption), FileDialog::toDialogText(current), filters, selected));
        if (chosen.isEmpty())
            return chosen;
        const std::u16string wanted = extensionOfSelected(filter, selected);
        // The extension ".*" stands for an entry that accepts whatever was typed, so the name
        // stays untouched.
        if (wanted != u".*" && chosen.split()->extension != wanted)
            setExtension(chosen, wanted);
        // Yes is preset, so a new file, or an existing one when the question is switched off, is
        // returned without asking.
        int answer = QMessageBox::Yes;
        if (!noOverwriteQuestion && kvr::os::FileSystem::isFile(chosen))
            answer = MessageBox::questionWithCancel(
                StringConverter::formatString(kvr::tr(u"File '%1' already exists.\nReplace existing file?"),
                                              chosen.toWString()),
                parent, std::u16string());
        if (answer == QMessageBox::Yes)
            return chosen;
        // An answer other than Yes or No ends the whole save, not just this round, with the empty
        // path that means cancelled.
        if (answer != QMessageBox::No)
            return kvr::os::WindowsPath();
        // After No the dialog opens again at the refused path, extension included. `selected`
        // lives outside the loop, so the filter entry picked last is preselected again.
        current = chosen;
    }
}

kvr::os::WindowsPath rescue(const kvr::os::WindowsPath& start, const kvr::base::FileFilter& filter,
                            std::uint32_t filterIndex, QWidget* parent, const std::u16string& caption)
{
    // The ".*" entry has no extension to enforce. It is turned into an empty text, which
    // getRescuePath takes as a request to keep the extension of the start path.
    std::u16string extension = filter.getDefaultExtension(filterIndex);
    if (extension == u".*")
        extension.clear();
    return FileDialog::getRescuePath(start, parent, caption, extension);
}

} // namespace

kvr::os::WindowsPath FileDialog::getExistingDirectory(const kvr::os::WindowsPath& start, QWidget* parent,
                                                      const std::u16string& caption)
{
    return fromDialogText(chooser().existingDirectory(parent, toQString(caption), toDialogText(start)));
}

kvr::os::WindowsPath FileDialog::openFileDialog(const kvr::os::WindowsPath& start,
                                                const kvr::base::FileFilter& filter, std::uint32_t filterIndex,
                                                QWidget* parent, const std::u16string& caption)
{
    QString selected = toQString(filter.getFilterText(filterIndex));
    return fromDialogText(chooser().openFileName(parent, toQString(caption), toDialogText(start),
                                                 toQString(filter.toFilterString()), selected));
}

kvr::os::WindowsPath FileDialog::saveAsDialog(const kvr::os::WindowsPath& start, const kvr::base::FileFilter& filter,
                                              std::uint32_t filterIndex, QWidget* parent,
                                              const std::u16string& caption, bool noOverwriteQuestion)
{
    static constexpr char sourceFile[] = "kvr/ui/qt/filedialog";
    try {
        return askForSaveFile(start, filter, filterIndex, parent, caption, noOverwriteQuestion);
    } catch (const kvr::Exception& error) {
        // The rescue path is settled, and shown to the user, before the log entry is written,
        // because the entry's text contains it.
        const kvr::os::WindowsPath result = rescue(start, filter, filterIndex, parent, caption);
        Log::write(LogItem(error, LogText(&cat::MSG_SaveDialogError, markDeveloperText(result.toWString())),
                           LogLocation({&cat::FNC_saveAsDialog, &cat::CLS_FileDialog}, SourceLocation(sourceFile, 0)),
                           LogTypeError));
        return result;
    } catch (...) {
        const kvr::os::WindowsPath result = rescue(start, filter, filterIndex, parent, caption);
        Log::write(LogItem(LogText(&cat::MSG_SaveDialogUnknownError, markDeveloperText(result.toWString())),
                           LogLocation({&cat::FNC_saveAsDialog, &cat::CLS_FileDialog}, SourceLocation(sourceFile, 0)),
                           LogTypeError));
        return result;
    }
}

kvr::os::WindowsPath FileDialog::getRescuePath(const kvr::os::WindowsPath& start, QWidget* parent,
                                               const std::u16string& caption, const std::u16string& extension)
{
    kvr::os::WindowsPath path = start;
    std::unique_ptr<kvr::os::PathComponents> parts = path.split();
    if (!extension.empty() && parts->extension != extension)
        parts->extension = extension;
    // The number is padded to ten digits, so n = 1 gives "rescue0000000001". Even a 20-digit
    // number needs only 6 + 20 characters and the terminator, 27 of the 32 bytes.
    for (unsigned long long n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "rescue%010llu", n);
        parts->name = StringConverter::fromUtf8(name);
        path.compose(*parts);
        if (!kvr::os::FileSystem::exists(path))
            break;
    }
    MessageBox::exclamation(
        StringConverter::formatString(kvr::tr(u"Error in save dialog. The file will be saved as '%1'."),
                                      path.toWString()),
        QMessageBox::Ok, 0, 0, parent, caption);
    return path;
}

QString FileDialog::toDialogText(const kvr::os::WindowsPath& path)
{
    // Host paths are UTF-8 here: fromStdString decodes them and toStdString in fromDialogText
    // encodes them again, so names outside ASCII survive the round trip.
    return QString::fromStdString(kvr::os::FileSystem::toHostPath(path));
}

kvr::os::WindowsPath FileDialog::fromDialogText(const QString& text)
{
    // askForSaveFile relies on an empty text coming out as an empty path, since that is its only
    // sign that the user cancelled.
    return kvr::os::FileSystem::fromHostPath(text.toStdString());
}

FileChooser* FileDialog::setChooser(FileChooser* chooser)
{
    // The pointer is only stored, so the caller must keep the chooser alive while it is set.
    // Passing the returned value back later restores the earlier state, also when it is null.
    FileChooser* previous = currentChooser;
    currentChooser = chooser;
    return previous;
}

// Looked up again for each dialog, so a change made by setChooser takes effect from the next one
// on.
FileChooser& FileDialog::chooser() { return currentChooser ? *currentChooser : qtChooser(); }

} // namespace kvr::ui::qt
