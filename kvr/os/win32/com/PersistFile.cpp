#include "kvr/os/win32/com/PersistFile.h"

#include "host/Error.h"
#include "host/ReplaceFile.h"
#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/win32/com/Com.h"
#include "kvr/os/win32/com/Messages.h"

namespace kvr::os::win32::com {

PersistFile::PersistFile() { markComSecurityInitialized(); }

void PersistFile::save(const WindowsPath& path, bool remember)
{
    std::string bytes;
    const bool encoded = toBytes(bytes);
    if (!encoded || !host::writeFileReplacing(path.getText(), bytes.data(), bytes.size()))
        throw Exception(LogText(&cat::MSG_SaveShortcutFailed, markDeveloperText(path.getText())),
                        KVR_SITE(cat::FNC_save, cat::CLS_PersistFile),
                        std::make_unique<LogDataWString>(markDeveloperText(
                            encoded ? getLastErrorText() : host::errorText(host::ErrorInvalidParameter))));
    if (remember)
        currentFile_ = path.getText();
}

} // namespace kvr::os::win32::com
