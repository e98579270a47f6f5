#pragma once
// Log items and log permissions for the tests of the toolkit's log widgets.

#include "kvr/Exception.h"
#include "kvr/LogItem.h"
#include "kvr/Messages.h"
#include "kvr/base/permission/FixedPermissions.h"
#include "kvr/base/permission/PermissionSet.h"

#include <QApplication>

#include <memory>
#include <string>
#include <thread>

namespace kvr::test {

using kvr::base::MutablePermissionSet;
using kvr::base::SmartPointer;

inline kvr::LogLocation testSite(int line = 42)
{
    return kvr::LogLocation({&kvr::cat::FNC_write, &kvr::cat::CLS_Log},
                            kvr::SourceLocation("kvr/ui/qt/base/test", line));
}

// An item of a type, with optional data and comment.
inline kvr::LogItem logItem(const kvr::MessageEntry& message, std::int32_t type,
                            std::unique_ptr<kvr::LogDataBase> data = nullptr, const std::u16string& comment = {},
                            std::int32_t importance = kvr::LogImportanceNormal)
{
    return kvr::LogItem(kvr::LogTextBase(&message), testSite(), type, std::move(data), importance, comment);
}

inline std::unique_ptr<kvr::LogDataBase> textData(const std::u16string& text)
{
    return std::make_unique<kvr::LogDataWString>(text);
}

// An exception "Wrong format." caused by "Number is too big.", caused by "String is empty.".
inline kvr::Exception exceptionWithTwoCauses()
{
    const kvr::LogItem innermost = logItem(kvr::cat::MSG_StringEmpty, kvr::LogTypeError);
    const kvr::LogItem middle(innermost, kvr::LogTextBase(&kvr::cat::MSG_NumberTooBig), testSite(),
                              kvr::LogTypeFailure);
    return kvr::Exception(middle, kvr::LogTextBase(&kvr::cat::MSG_WrongFormat), testSite());
}

// The log permissions of the tests: the usual item types are visible; the details
// are a set of their own, revoked at first.
class LogPermissions {
public:
    LogPermissions()
    {
        views->add(kvr::base::permission::LogInfoView);
        warnings->add(kvr::base::permission::LogWarningView);
        views->add(kvr::base::permission::LogFailureView);
        views->add(kvr::base::permission::LogErrorView);
        views->add(kvr::base::permission::LogTraceView);
        details->add(kvr::base::permission::LogDetailsView);
        SmartPointer<kvr::base::CompositePermissionSet> both(
            new kvr::base::CompositePermissionSet(u"log test", kvr::base::CompositePermissionSet::Or, true));
        both->addSet(views);
        both->addSet(warnings);
        both->addSet(details);
        kvr::base::setCurrentPermissionSet(both);
    }
    ~LogPermissions() { kvr::base::setCurrentPermissionSet(nullptr); }
    LogPermissions(const LogPermissions&) = delete;
    LogPermissions& operator=(const LogPermissions&) = delete;

    // From another thread, as permission changes may come.
    void grantDetails(bool granted) { switchFromThread(details, granted); }
    static void switchFromThread(const SmartPointer<MutablePermissionSet>& set, bool active)
    {
        std::thread([set, active] { set->setActive(active); }).join();
    }

    SmartPointer<MutablePermissionSet> views{new MutablePermissionSet(u"log views", true)};
    SmartPointer<MutablePermissionSet> warnings{new MutablePermissionSet(u"log warnings", true)};
    SmartPointer<MutablePermissionSet> details{new MutablePermissionSet(u"log details", false)};
};

} // namespace kvr::test
