#include "kvr/app/installer/LogItemBox.h"

#include "kvr/Translation.h"
#include "kvr/ui/qt/base/LogMessageBox.h"

namespace kvr::app::installer {

namespace {

// The lines under an item's reason: its text data (a file name, the system's reason),
// then down its causes each reason that says something new and each one's text data.
std::u16string detailsOf(const LogItemBase& item)
{
    std::u16string lines;
    std::u16string previous = kvr::tr(item.getMarkedReason());
    for (const LogItemBase* level = &item; level; level = level->getCause()) {
        if (level != &item) {
            const std::u16string reason = kvr::tr(level->getMarkedReason());
            if (reason != previous)
                lines += u"\n" + reason;
            previous = reason;
        }
        const LogDataBase* data = level->getData();
        if (data && data->isOfType(LogDataWString::uid)) {
            std::u16string text = kvr::tr(data->toWString());
            // System texts end with a line break of their own.
            while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' '))
                text.pop_back();
            if (!text.empty())
                lines += u"\n" + text;
        }
    }
    return lines;
}

} // namespace

kvr::base::SmartPointer<kvr::base::MessageBoxData> boxWithDetails(const std::u16string& title, const LogItemBase& item)
{
    const kvr::base::SmartPointer<kvr::base::MessageBoxData> box =
        kvr::ui::qt::base::LogMessageBox::createMessageBoxData(title, item, 1, 0, 1);
    return kvr::base::SmartPointer<kvr::base::MessageBoxData>(new kvr::base::MessageBoxData(
        box->getTitle(), box->getText() + detailsOf(item), item, box->getIcon(), box->getButton1(), box->getButton2(),
        box->getButton3(), box->getDefaultButton()));
}

} // namespace kvr::app::installer
