/*
 * Distributes each handled log item to a history, a summary and a filtered notice sequence, and
 * stores or restores the first two through an Array. The wrapper is the form installed in the
 * process-wide log: it forwards items to the shared handler, and the lookup function at the end
 * finds that handler again through it.
 */
#include "kvr/base/log/DefaultLogHandler.h"

#include "kvr/base/data/Array.h"

namespace kvr::base {

DefaultLogHandler::DefaultLogHandler()
    : history_(makeSmartPointer<LogHistory>(LogHistory::defaultCapacity)),
      summary_(makeSmartPointer<LogSummary>(LogHistory::defaultCapacity)),
      notices_(makeSmartPointer<LogInteractive>(LogHistory::defaultCapacity))
{
    history_->setName(u"History");
    summary_->setName(u"Summary");
    notices_->setName(u"Notices");
}

DefaultLogHandler::~DefaultLogHandler() = default;

SmartPointer<Storable> DefaultLogHandler::duplicate() const { return nullptr; }

void DefaultLogHandler::handle(const LogItemBase& item)
{
    // Held across all three additions, so that items arriving from several threads enter each
    // sequence in the same order.
    MutexLocker locker(mutex_);
    history_->add(item, Iid::null());
    summary_->add(item, Iid::null());
    notices_->add(item, Iid::null());
}

void DefaultLogHandler::addToArray(Array& array) const
{
    array.addArray(u"History", history_->toArray(), Iid::null());
    array.addArray(u"Summary", summary_->toArray(), Iid::null());
}

void DefaultLogHandler::fromArray(const Array& array, bool notify)
{
    // The keys must stay equal to those written by addToArray.
    history_->fromArray(*array.getArray(u"History"), notify);
    summary_->fromArray(*array.getArray(u"Summary"), notify);
    notices_->clear(notify ? Iid::null() : Iid::silent());
}

DefaultLogHandlerWrapper::DefaultLogHandlerWrapper(const SmartPointer<DefaultLogHandler>& handler)
    : handler_(handler)
{
}

DefaultLogHandlerWrapper::~DefaultLogHandlerWrapper() = default;

void DefaultLogHandlerWrapper::handle(const LogItemBase& item)
{
    // A wrapper around an empty pointer drops the item silently.
    if (handler_)
        handler_->handle(item);
}

SmartPointer<DefaultLogHandler> getInstalledDefaultLogHandler()
{
    // LogHandler itself offers no type query here, so the cast crosses over to Identifiable. It
    // gives null both for no handler and for one that is not Identifiable; the uid test then
    // justifies the static_cast below.
    const auto* installed = dynamic_cast<const Identifiable*>(Log::getHandler());
    if (!installed || !installed->isOfType(DefaultLogHandlerWrapper::uid))
        return nullptr;
    return static_cast<const DefaultLogHandlerWrapper*>(installed)->getHandler();
}

} // namespace kvr::base
