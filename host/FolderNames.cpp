#include "host/FolderNames_p.h"

#include "host/FolderNames.h"
#include "host/Listing_p.h"
#include "host/Object_p.h"
#include "host/Text.h"

#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace host::detail {

namespace {

std::u16string folded(std::u16string_view name)
{
    std::u16string key(name);
    for (auto& c : key)
        c = foldCase(c);
    return key;
}

// The listings made by look-ups, and the names they read, on each thread.
thread_local std::uint64_t listings = 0;
thread_local std::uint64_t namesListed = 0;

// Calls `take` with every name of the directory's listing but "." and "..", counting the
// listing and its names as a look-up's; false when the directory cannot be opened. A
// listing that fails part way sets `error`.
template <typename Take>
bool listForLookUp(const std::string& directory, int& error, Take&& take)
{
    error = 0;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
    if (!dir)
        return false;
    ++listings;
    error = readNames(dir.get(), [&](std::string_view name, const dirent&) {
        ++namesListed;
        take(name);
        return true;
    });
    return true;
}

// Whether the host name `raw` equals `name` ignoring case. A UTF-16 code unit takes one
// to three bytes of UTF-8 (a pair of them four), so most names of a listing are told
// apart by their lengths alone, without being converted.
bool matches(std::string_view raw, std::u16string_view name)
{
    if (name.size() > raw.size() || name.size() * 3 < raw.size())
        return false;
    return equalsIgnoreCase(fromUtf8(raw), name);
}

// Every host name of the directory that equals `name` ignoring case, read in one
// listing that keeps nothing else; false when the directory cannot be opened.
bool scanFolder(const std::string& directory, std::u16string_view name, int& error, std::vector<std::string>& found)
{
    found.clear();
    return listForLookUp(directory, error, [&](std::string_view raw) {
        if (matches(raw, name))
            found.emplace_back(raw);
    });
}

// File systems whose changes all pass through this kernel, so that its change
// reports are complete. Network and user-space file systems change behind its back.
bool reportsEveryChange(const std::string& directory)
{
    struct statfs fs {};
    if (::statfs(directory.c_str(), &fs) != 0)
        return false;
    switch (static_cast<std::uint32_t>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case TMPFS_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

// The folded names of the watched folders. One lock guards it all; a listing is made
// under it, so that a folder is listed once however many threads ask.
class FolderNames {
public:
    static FolderNames& instance()
    {
        // Never destroyed: a thread may still resolve a path while the process ends.
        static FolderNames* const names = new FolderNames;
        return *names;
    }

    std::string find(const std::string& directory, std::u16string_view name, int& error)
    {
        // Which folder the path names is asked before the lock is taken, so that the
        // threads that resolve paths at once do not wait on each other's system calls.
        struct stat st {};
        const bool isFolder = ::stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        std::lock_guard lock(mutex_);
        if (forked_)
            forget();
        error = 0;
        const std::u16string key = folded(name);
        Folder* folder = isFolder ? watched(directory, st, name, error) : nullptr;
        std::vector<std::string> found;
        if (!folder) {
            if (error == 0 && scanFolder(directory, name, error, found) && error == 0)
                return firstInListingOrder(found);
            return {};
        }
        if (const auto known = folder->names.find(key); known != folder->names.end())
            return firstInListingOrder(known->second);
        if (folder->complete)
            return {};
        // A folder too large to keep is listed for each name it has not been asked
        // for, and remembers the answer as long as the folder is watched.
        if (!scanFolder(directory, name, error, found) || error != 0)
            return {};
        remember(*folder, key, found);
        return firstInListingOrder(found);
    }

    std::size_t setKeptNamesBound(std::size_t names)
    {
        std::lock_guard lock(mutex_);
        const std::size_t before = maxNames_;
        maxNames_ = names;
        forget();
        return before;
    }

private:
    using Key = std::pair<dev_t, ino_t>;
    struct Folder {
        int watch = -1;
        std::uint64_t lastUse = 0;
        // Every name of the folder, unless it holds more than are kept: then only the
        // names looked up in it, each with every host name that folds to it (none
        // when it is not there).
        bool complete = true;
        // Folded name to the host names that fold to it (usually one).
        std::unordered_map<std::u16string, std::vector<std::string>> names;
        std::size_t count = 0; // host names kept

        // Whether the name was new (and kept).
        bool add(const std::string& raw)
        {
            const std::u16string key = folded(fromUtf8(raw));
            auto found = names.find(key);
            if (found == names.end()) {
                if (!complete)
                    return false;
                found = names.emplace(key, std::vector<std::string>()).first;
            }
            auto& list = found->second;
            for (const auto& present : list)
                if (present == raw)
                    return false;
            list.push_back(raw);
            ++count;
            return true;
        }
        // Whether the name was there.
        bool remove(const std::string& raw)
        {
            const auto found = names.find(folded(fromUtf8(raw)));
            if (found == names.end() || std::erase(found->second, raw) == 0)
                return false;
            // A folder kept in part still knows that the name is not there.
            if (found->second.empty() && complete)
                names.erase(found);
            --count;
            return true;
        }
    };

    // Enough folders for an extraction's working set; each costs a kernel watch.
    static constexpr std::size_t maxFolders = 64;
    // The names kept of all folders together, some hundred megabytes at the most: a
    // folder that others may fill holds as many as they like. Of one that alone holds
    // more, only the names looked up in it are kept, each found by a listing of its own.
    static constexpr std::size_t defaultMaxNames = std::size_t(1) << 21;
    // The bytes a folder's names may take to be kept, in names of this length: names
    // of up to 255 bytes would otherwise make the bound on the names one on gigabytes.
    static constexpr std::size_t nameBytes = 32;
    // The names looked up in a folder kept in part that are remembered at once.
    static constexpr std::size_t maxAskedNames = 4096;
    static constexpr std::uint32_t watchMask =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

    FolderNames()
    {
        // A child shares the parent's report queue: reading it there would take the
        // parent's reports. The child starts over with a queue of its own.
        ::pthread_atfork([] { instance().mutex_.lock(); }, [] { instance().mutex_.unlock(); },
                         [] {
                             instance().forked_ = true;
                             instance().mutex_.unlock();
                         });
    }

    // The names of the folder `st` tells of, listed now or kept from the reports;
    // null with `error` 0 when it is not watched (the caller lists it), with `error`
    // set when listing failed. A folder listed now that holds more names than are
    // kept is kept in part, with what the same listing found of `name`.
    Folder* watched(const std::string& directory, const struct stat& st, std::u16string_view name, int& error)
    {
        error = 0;
        if (queue_ >= 0)
            applyReports();
        // Without a queue (the user's limit on them reached) a look-up lists the folder.
        if (queue_ < 0)
            queue_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (queue_ < 0)
            return nullptr;
        const Key key{st.st_dev, st.st_ino};
        if (const auto found = folders_.find(key); found != folders_.end()) {
            found->second.lastUse = ++uses_;
            return &found->second;
        }
        if (!reportsEveryChange(directory))
            return nullptr;
        if (folders_.size() >= maxFolders)
            evictLeastUsed();
        // Watched before it is listed: a change made during the listing is reported
        // as well, and applying it again changes nothing.
        const int watch = ::inotify_add_watch(queue_, directory.c_str(), watchMask);
        if (watch < 0)
            return nullptr;
        if (const auto same = watches_.find(watch); same != watches_.end())
            drop(watch);
        // The names are gathered as they come and folded only once they are known to
        // be few enough to keep; beyond that bound the rest of the listing looks for
        // `name` alone.
        std::vector<std::string> gathered;
        std::size_t gatheredBytes = 0;
        std::vector<std::string> found;
        bool complete = true;
        const bool read = listForLookUp(directory, error, [&](std::string_view raw) {
            if (complete && gathered.size() < maxNames_ && gatheredBytes + raw.size() <= maxNames_ * nameBytes) {
                gathered.emplace_back(raw);
                gatheredBytes += raw.size();
                return;
            }
            if (complete) {
                for (const std::string& earlier : gathered)
                    if (matches(earlier, name))
                        found.push_back(earlier);
                std::vector<std::string>().swap(gathered);
                complete = false;
            }
            if (matches(raw, name))
                found.emplace_back(raw);
        });
        if (!read || error != 0) {
            ::inotify_rm_watch(queue_, watch);
            return nullptr;
        }
        Folder folder;
        folder.watch = watch;
        folder.complete = complete;
        if (complete) {
            folder.names.reserve(gathered.size());
            for (const std::string& raw : gathered)
                folder.add(raw);
        } else {
            folder.count = found.size();
            folder.names.emplace(folded(name), std::move(found));
        }
        struct stat listed {};
        // Another folder took the path while it was listed: not this one's names.
        if (::stat(directory.c_str(), &listed) != 0 || listed.st_dev != st.st_dev || listed.st_ino != st.st_ino) {
            ::inotify_rm_watch(queue_, watch);
            return nullptr;
        }
        folder.lastUse = ++uses_;
        watches_[watch] = key;
        keptNames_ += folder.count;
        Folder& kept = folders_.insert_or_assign(key, std::move(folder)).first->second;
        keepWithinBudget(key);
        return &kept;
    }

    // Keeps what a listing of a folder kept in part found of a name.
    void remember(Folder& folder, const std::u16string& key, std::vector<std::string> found)
    {
        if (folder.names.size() >= maxAskedNames) {
            keptNames_ -= folder.count;
            folder.names.clear();
            folder.count = 0;
        }
        folder.count += found.size();
        keptNames_ += found.size();
        folder.names.emplace(key, std::move(found));
    }

    void applyReports()
    {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t length = ::read(queue_, buffer, sizeof buffer);
            if (length < 0) {
                if (errno == EINTR)
                    continue;
                if (errno != EAGAIN)
                    forget();
                return;
            }
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    // Reports were lost: no listing can be trusted.
                    forget();
                    return;
                }
                const auto owner = watches_.find(event->wd);
                if (owner == watches_.end())
                    continue;
                if (event->mask & (IN_IGNORED | IN_DELETE_SELF)) {
                    drop(event->wd);
                    continue;
                }
                Folder& folder = folders_.at(owner->second);
                const std::string raw(event->len ? event->name : "");
                if (raw.empty())
                    continue;
                if ((event->mask & (IN_CREATE | IN_MOVED_TO)) && folder.add(raw))
                    ++keptNames_;
                else if ((event->mask & (IN_DELETE | IN_MOVED_FROM)) && folder.remove(raw))
                    --keptNames_;
            }
            keepWithinBudget();
            // A read that did not fill the buffer took every report made so far.
            if (static_cast<std::size_t>(length) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer)
                return;
        }
    }

    // Forgets a folder whose watch the kernel has ended or reused.
    void drop(int watch)
    {
        const auto owner = watches_.find(watch);
        if (owner == watches_.end())
            return;
        keptNames_ -= folders_.at(owner->second).count;
        folders_.erase(owner->second);
        watches_.erase(owner);
    }

    // Ends the watch of the least used folder but `spared`, and forgets it; false when
    // there is none.
    bool evictLeastUsed(std::optional<Key> spared = std::nullopt)
    {
        auto oldest = folders_.end();
        for (auto it = folders_.begin(); it != folders_.end(); ++it)
            if (it->first != spared && (oldest == folders_.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        if (oldest == folders_.end())
            return false;
        ::inotify_rm_watch(queue_, oldest->second.watch);
        watches_.erase(oldest->second.watch);
        keptNames_ -= oldest->second.count;
        folders_.erase(oldest);
        return true;
    }

    // Forgets the least used folders (but `spared`) until the names kept are within
    // their bound.
    void keepWithinBudget(std::optional<Key> spared = std::nullopt)
    {
        while (keptNames_ > maxNames_ && evictLeastUsed(spared)) {
        }
    }

    // Drops every listing and the report queue; the next look-up starts a new one.
    void forget()
    {
        if (queue_ >= 0)
            ::close(queue_);
        queue_ = -1;
        folders_.clear();
        watches_.clear();
        keptNames_ = 0;
        forked_ = false;
    }

    std::mutex mutex_;
    std::size_t maxNames_ = defaultMaxNames;
    int queue_ = -1;
    bool forked_ = false;
    std::uint64_t uses_ = 0;
    std::size_t keptNames_ = 0;
    std::map<Key, Folder> folders_;
    std::unordered_map<int, Key> watches_;
};

} // namespace

std::string findIgnoringCase(const std::string& directory, std::u16string_view name, int& error)
{
    return FolderNames::instance().find(directory, name, error);
}

int lookUpAt(int folder, std::u16string_view name, std::string& hostName, struct stat& st)
{
    if (::fstatat(folder, hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
    // The descriptor's name in /proc leads to the open folder itself.
    int error = 0;
    std::string match = FolderNames::instance().find(descriptorPath(folder), name, error);
    if (error != 0)
        return error;
    if (match.empty() || ::fstatat(folder, match.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return ENOENT;
    hostName = std::move(match);
    return 0;
}

} // namespace host::detail

namespace host {

std::uint64_t countLookUpListings() { return detail::listings; }

std::uint64_t countLookUpNames() { return detail::namesListed; }

std::size_t setKeptNamesBound(std::size_t names) { return detail::FolderNames::instance().setKeptNamesBound(names); }

} // namespace host
