#pragma once
// The framework's file dialogs: an existing directory, a file to open, and a file to
// save with the filter's extension enforced, an overwrite question of its own and a
// rescue name when the dialog fails. Paths are Windows paths; the GUI library's
// dialogs see the host paths they stand for (C: inside the prefix's drive_c, Z:
// for the rest of the host), and a chosen host path comes back as a Windows path.

#include "kvr/os/WindowsPath.h"

#include <QString>

#include <string>

class QWidget;

namespace kvr::base {
class FileFilter;
}

namespace kvr::ui::qt {

// Where the user picks a path: the GUI library's own file dialogs, or a stand-in
// (tests answer the modal dialogs through one). Texts are host paths; an empty
// answer means the user cancelled.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    virtual QString existingDirectory(QWidget* parent, const QString& caption, const QString& directory) = 0;
    // `selectedFilter` holds the preselected entry's text and receives the chosen one.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& path,
                                 const QString& filters, QString& selectedFilter) = 0;
    // The dialog asks nothing about existing files: the caller does.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& path,
                                 const QString& filters, QString& selectedFilter) = 0;
};

class FileDialog {
public:
    FileDialog() = delete;

    // The chosen directory, or an empty path when the user cancelled.
    static kvr::os::WindowsPath getExistingDirectory(const kvr::os::WindowsPath& start, QWidget* parent,
                                                     const std::u16string& caption);
    // The chosen file, or an empty path; the filter entry filterIndex is preselected.
    static kvr::os::WindowsPath openFileDialog(const kvr::os::WindowsPath& start, const kvr::base::FileFilter& filter,
                                               std::uint32_t filterIndex, QWidget* parent,
                                               const std::u16string& caption);
    // The file to save to, or an empty path when the user cancelled. The extension of
    // the chosen filter entry replaces a typed one (unless the entry is "*.*"); an
    // existing file is replaced only when the user says Yes (No asks again) unless
    // noOverwriteQuestion is set. Never raises: when the dialog fails, the user is
    // told and the answer is a rescue name in the start directory (getRescuePath).
    static kvr::os::WindowsPath saveAsDialog(const kvr::os::WindowsPath& start, const kvr::base::FileFilter& filter,
                                             std::uint32_t filterIndex, QWidget* parent,
                                             const std::u16string& caption, bool noOverwriteQuestion);
    // "rescue0000000001" and up, with `extension` (when not empty), in the directory
    // of `start`: the first name no file has. Tells the user in a message box.
    static kvr::os::WindowsPath getRescuePath(const kvr::os::WindowsPath& start, QWidget* parent,
                                              const std::u16string& caption, const std::u16string& extension);

    // The host path of a Windows path as a dialog shows it (empty when the path
    // cannot be mapped), and the Windows path of a dialog's answer.
    static QString toDialogText(const kvr::os::WindowsPath& path);
    static kvr::os::WindowsPath fromDialogText(const QString& text);

    // Replaces the chooser; null restores the GUI library's dialogs. Returns the
    // previous one (not owned).
    static FileChooser* setChooser(FileChooser* chooser);
    static FileChooser& chooser();
};

} // namespace kvr::ui::qt
