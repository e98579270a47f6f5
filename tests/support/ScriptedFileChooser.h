/*
 * Replaces the file dialogs with a queue of prepared replies, so that code which opens a dialog
 * runs without a user. The constructor registers the object with FileDialog and the destructor
 * unregisters it. The three dialog methods all end in one private method, which records the
 * request and then uses up the next reply.
 */
#pragma once
// A stand-in for the GUI library's file dialogs, installed while it lives.

#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/ui/qt/dialogs/FileDialog.h"

#include <QString>

#include <initializer_list>
#include <vector>

namespace kvr::test {

using kvr::ui::qt::FileChooser;
using kvr::ui::qt::FileDialog;

// Stands in for the GUI library's dialogs: records what each dialog was given and
// answers with the scripted host paths (and filter entries) in turn.
class ScriptedChooser : public FileChooser {
public:
    struct Call {
        QString caption;
        QString path;
        QString filters;
        // The entry preselected by the code under test, copied before the reply can change it.
        QString selectedFilter;
    };
    struct Reply {
        Reply(QString path, QString selectedFilter = QString(), bool raise = false)
            : path(std::move(path)), selectedFilter(std::move(selectedFilter)), raise(raise)
        {
        }
        QString path;
        QString selectedFilter; // null: leave the preselected entry
        bool raise;
    };

    ScriptedChooser(std::initializer_list<Reply> replies) : replies_(replies)
    {
        FileDialog::setChooser(this);
    }
    // Leaves no chooser set instead of bringing back an earlier one, so two of these must not
    // overlap in lifetime.
    ~ScriptedChooser() override { FileDialog::setChooser(nullptr); }

    QString existingDirectory(QWidget*, const QString& caption, const QString& directory) override
    {
        // A folder dialog has no filters, but the shared method needs a variable to write to; a
        // filter in the reply is dropped here.
        QString none;
        return answer(caption, directory, QString(), none);
    }
    QString openFileName(QWidget*, const QString& caption, const QString& path, const QString& filters,
                         QString& selectedFilter) override
    {
        return answer(caption, path, filters, selectedFilter);
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& path, const QString& filters,
                         QString& selectedFilter) override
    {
        return answer(caption, path, filters, selectedFilter);
    }

    std::vector<Call> calls;

private:
    QString answer(const QString& caption, const QString& path, const QString& filters, QString& selectedFilter)
    {
        // Recorded first, so a dialog that raises or finds no reply left still shows in `calls`.
        calls.push_back({caption, path, filters, selectedFilter});
        // With the replies used up the answer is a null path, and the selected filter stays as it
        // was.
        if (replies_.empty())
            return QString();
        Reply reply = replies_.front();
        // Removed before the raise below, so the dialog after a failed one gets the following
        // reply.
        replies_.erase(replies_.begin());
        if (reply.raise)
            throw kvr::Exception(LogTextBase(&kvr::cat::MSG_WrongFormat),
                                 KVR_SITE(kvr::cat::FNC_write, kvr::cat::CLS_Log));
        if (!reply.selectedFilter.isNull())
            selectedFilter = reply.selectedFilter;
        return reply.path;
    }

    std::vector<Reply> replies_;
};

} // namespace kvr::test
