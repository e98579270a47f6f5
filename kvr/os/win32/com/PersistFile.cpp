/*
 * Saves an object in two stages: the derived class first turns itself into bytes in memory, then a
 * ReplacementFile writes and commits them. Both kinds of failure leave through one lambda, which
 * throws a save error naming the path.
 */
#include "kvr/os/win32/com/PersistFile.h"

#include "host/Error.h"
#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "kvr/os/ReplacementFile.h"
#include "kvr/os/win32/com/Com.h"
#include "kvr/os/win32/com/Messages.h"

namespace kvr::os::win32::com {

PersistFile::PersistFile() { markComSecurityInitialized(); }

void PersistFile::save(const WindowsPath& path, bool remember)
{
    // The system's error text (marked as developer text) goes with the failure.
    const auto fail = [&](const LogItemBase* cause, const std::u16string& markedSystemText) {
        auto data = std::make_unique<LogDataWString>(markedSystemText);
        const LogLocation site = KVR_SITE(cat::FNC_save, cat::CLS_PersistFile);
        LogText text(&cat::MSG_SaveShortcutFailed, markDeveloperText(path.getText()));
        if (cause)
            throw Exception(*cause, text, site, std::move(data));
        throw Exception(text, site, std::move(data));
    };
    std::string bytes;
    // Runs before the file is touched, so an object the format cannot hold changes nothing on
    // disk.
    if (!toBytes(bytes))
        fail(nullptr, markDeveloperText(host::errorText(host::ErrorInvalidParameter)));
    try {
        ReplacementFile file(path);
        file.write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        file.commit();
    } catch (const Exception& e) {
        fail(&e, e.getData() ? e.getData()->toWString() : std::u16string());
    }
    // Reached only after a successful commit, since fail() throws; a failed save keeps the earlier
    // current file.
    if (remember)
        currentFile_ = path.getText();
}

} // namespace kvr::os::win32::com
