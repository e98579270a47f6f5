#pragma once
// The central directory of a ZIP archive stream: finds the end record, reads the
// central headers lazily into records kept sorted by path, adds records for new
// entries and writes the directory anew.

#include "kvr/NonCopyable.h"
#include "kvr/base/stream/StreamBase.h"
#include "kvr/util/ZipEntry.h"

#include <memory>
#include <string>
#include <vector>

namespace kvr::util {

// Offsets are counted from the start of the stream, so an archive appended to
// another file (an executable) is read and written in place. Every operation
// positions the stream itself: the owner moves it for entry data in between.
//
// The records read so far are the first central headers in file order, held in path
// order (case-insensitive); getCount() - list size headers are still unread. Sizes
// and counts found in the archive are checked against the stream before they are
// used: a directory that cannot hold what its end record claims, or holds more
// headers than it counts, is "Wrong format."; one that needs ZIP64 records is
// refused as too large.
class CentralZipDir : public kvr::NonCopyable {
public:
    CentralZipDir() = default;
    ~CentralZipDir();

    // With an empty stream or `append`, the directory is empty and begins at the
    // stream's end; otherwise the stream's end record is looked for and read.
    void open(kvr::base::StreamBase* stream, bool append);

    std::uint32_t getCount() const { return count_; }
    // The bytes of the central headers, as the end record gives them.
    std::uint32_t getSize() const { return directorySize_; }
    // The record at `index` of the path order of the records read so far, reading
    // headers until there are enough; null for an index beyond the count. Callers
    // that walk by index call readAll first, so that positions no longer move.
    ZipEntry* getEntry(std::uint32_t index);
    void readAll();
    // Reads every header and fixes the directory as it is: from then on look-ups
    // touch neither the records nor the stream, so that readers on several threads
    // can share it, and adding or changing records is a logic error. The stream is
    // let go. Raises what reading the headers raises, and a logic error when changes
    // are not written yet.
    void freeze();
    bool isFrozen() const { return frozen_; }
    // Reads headers only until one with an equal path was read.
    ZipEntry* find(const kvr::os::WindowsPath& path);
    // The index of the first record whose path is not less than `path`, all read.
    std::uint32_t lowerBound(const kvr::os::WindowsPath& path);
    // Takes ownership; more than 65,535 entries is "Wrong format.".
    void addEntry(std::unique_ptr<ZipEntry> entry);
    // Writes the central headers in path order and the end record at the directory
    // start when anything changed; the stream then ends with the end record and the
    // archive comment (a stream that cannot be shortened raises its error).
    void write();

    // Where the directory begins; new entries are written there.
    std::uint32_t getDirectoryStart() const { return directoryStart_; }
    void setDirectoryStart(std::uint32_t start) { directoryStart_ = start; }
    // The directory must be written, because entry data was written over it.
    void markChanged();
    bool isChanged() const { return changed_; }
    // The bytes after the end record when the archive was read.
    const std::string& getComment() const { return comment_; }

private:
    void init();
    bool validateEndRecord(std::uint32_t candidate, std::uint32_t streamSize, ZipEndRecord& record);
    void checkZip64(std::uint32_t candidate, const ZipEndRecord& record);
    [[noreturn]] static void throwTooLarge();
    // Reads the header at the read position; inserted at its sorted place, or
    // appended unsorted for readAll.
    ZipEntry* nextEntry(bool insertSorted);
    void readExactly(void* buffer, std::uint32_t count);

    std::vector<std::unique_ptr<ZipEntry>> entries_;
    kvr::base::StreamPointer stream_;
    std::uint32_t directoryStart_ = 0;
    std::uint32_t readPosition_ = 0;
    // The end record's position: no central header reaches beyond it.
    std::uint32_t directoryEnd_ = 0;
    // The directory's size as its end record gives it.
    std::uint32_t directorySize_ = 0;
    std::uint32_t count_ = 0;
    bool changed_ = false;
    bool frozen_ = false;
    std::string comment_;
};

} // namespace kvr::util
