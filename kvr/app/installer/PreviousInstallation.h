#pragma once
// Earlier installations of the measuring product whose CMM settings can be taken
// over: the record of one, the search for them below the product's data root and in
// the chosen installation directory, their orders, and whether the user has to be
// asked at all.
//
// An installation before 1.3 keeps "Settings.cmm" in its installation directory. Each
// later version keeps a user-options archive ("*.uopt") in a data directory named by
// its version below the product data root; the archive's user setting "0008:0002"
// names the CMM settings file, which may lie anywhere.

#include "kvr/AnsiTime.h"
#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/LogItem.h"
#include "kvr/ProductVersion.h"
#include "kvr/base/stream/StreamBase.h"
#include "kvr/os/OsFile.h"
#include "kvr/os/WindowsPath.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTreeWidgetItem;

namespace kvr::base {
class Array;
}
namespace kvr::util {
class InflationBudget;
}

namespace kvr::app::installer {

// The measuring product's software module; the user setting of its user-options
// archive that names the CMM settings file, and the archive's entry that holds the
// user settings.
inline constexpr std::uint16_t productModuleId = 2;
inline constexpr char16_t settingsFileSettingId[] = u"0008:0002";
inline constexpr char16_t userSettingsEntryName[] = u"UserSettings.xml";
// The user-options archive each version writes into its data directory.
inline constexpr char16_t userOptionsFileName[] = u"Vorn.uopt";

// The numbers are shown in order and sorted on: they are fixed.
enum SettingsFileState : std::int32_t {
    Usable = 1,
    LocationUnknown = 2, // the user-options archive does not tell where the file is
    NotFound = 3,
    Corrupt = 4,
    NewerVersion = 5, // written by a newer data version than this program reads
};

// A value: the list, its rows and the sort steps hold copies.
struct PreviousInstallation {
    // With state Usable the CMM settings file is opened once (see EntryFiles) and read
    // through that open file: its date, its machine's serial number, and the state
    // lowered to Corrupt or NewerVersion when the file says so. No file there (nothing,
    // or a folder) is NotFound; one that cannot be opened (a link that is not followed,
    // a FIFO) or that not every local user may read is Corrupt.
    PreviousInstallation(bool before13, const kvr::os::WindowsPath& directory, SettingsFileState state,
                         const kvr::os::WindowsPath& settingsFile, const ProductVersion& version,
                         const kvr::os::WindowsPath& userOptions = {});

    // Whether the settings file lies directly in `directory` (letter case ignored).
    bool isSettingsFileInOwnDirectory() const;

    bool before13;
    // The installation directory of an installation before 1.3, else the folder of the
    // user-options archive.
    kvr::os::WindowsPath directory;
    // The user-options archive the entry was made from (there may be several in its
    // folder); empty for an installation before 1.3.
    kvr::os::WindowsPath userOptions;
    SettingsFileState state;
    // Empty when the location could not be determined.
    kvr::os::WindowsPath settingsFile;
    ProductVersion version;
    // Invalid unless the file was read.
    AnsiTime fileDate{-1};
    std::u16string serialNumber;
    // What not every local user may read or pass where that left the entry out of use:
    // its CMM settings file (then Corrupt) or its user options (then LocationUnknown), or
    // a folder on the way to either; empty otherwise.
    std::optional<kvr::os::Unreadable> unreadable;
    // The entry's row in the upgrade page's list; not owned, null until made.
    QTreeWidgetItem* listItem = nullptr;
};

// What readOutsideInput does with a failure unless it is told otherwise: nothing more.
inline void passOver(const LogItemBase&) {}

// Runs `read` over an earlier installation's files, which any local user can plant, and
// gives what it gives. Where it fails, `failed` is handed the failure (and may raise in
// its place), and the result is the value-initialised one. The failure is a
// kvr::Exception, or a FatalException: then a reader missed a check on what it read;
// everything made from the file is discarded as the error unwinds, so it is logged as
// what it is and ends only this reading, not the installer.
template <class Read, class Failed = void (*)(const LogItemBase&)>
auto readOutsideInput(Read read, Failed failed = passOver) -> decltype(read())
{
    try {
        return read();
    } catch (const Exception& failure) {
        failed(failure);
    } catch (const FatalException& failure) {
        Log::write(failure);
        failed(failure);
    }
    return decltype(read())();
}

// The opening of one earlier installation's files, for the search and for the take-over
// alike, so that the take-over checks at its own time what the search checked: each file
// is opened once, judged on that open file, and read through it.
//
// The user options lie below the data root, where no link is followed. The CMM settings
// file that they name, and the "Tools.calib" beside it, are reached only through the
// administrator's links; the "Settings.cmm" of an installation before 1.3 lies in the
// installation directory that the administrator chose. Whatever is taken over lands
// where every local user can read it, so each of these files, and "Vorn.uiset" beside
// the user options, is taken only where every local user (but root and the file's owner)
// could read it already: the file, and every folder on the way to it
// (OsFile::whatNotEveryUserMayRead). User options or a settings file that fail this are
// refused, and what they failed on is kept (refusal); a file beside them is passed over
// like a missing one.
class EntryFiles {
public:
    // The files of an installation before 1.3, or of a later one, to be taken over into
    // the data directory `destination`: the folders on the way there are no bar to
    // anyone who could read what arrives in it.
    EntryFiles(bool before13, kvr::os::WindowsPath destination)
        : before13_(before13), destination_(std::move(destination))
    {}
    EntryFiles(const PreviousInstallation& entry, kvr::os::WindowsPath destination)
        : EntryFiles(entry.before13, std::move(destination))
    {}

    bool before13() const { return before13_; }

    // Opens the user-options archive `name` of the open `folder`, following no link, and
    // keeps that folder for the files beside it. False when there is none; raises when
    // what is there cannot be opened (a link, a folder) or may not be taken.
    [[nodiscard]] bool openUserOptions(const kvr::os::OpenFolder& folder, const std::u16string& name,
                                       kvr::os::OsFile& file);
    // The same for the archive at `path` (found below the data root), keeping the folder
    // the way there reached.
    [[nodiscard]] bool openUserOptions(const kvr::os::WindowsPath& path, kvr::os::OsFile& file);
    // The folder of the user options opened last, held open; not open before.
    const kvr::os::OpenFolder& userOptionsFolder() const { return userOptionsFolder_; }
    // Opens the file `name` beside the user options, from their very folder, following no
    // link; false when there is nothing there to take, which is passed over like a
    // missing file: nothing, what is no regular file that can be opened (a folder, a
    // FIFO, a link), or one that may not be taken.
    [[nodiscard]] bool openBesideUserOptions(const std::u16string& name, kvr::os::OsFile& file) const;

    // Opens the entry's CMM settings file at `path` for reading, through the links its
    // road allows. False when there is no file at the path (nothing, or a folder); raises
    // "Unable to open file" with the host's reason when what is there cannot be opened (a
    // link that is not followed, a FIFO), and notReadableByEveryUser when it may not be
    // taken (then `file` stays open, for its properties alone).
    [[nodiscard]] bool openSettingsFile(const kvr::os::WindowsPath& path, kvr::os::OsFile& file);
    // Opens the file `name` beside the path of the CMM settings file `settingsFile`, on
    // the same road; false when there is nothing there to take, which is passed over like
    // a missing file: nothing, or what cannot be opened there as the settings file could
    // be (a folder, a FIFO, a link that is not followed, one that may not be taken).
    [[nodiscard]] bool openBesideSettingsFile(const kvr::os::WindowsPath& settingsFile, const std::u16string& name,
                                              kvr::os::OsFile& file) const;

    // What of the user options or the settings file opened last not every local user may
    // read or pass, where that refused it.
    const std::optional<kvr::os::Unreadable>& refusal() const { return refusal_; }

private:
    kvr::os::LinkPolicy links() const;

    bool before13_;
    kvr::os::WindowsPath destination_;
    kvr::os::OpenFolder userOptionsFolder_;
    std::optional<kvr::os::Unreadable> refusal_;
};

// Why a file that not every local user may read, or that lies where not all of them may
// pass, is not taken over: the failure the reading of its entry raises, and the text the
// upgrade page shows for the entry.
Exception notReadableByEveryUser(const kvr::os::Unreadable& unreadable);

// The user settings of the user-options archive open as `file` (`path` names it); null
// when it holds none that this program reads (no manifest, or a newer data version wrote
// it). Raises when it cannot be read. With a `budget`, what its entries inflate is taken
// from it (see readCmmSettings).
kvr::base::SmartPointer<kvr::base::Array> userSettingsIn(const kvr::base::StreamPointer& file,
                                                         const kvr::os::WindowsPath& path,
                                                         std::shared_ptr<kvr::util::InflationBudget> budget = nullptr);
// The CMM settings file that user settings name, as they store it: a relative path
// names a file beside their archive (settingsFileNamedBy). Empty when they name none.
kvr::os::WindowsPath storedSettingsFile(const kvr::base::Array& settings);
// The CMM settings file that `stored` names for user options found in `folder`.
kvr::os::WindowsPath settingsFileNamedBy(const kvr::os::WindowsPath& folder, const kvr::os::WindowsPath& stored);

// What a CMM settings file tells, read through `file` (at any position; left open):
// Usable with its machine's serial number when it is a settings archive with a manifest
// and the CMM properties' holder in "cmm.xml"; NewerVersion when a newer data version
// wrote it (with the serial number when that can still be read); Corrupt otherwise.
// `path` names it.
struct CmmSettingsContent {
    SettingsFileState state = Corrupt;
    std::u16string serialNumber;
};
// The largest CMM settings file that is read or copied: room for the two entries the
// product writes to one, each within the bound on what an entry of a settings archive
// may hold (kvr::util::EncryptedZipArchive::maximumEntrySize), even stored. A larger
// one is nothing the product wrote, and is Corrupt.
inline constexpr std::uint64_t maximumSettingsFileSize = 64u << 20;
// With a `budget`, what the archive's entries inflate is taken from it (see
// kvr::util::InflationBudget); one that runs out leaves the file Corrupt.
CmmSettingsContent readCmmSettings(const kvr::base::StreamPointer& file, const kvr::os::WindowsPath& path,
                                   std::shared_ptr<kvr::util::InflationBudget> budget = nullptr);

// The version given to an installation before 1.3: 1.2.0.0, released.
ProductVersion before13Version();

// The common application data folder joined with the product's long name.
kvr::os::WindowsPath getProductDataRoot();
// Where the version being installed keeps its user options: the product data root,
// then "<version>.<release>", then the product version's display text. Not created.
kvr::os::WindowsPath getDataDirectory();

// What one search examines at most below the product data root: far more than the
// product leaves there over any number of versions, reached only by what someone
// planted; together they keep a search within seconds. Tests lower them.
struct SearchBounds {
    // User-options archives read: those in a folder whose name holds a version.
    std::size_t archives = 1000;
    // Openings of folders, those of the data directories included.
    std::size_t folderOpenings = 200000;
    // Names read from the listings of the walk beyond the data directories.
    std::size_t names = 1000000;
    // Names read from the listings of the data root and of the data directories, which
    // take only the names of the product's own folders and archives.
    std::size_t layoutNames = 4000000;
    // User-options archives the walk finds, those it does not read (in a folder whose
    // name holds no version) included.
    std::size_t files = 1000000;
    // Bytes the names kept of one folder's listing may take, as the folder lists them:
    // a folder of more is left out, and the search goes on with the others.
    std::size_t listingBytes = 16u << 20;
    // What the entries of every archive the search reads (user options and CMM settings
    // files) may inflate to together; one entry alone may take 32 MiB.
    std::uint64_t inflatedBytes = 128u << 20;
    // The entries the central directories of those archives list together, and the
    // bytes they take: the product writes two or three to an archive.
    std::uint64_t directoryEntries = 1u << 18;
    std::uint64_t directoryBytes = 32u << 20;
    // Names read by the look-ups of the files the archives name (a look-up ignoring case
    // lists a folder too large to keep once per name).
    std::uint64_t lookUpNames = 4000000;
};

// What one search found, and the warning that it did not look everywhere: it stopped at
// a bound (the installations found until then are offered), or left out a folder of too
// many names. The warning names that bound, the first one reached, and carries what told
// of it first where a reader told it in a message of its own (the settings archives'
// budget, the walk's folder left out); it is in the log as well.
struct SearchResult {
    std::vector<PreviousInstallation> installations;
    std::optional<LogItem> stopped;
};

// The earlier installations: the one before 1.3 in the installation directory, then
// one per user-options archive below the product data root. The data directories the
// product writes ("<version>.<release>\<version text>") are examined first, then the
// rest of the data root breadth first, each folder's entries in listing order, so that
// nothing planted beside or above them is examined before them; in each data directory
// its "Vorn.uopt" is looked up by name before anything else there. An archive that
// cannot be read gives LocationUnknown; one in a folder whose name holds no version, a
// folder that cannot be listed, and any other failure of one archive are left out. A
// file met under several names (hard links), or named by several archives, is read
// once. The search stops at its bounds; it leaves out paths longer than the Windows
// file services take, and folders whose names take more bytes than it keeps of one. A
// folder named as the version being installed names its own data directory ("1.5.0"
// for the released 1.5.0-2) and gives that version. A CMM settings file that cannot be
// opened or read gives Corrupt, in the installation directory too.
SearchResult searchPreviousInstallations(const kvr::os::WindowsPath& installDir, const SearchBounds& bounds = {});
// The installations the search finds.
std::vector<PreviousInstallation> findPreviousInstallations(const kvr::os::WindowsPath& installDir);

// Orders for std::sort: true when a goes first.
bool byVersionNewestFirst(const PreviousInstallation& a, const PreviousInstallation& b);
// An invalid date is older than every valid one.
bool byDateNewestFirst(const PreviousInstallation& a, const PreviousInstallation& b);
// Versions not newer than the one being installed go before newer ones, each newest first.
bool byVersionCurrentFirst(const PreviousInstallation& a, const PreviousInstallation& b);

// False when there is nothing to decide: no earlier installation, or the one with the
// newest settings file is also the newest not newer than the version being installed,
// keeps its usable settings file in its own directory (or is that version itself).
bool isUpgradeNeeded(const std::vector<PreviousInstallation>& installations);

} // namespace kvr::app::installer
