/*
 * Turns log items into arrays and back, including their arguments, attached data and chain of
 * causes. A storable item owns its texts as strings, and its entries for namespace, message,
 * function and class point into them. Copying, assigning and reading therefore take the same path:
 * the texts are first collected in a Texts value, then install moves them in and rebuilds the
 * entries. Causes are written and read by recursion, each as a nested array of the same form.
 */
#include "kvr/base/log/StorableLogItem.h"

#include "kvr/Exception.h"
#include "kvr/GlobalObjectFactory.h"
#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/log/StorableLogData.h"
#include "kvr/base/data/ValueEnum.h"

#include <ctime>
#include <limits>
#include <optional>
#include <typeinfo>

namespace kvr::base {

namespace {

// The settings object of time stamps; its stored form is written here directly.
constexpr Uid ansiTimeCustomizableUid = 0x2005C;
constexpr std::u16string_view timeKey = u"Time";

// A time stamp as the settings object of times stores it: "Time" holds 32-bit seconds
// and is marked used when a time is set. A time that does not fit 32 bits (after the
// year 2106) is stored as no time, as an invalid one is: storing a log must not fail
// for a time stamp, and no wrong time is written.
SmartPointer<Array> timeToArray(const AnsiTime& time)
{
    auto array = makeSmartPointer<Array>();
    array->setTypeUid(ansiTimeCustomizableUid);
    const std::int64_t seconds = time.getTime();
    // 4294967295 is the last time stored; 4294967296 and -1 are both written as 0 and marked
    // unused, and timeFromArray returns -1 for them.
    const bool storable = seconds >= 0 && seconds <= std::numeric_limits<std::uint32_t>::max();
    array->addUInt(timeKey, storable ? static_cast<std::uint32_t>(seconds) : 0, Iid::silent());
    if (!storable)
        array->setUsed(timeKey, false, Iid::silent());
    return array;
}

std::int64_t timeFromArray(const Array& array)
{
    // The type is checked before any element is read, so an array of another kind is reported as
    // an error and not taken for a missing time.
    if (array.getTypeUid() != ansiTimeCustomizableUid)
        throwFatalExecptionForInvalidDowncast(&array, typeid(Array), typeid(const Array*),
                                              "SmartPointer downcast fails.");
    if (!array.contains(timeKey) || !array.isUsed(timeKey))
        return -1;
    return array.getUInt(timeKey);
}

// The older packed form: bit 0 the daylight-saving flag, above it the local time's
// seconds, minutes, hours, days, months and years counted in mixed radix.
std::int64_t unpackTime(std::uint32_t packed)
{
    // Each step takes the lowest digit with % and removes it with /. For example, 7322 has flag 0
    // and leaves 3661: second 1, minute 1, hour 1, then 0 for the rest, which is 1 January 1970,
    // 01:01:01 local time.
    std::tm fields{};
    fields.tm_isdst = static_cast<int>(packed & 1u);
    std::uint32_t n = packed >> 1;
    fields.tm_sec = static_cast<int>(n % 60);
    n /= 60;
    fields.tm_min = static_cast<int>(n % 60);
    n /= 60;
    fields.tm_hour = static_cast<int>(n % 24);
    n /= 24;
    // The day digit counts from 0 with radix 31 for every month, while tm_mday counts from 1.
    fields.tm_mday = static_cast<int>(n % 31) + 1;
    n /= 31;
    fields.tm_mon = static_cast<int>(n % 12);
    // tm_year counts from 1900, so 70 makes 1970 the first year; the 31 bits reach into 2036.
    fields.tm_year = static_cast<int>(n / 12) + 70;
    return static_cast<std::int64_t>(std::mktime(&fields));
}

std::unique_ptr<LogDataBase> readData(const SmartPointer<Array>& stored)
{
    std::unique_ptr<StorableLogData> data;
    try {
        // The stored type UID selects the class to create. An object that is not storable log data
        // is dropped, and the fallback below takes its place.
        std::unique_ptr<Identifiable> object = GlobalObjectFactory::make(stored->getTypeUid(), true);
        if (object && object->isOfType(StorableLogData::uid)) {
            data.reset(dynamic_cast<StorableLogData*>(object.release()));
            data->fromArray(*stored, false);
        }
    } catch (const Exception&) {
        // fromArray may have failed halfway, so the partly filled object is discarded.
        data.reset();
    }
    // Data that could not be rebuilt is kept as the stored array itself, so one unreadable
    // attachment does not stop the item from loading and its elements stay available.
    if (!data)
        data = std::make_unique<LogDataArray>(stored);
    return data;
}

SmartPointer<Array> dataToArray(const LogDataBase& data)
{
    if (data.isOfType(StorableLogData::uid))
        return dynamic_cast<const StorableLogData&>(data).toArray();
    // Null tells addToArray to leave out the "data" element: data that is neither storable nor a
    // plain text is not stored.
    if (!data.isOfType(LogDataWString::uid))
        return nullptr;
    const std::u16string text = data.toWString();
    auto texts = makeSmartPointer<Array>();
    texts->reserve(2);
    // Developer text gets a single element, while other text is stored both as written and
    // translated at the time of storing.
    if (isDeveloperText(text)) {
        texts->addWString(u"Text", tr(text), Iid::null());
    } else {
        texts->addWString(u"Original Text", text, Iid::null());
        texts->addWString(u"Translated Text", tr(text), Iid::null());
    }
    // The wrapper writes the texts as a nested array under its own type UID, so text data is read
    // back as a LogDataArray and not as a LogDataWString.
    return LogDataArray(texts).toArray();
}

// A std::string must not be built from a null pointer, so a missing name becomes an empty one.
std::string narrowName(const char* name) { return name ? std::string(name) : std::string(); }

} // namespace

// --- StorableLogArguments ----------------------------------------------------------

StorableLogArguments::StorableLogArguments() : arguments_(makeSmartPointer<Array>())
{
    arguments_->allowDuplicateIds();
}

// The array is cloned, not shared: assigning to one copy clears its array, which would otherwise
// empty the other as well.
StorableLogArguments::StorableLogArguments(const StorableLogArguments& other)
    : LogArgumentsBase(other), ArraySupport(other), arguments_(other.arguments_->cloneWithReferences(true, false))
{
}

// The default constructor runs first because the assignment needs an existing array to clear and
// fill.
StorableLogArguments::StorableLogArguments(const LogArgumentsBase& other) : StorableLogArguments()
{
    *this = other;
}

StorableLogArguments::~StorableLogArguments() = default;

StorableLogArguments& StorableLogArguments::operator=(const LogArgumentsBase& other)
{
    // All arguments are copied out before the array is cleared, since other may be this object
    // itself; clearing first would lose them.
    std::vector<std::u16string> arguments;
    arguments.reserve(other.getCount());
    for (std::size_t index = 0; index < other.getCount(); ++index)
        arguments.push_back(other.getArgument(index));
    arguments_->clear(Iid::silent());
    arguments_->reserve(static_cast<std::uint32_t>(arguments.size()));
    for (const std::u16string& argument : arguments)
        arguments_->addWString(argument, Iid::null());
    return *this;
}

// Without this overload the compiler would generate a memberwise assignment that makes both
// objects share one array. The cast selects the overload above; without it the operator would call
// itself forever.
StorableLogArguments& StorableLogArguments::operator=(const StorableLogArguments& other)
{
    return *this = static_cast<const LogArgumentsBase&>(other);
}

// This is the held array and not a copy, so changes made through it show in getCount and
// getArgument.
SmartPointer<Array> StorableLogArguments::getArray() const { return arguments_; }

std::size_t StorableLogArguments::getCount() const { return arguments_->getSize(); }

std::u16string StorableLogArguments::getArgument(std::size_t index) const
{
    return arguments_->getWString(static_cast<std::uint32_t>(index));
}

SmartPointer<Array> StorableLogArguments::toArray() const
{
    auto array = makeSmartPointer<Array>();
    array->allowDuplicateIds();
    addToArray(*array);
    array->setTypeUid(uid);
    return array;
}

void StorableLogArguments::addToArray(Array& array) const { array.appendArray(*arguments_, true, Iid::null()); }

void StorableLogArguments::fromArray(const Array& array, bool)
{
    // The previous array is replaced, not refilled, so whoever got it from getArray keeps the old
    // arguments. The clone keeps later changes to the given array out of this object.
    arguments_ = array.cloneWithReferences(true, false);
}

// --- StorableLogItem -----------------------------------------------------------------

struct StorableLogItem::Texts {
    // The optional numbers and the has-flags tell a missing entry from one whose text is empty or
    // whose number is 0.
    std::optional<std::int32_t> moduleNumber;
    std::string namespaceText;
    std::optional<std::int32_t> reasonId;
    std::u16string reasonText;
    bool hasFunction = false;
    std::string functionText;
    bool hasClass = false;
    std::string classText;
    std::string sourceFile;

    // Copies the texts out of the item, so the result stays valid when the item is changed or
    // deleted. Only the item's own namespace is kept, and install attaches it to all other
    // entries.
    static Texts of(const LogItemBase& item)
    {
        Texts texts;
        if (const MessageNamespaceEntry* ns = item.getNamespaceEntry()) {
            texts.moduleNumber = ns->moduleNumber;
            texts.namespaceText = narrowName(ns->name);
        }
        if (const MessageEntry* message = item.getMessageEntry()) {
            texts.reasonId = message->id;
            texts.reasonText = message->text ? message->text : u"";
        }
        if (const LogNameEntry* function = item.getFunctionEntry()) {
            texts.hasFunction = true;
            texts.functionText = narrowName(function->name);
        }
        if (const LogNameEntry* className = item.getClassEntry()) {
            texts.hasClass = true;
            texts.classText = narrowName(className->name);
        }
        texts.sourceFile = narrowName(item.getSourceFile());
        return texts;
    }
};

StorableLogItem::StorableLogItem()
    : LogItemBase(nullptr, nullptr, 0, LogCompanyNone, LogTypeError, nullptr, LogImportanceNormal, {})
{
}

StorableLogItem::StorableLogItem(const StorableLogItem& other) : LogItemBase(other), ArraySupport(other)
{
    // Entries hold raw pointers to their owner's strings, so the copy builds its own and does not
    // point into the other item.
    install(Texts::of(other));
}

StorableLogItem::StorableLogItem(const LogItemBase& item) : StorableLogItem() { *this = item; }

StorableLogItem::~StorableLogItem() = default;

StorableLogItem& StorableLogItem::operator=(const LogItemBase& other)
{
    if (&other == this)
        return *this;
    // Assigning the base part deletes this item's cause, which may be the very item
    // given (or hold it): work from a copy then.
    for (const LogItemBase* cause = getCause(); cause; cause = cause->getCause()) {
        if (cause == &other) {
            // The copy lives until the inner assignment has returned. It is not part of this
            // item's chain of causes, so the inner call does not come back here.
            const std::unique_ptr<LogItemBase> keep = cloneAs(other);
            return *this = *keep;
        }
    }
    // The texts are collected before anything is changed, so a failure while copying them leaves
    // this item as it was.
    Texts texts = Texts::of(other);
    LogItemBase::operator=(other);
    install(std::move(texts));
    return *this;
}

// Forwards to the general assignment, because a memberwise one cannot rebuild the entries over
// this item's own strings.
StorableLogItem& StorableLogItem::operator=(const StorableLogItem& other)
{
    return *this = static_cast<const LogItemBase&>(other);
}

void StorableLogItem::install(Texts texts)
{
    // The strings reach their final place before any c_str() is taken: moving a short string
    // usually changes its address. For the same reason, changing one of these members later
    // requires building its entry again.
    namespaceText_ = std::move(texts.namespaceText);
    reasonText_ = std::move(texts.reasonText);
    functionText_ = std::move(texts.functionText);
    classText_ = std::move(texts.classText);
    sourceFile_ = std::move(texts.sourceFile);

    // The namespace first: the other entries point to it.
    namespace_.reset();
    // Without a module number namespace_ stays null, and the entries below are built with a null
    // namespace.
    if (texts.moduleNumber)
        namespace_ = std::make_unique<MessageNamespaceEntry>(
            MessageNamespaceEntry{*texts.moduleNumber, namespaceText_.c_str()});
    reason_.reset();
    if (texts.reasonId)
        reason_ = std::make_unique<MessageEntry>(MessageEntry{*texts.reasonId, reasonText_.c_str(), namespace_.get()});
    function_.reset();
    if (texts.hasFunction)
        function_ = std::make_unique<LogNameEntry>(LogNameEntry{functionText_.c_str(), namespace_.get()});
    class_.reset();
    if (texts.hasClass)
        class_ = std::make_unique<LogNameEntry>(LogNameEntry{classText_.c_str(), namespace_.get()});
}

// An empty string stands for no source file. Texts::of turns null into empty and this turns it
// back, so the absence survives copying and storing.
const char* StorableLogItem::getSourceFile() const { return sourceFile_.empty() ? nullptr : sourceFile_.c_str(); }

void StorableLogItem::addToArray(Array& array) const
{
    const Iid& originator = Iid::null();
    // Entries that the item lacks are left out altogether, because fromArray tests for the element
    // to decide whether to create the entry.
    if (const MessageEntry* message = getMessageEntry()) {
        // Signed numbers are stored as unsigned and cast back by fromArray: -1 is written as
        // 4294967295 and returns as -1.
        array.addUInt(u"reasonId", static_cast<std::uint32_t>(message->id), originator);
        array.addWString(u"reasonText", message->text ? std::u16string(message->text) : std::u16string(), originator);
    }
    if (const LogNameEntry* function = getFunctionEntry())
        array.addString(u"functionText", narrowName(function->name), originator);
    if (const LogNameEntry* className = getClassEntry())
        array.addString(u"classText", narrowName(className->name), originator);
    if (const MessageNamespaceEntry* ns = getNamespaceEntry()) {
        array.addUInt(u"namespaceId", static_cast<std::uint32_t>(ns->moduleNumber), originator);
        array.addString(u"namespaceText", narrowName(ns->name), originator);
    }
    array.addInt(u"company", getCompany(), originator);
    array.addInt(u"type", getType(), originator);
    array.addArray(u"time", timeToArray(getTime()), originator);
    array.addUInt(u"count", getCount(), originator);
    array.addInt(u"importance", getImportance(), originator);
    array.addWString(u"comment", getComment(), originator);
    if (const LogDataBase* data = getData())
        if (SmartPointer<Array> stored = dataToArray(*data))
            array.addArray(u"data", stored, originator);
    if (const LogArgumentsBase* arguments = getArguments()) {
        // Storable arguments write themselves; others are first copied into a temporary storable
        // object. The cause below is handled in the same way.
        if (arguments->isOfType(StorableLogArguments::uid))
            array.addArray(u"arguments", dynamic_cast<const StorableLogArguments&>(*arguments).toArray(), originator);
        else
            array.addArray(u"arguments", StorableLogArguments(*arguments).toArray(), originator);
    }
    array.addString(u"file", sourceFile_, originator);
    array.addInt(u"line", getLine(), originator);
    if (const LogItemBase* cause = getCause()) {
        // The cause's toArray stores its own cause in turn, so the nesting is as deep as the chain
        // is long.
        if (cause->isOfType(uid))
            array.addArray(u"previous", dynamic_cast<const StorableLogItem&>(*cause).toArray(), originator);
        else
            array.addArray(u"previous", StorableLogItem(*cause).toArray(), originator);
    }
}

void StorableLogItem::fromArray(const Array& array, bool)
{
    // Everything is read into locals before set is called, so an element that cannot be read
    // leaves the item unchanged.
    Texts texts;
    if (array.contains(u"namespaceId")) {
        texts.namespaceText = array.getString(u"namespaceText");
        texts.moduleNumber = static_cast<std::int32_t>(array.getUInt(u"namespaceId"));
    }
    if (array.contains(u"reasonId")) {
        texts.reasonText = array.getWString(u"reasonText");
        texts.reasonId = static_cast<std::int32_t>(array.getUInt(u"reasonId"));
    }
    if (array.contains(u"functionText")) {
        texts.hasFunction = true;
        texts.functionText = array.getString(u"functionText");
    }
    if (array.contains(u"classText")) {
        texts.hasClass = true;
        texts.classText = array.getString(u"classText");
    }
    const std::int32_t company = array.getInt(u"company", 0);
    const std::int32_t type = array.getInt(u"type", 0);

    std::int64_t time = 0;
    // An unsigned number is the older packed local time; the current form is a nested array with
    // its own type UID.
    if (array.getType(u"time") == ValueTypeIds::UInt)
        time = unpackTime(array.getUInt(u"time"));
    else
        time = timeFromArray(*array.getArray(u"time"));

    const std::uint32_t count = array.getUInt(u"count");
    const std::int32_t importance = array.getInt(u"importance", LogImportanceNormal);
    const std::u16string comment = array.getWString(u"comment");

    std::unique_ptr<LogDataBase> data;
    if (array.contains(u"data"))
        data = readData(array.getArray(u"data"));

    std::unique_ptr<StorableLogArguments> arguments;
    if (array.contains(u"arguments")) {
        arguments = std::make_unique<StorableLogArguments>();
        arguments->fromArray(*array.getArray(u"arguments"), false);
    }

    texts.sourceFile = array.getString(u"file");
    const std::int32_t line = array.getInt(u"line", 0);

    std::unique_ptr<StorableLogItem> cause;
    // A Nil element counts as no cause, the same as a missing one.
    if (array.contains(u"previous") && array.getType(u"previous") != ValueTypeIds::Nil) {
        cause = std::make_unique<StorableLogItem>();
        cause->fromArray(*array.getArray(u"previous"), false);
    }

    set(std::move(cause), std::move(arguments), line, company, type, std::move(data), importance, comment, time,
        count);
    // Texts and entries are not among the arguments of set, so install supplies them and also
    // removes the entries that the array did not contain.
    install(std::move(texts));
}

} // namespace kvr::base
