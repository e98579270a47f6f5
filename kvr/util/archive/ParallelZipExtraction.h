#pragma once
// Extracting entries of one ZIP file into files on several threads at once, handed to
// the caller one by one in the order the entries were given.

#include "kvr/os/ReplacementFile.h"
#include "kvr/os/WindowsPath.h"
#include "kvr/util/ZipCipher.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace kvr::util {

class CentralZipDir;
class Zipfile;

// The archive's directory is read once and shared, read-only, by the workers; each
// reads entries through a file handle and a Zipfile of its own and writes an entry
// into a kvr::os::ReplacementFile beside its target, so the workers share nothing
// mutable but the job slots under one lock. Entry data is never held in
// memory beyond a worker's copy buffer.
//
// The caller takes the entries in order with take(). An entry starts ahead of its
// turn while the entries before it that are not taken yet are few and small; a large
// entry starts as soon as the bytes before it are less than its own size times the
// number of workers, so that it is usually ready when its turn comes. An entry whose
// target is that of an earlier entry starts only when the caller, having taken the
// earlier one (and put it in place), comes back for the next.
//
// `prepare` runs on the caller's thread (in the constructor and in take) right before
// an entry is handed to the workers, for what must exist first, such as its folder.
// It returns false, or raises, to keep the entry from being extracted; taking such an
// entry raises what it raised (or a logic error).
//
// Destruction stops the workers (an entry being written is given up at its next
// block) and discards every file not taken, so the targets of those entries keep
// their old content.
class ParallelZipExtraction {
public:
    struct Entry {
        kvr::os::WindowsPath path;
        kvr::os::WindowsPath target;
        // The file is made read-only before it is handed over.
        bool readOnly = false;
    };
    using Prepare = std::function<bool(std::size_t index)>;

    // `threads` 0 means one per hardware thread. The archive is opened here once to
    // learn the entries' sizes; its errors are raised.
    ParallelZipExtraction(const kvr::os::WindowsPath& archive, const ZipPassword& password,
                          std::vector<Entry> entries, unsigned threads, Prepare prepare);
    // The same with the sizes and the directory from `directory`, a zip file the
    // caller has open over the archive, so that the archive's directory is not read
    // again; it is shared from then on (Zipfile::shareDirectory), so the caller's
    // zip file writes no entries.
    ParallelZipExtraction(Zipfile& directory, const kvr::os::WindowsPath& archive, const ZipPassword& password,
                          std::vector<Entry> entries, unsigned threads, Prepare prepare);
    ~ParallelZipExtraction();
    ParallelZipExtraction(const ParallelZipExtraction&) = delete;
    ParallelZipExtraction& operator=(const ParallelZipExtraction&) = delete;

    std::size_t getCount() const { return jobs_.size(); }
    unsigned getThreadCount() const { return static_cast<unsigned>(workers_.size()); }

    // Waits for the next entry in order: read whole with its CRC-32 and size checked
    // and completed, with its data on the disk when it replaces a file, so that
    // committing it only renames. The replacements after it that are ready too are
    // flushed in the same go, so that their files wait for the disk together. Raises
    // what its extraction raised; the entries after it go on in the background.
    std::unique_ptr<kvr::os::ReplacementFile> take();

private:
    ParallelZipExtraction(Zipfile* directory, const kvr::os::WindowsPath& archive, const ZipPassword& password,
                          std::vector<Entry> entries, unsigned threads, Prepare prepare);

    enum class State { Waiting, Queued, Running, Done, Failed, LeftOut };
    struct Job {
        Entry entry;
        std::uint64_t size = 0;
        // Index of the earlier entry with the same target, or the job's own index.
        std::size_t after = 0;
        // Handed to the workers or left out; the caller's thread only.
        bool handed = false;
        State state = State::Waiting;
        std::unique_ptr<kvr::os::ReplacementFile> file;
        std::exception_ptr failure;
    };

    // Hands every entry whose time has come to the workers; the caller's thread only.
    void dispatch();
    bool startsNow(std::size_t index) const;
    void hand(std::size_t index);
    void work(std::stop_token stop);
    void flushReadyAfter(kvr::os::ReplacementFile& file);

    kvr::os::WindowsPath archive_;
    // Null when the directory could not be read whole. Released after the workers
    // are joined.
    std::shared_ptr<const CentralZipDir> directory_;
    ZipPassword password_;
    Prepare prepare_;
    std::vector<Job> jobs_;
    std::vector<std::uint64_t> bytesBefore_;
    // Entries large enough to start before the in-order window reaches them.
    std::vector<std::size_t> large_;
    std::size_t nextLarge_ = 0;
    std::size_t next_ = 0;     // the next entry to take
    std::size_t settled_ = 0;  // the entries taken before the present call of take
    std::size_t frontier_ = 0; // the first entry not yet handed in order
    std::uint64_t windowBytes_ = 0;
    std::size_t windowCount_ = 0;

    std::mutex mutex_;
    std::condition_variable_any queued_;
    std::condition_variable finished_;
    std::deque<std::size_t> queue_;
    std::vector<std::jthread> workers_;
};

} // namespace kvr::util
