#pragma once
// The boxes that report a log item to the administrator, who may read no log: what the
// log keeps behind the item's reason goes into the box's first view too.

#include "kvr/LogItem.h"
#include "kvr/base/log/MessageBoxData.h"
#include "kvr/base/pointer/SmartPointer.h"

#include <string>

namespace kvr::app::installer {

// The box of `item` with an OK button, titled `title` (untranslated): below the item's
// reason its text data (a file name, the system's reason), then down its causes each
// reason that says something new and each one's text data, so that it says which file
// is concerned and why without a look at the log.
kvr::base::SmartPointer<kvr::base::MessageBoxData> boxWithDetails(const std::u16string& title, const LogItemBase& item);

} // namespace kvr::app::installer
