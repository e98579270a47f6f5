// Every stored class of the libraries the installer registers, written as its default
// object writes it and then with each member dropped, doubled, or replaced by a value,
// a stored object or a settings object of another class, and read back as data of the
// current version and of an older version of the class, so that its conversions run.
// Each read must end in an object or a kvr::Exception: an earlier installation's files
// are outside input, and a fatal error or another exception would end the installer.

#include "kvr/Exception.h"
#include "kvr/GlobalObjectFactory.h"
#include "kvr/StringConverter.h"
#include "kvr/SoftwareModule.h"
#include "kvr/app/install/InstallLibrary.h"
#include "kvr/base/version/BaseModule.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/ArrayValue.h"
#include "kvr/base/data/StorableValue.h"
#include "kvr/base/data/Storable.h"
#include "kvr/base/custom/Customizable.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/base/data/Values.h"
#include "kvr/base/version/VersionTransition.h"
#include "kvr/dev/DevModule.h"
#include "kvr/dev/calib/transitions/ArrayTransitions.h"
#include "kvr/math/MathModule.h"
#include "kvr/mch/cmm/transitions/ArrayTransitions.h"
#include "kvr/xml/ArrayWriter.h"
#include "kvr/xml/qt/ArrayReader.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace kvr;
using base::Array;
using base::SmartPointer;

const Iid& silent()
{
    static const Iid id = Iid::silent();
    return id;
}

using kvr::test::utf8;

// The class UIDs of every transition table the installer registers, with the versions
// of their transitions.
std::map<std::int32_t, std::set<Vrm>> storedClasses()
{
    std::map<std::int32_t, std::set<Vrm>> classes;
    for (const std::span<const base::VersionTransition> table :
         {app::install::getInstallTransitions(), base::getBaseTransitions(), dev::getDevTransitions(),
          dev::calib::getCalibTransitions(), math::getMathTransitions(), mch::cmm::getCmmTransitions()})
        for (const base::VersionTransition& row : table)
            classes[row._uid].insert(row._vrm);
    return classes;
}

// Writes the members it is given as the stored object of their type UID.
class StoredStandIn : public base::Storable {
public:
    explicit StoredStandIn(SmartPointer<Array> members) : members_(std::move(members)) {}
    Uid getUid() const override { return members_->getTypeUid(); }
    SmartPointer<base::Storable> duplicate() const override
    {
        return SmartPointer<base::Storable>(new StoredStandIn(members_));
    }
    void addToArray(Array&) const override {}
    void fromArray(const Array&, bool) override {}
    SmartPointer<Array> toArray() const override { return members_; }

private:
    SmartPointer<Array> members_;
};

// A settings object that names itself as the class it stands in for.
class SettingsStandIn : public base::Customizable {
public:
    explicit SettingsStandIn(Uid uid) : uid_(uid) {}
    Uid getUid() const override { return uid_; }
    bool isOfType(Uid u) const override { return u == uid_ || Customizable::isOfType(u); }

private:
    Uid uid_;
};

struct Made {
    SmartPointer<base::Storable> storable;
    SmartPointer<Array> settings;
};

Made make(std::int32_t uid)
{
    Made made;
    std::unique_ptr<Identifiable> object;
    try {
        object = GlobalObjectFactory::make(static_cast<Uid>(uid));
    } catch (const Exception&) {
        return made;
    }
    if (auto* storable = dynamic_cast<base::Storable*>(object.get())) {
        object.release();
        made.storable = SmartPointer<base::Storable>(storable);
    } else if (auto* settings = dynamic_cast<Array*>(object.get())) {
        object.release();
        made.settings = SmartPointer<Array>(settings);
    }
    return made;
}

// The members as the default object writes them; null when it cannot (a facade is
// written only over the collection it is made for).
SmartPointer<Array> membersOf(const Made& made)
{
    try {
        return made.storable ? made.storable->toArray() : made.settings;
    } catch (const Exception&) {
    } catch (const FatalException&) {
    }
    return {};
}

std::unique_ptr<base::ValueType> copyOf(const Array& members, std::uint32_t index)
{
    return members.getValue(index)->clone(true);
}

void append(Array& target, const Array& members, std::uint32_t index, std::unique_ptr<base::ValueType> value)
{
    if (members.hasId(index))
        target.addElement(std::move(value), members.getId(index), silent());
    else
        target.addElement(std::move(value), silent());
}

// One way of spoiling the members: -1 keeps them; otherwise member `index` is dropped
// (what 0), doubled (1) or replaced by the substitute (2).
struct Variant {
    int what = -1;
    std::uint32_t index = 0;
    std::function<std::unique_ptr<base::ValueType>()> substitute;
    std::string name;
};

void fill(Array& target, const Array& members, const Variant& variant)
{
    if (variant.what == 1)
        target.allowDuplicateIds();
    for (std::uint32_t i = 0; i < members.getSize(); ++i) {
        if (i != variant.index || variant.what < 0) {
            append(target, members, i, copyOf(members, i));
        } else if (variant.what == 1) {
            append(target, members, i, copyOf(members, i));
            append(target, members, i, copyOf(members, i));
        } else if (variant.what == 2) {
            append(target, members, i, variant.substitute());
        }
    }
}

// The document of a root holding the stand-in of class `uid` with the spoilt members,
// as UTF-16 code units; empty when the writer refuses it.
std::u16string document(std::int32_t uid, bool settings, const Array& members, const Variant& variant)
{
    SmartPointer<Array> root(new Array);
    if (settings) {
        SmartPointer<Array> standIn(new SettingsStandIn(static_cast<Uid>(uid)));
        fill(*standIn, members, variant);
        root->addArray(u"object", standIn, silent());
    } else {
        SmartPointer<Array> spoilt(new Array);
        spoilt->setTypeUid(static_cast<std::uint32_t>(uid));
        fill(*spoilt, members, variant);
        root->addStorable(u"object", SmartPointer<base::Storable>(new StoredStandIn(spoilt)), silent());
    }
    SmartPointer<base::MemoryStream> stream(new base::MemoryStream(4096));
    try {
        xml::ArrayWriter::writeArray(base::StreamPointer(stream.get()), installerModuleId, root);
    } catch (const Exception&) {
        return {};
    }
    const char* bytes = stream->getData();
    std::u16string text;
    for (std::uint32_t i = 2; i + 1 < stream->getSize(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return text;
}

// The document with its stored data version replaced.
std::u16string withVersion(std::u16string text, const Vrm& version)
{
    const std::size_t start = text.find(u" ver=\"");
    const std::size_t end = start == std::u16string::npos ? start : text.find(u'"', start + 6);
    if (end != std::u16string::npos)
        text.replace(start + 6, end - start - 6, version.toWString());
    return text;
}

// An empty string when the read ends in an object or a kvr::Exception; otherwise what
// ended it.
std::string readFailure(const std::u16string& text)
{
    std::string bytes("\xFF\xFE");
    for (char16_t c : text)
        bytes += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    auto stream =
        base::makeSmartPointer<base::ConstMemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    try {
        xml::ArrayReader::readArray(base::StreamPointer(stream.get()), false, {}, {}, {});
    } catch (const Exception&) {
    } catch (const FatalException& fatal) {
        return "fatal error: " + utf8(fatal.getReason()) + " " + utf8(fatal.getComment());
    } catch (const std::exception& other) {
        return std::string("exception: ") + other.what();
    } catch (...) {
        return "unknown exception";
    }
    return {};
}

TEST(StoredClassFuzz, EveryReadOfASpoiltObjectEndsInAnObjectOrAKvrException)
{
    const auto classes = storedClasses();
    // Substitutes of another class: the first stored class and the first settings class
    // that differ from the one spoilt.
    std::vector<std::int32_t> storables, settingsClasses;
    for (const auto& [uid, versions] : classes) {
        const Made made = make(uid);
        if (made.storable && membersOf(made))
            storables.push_back(uid);
        else if (made.settings)
            settingsClasses.push_back(uid);
    }
    ASSERT_FALSE(storables.empty());
    ASSERT_FALSE(settingsClasses.empty());

    std::size_t reads = 0;
    std::size_t rounds = 0;
    for (const auto& [uid, versions] : classes) {
        const Made made = make(uid);
        const SmartPointer<Array> members = membersOf(made);
        if (!members)
            continue;
        const std::string className =
            "class 0x" + utf8(StringConverter::uintToHexWString(static_cast<std::uint32_t>(uid))) + " " +
            utf8(made.storable ? made.storable->getTypeName()
                               : dynamic_cast<const Identifiable&>(*made.settings).getTypeName());
        const std::int32_t otherStorable = storables[0] != uid ? storables[0] : storables.back();
        const std::int32_t otherSettings = settingsClasses[0] != uid ? settingsClasses[0] : settingsClasses.back();
        std::vector<Variant> variants{{-1, 0, {}, "as written"}};
        for (std::uint32_t i = 0; i < members->getSize(); ++i) {
            const std::string member = " member " + std::to_string(i);
            variants.push_back({0, i, {}, "dropped" + member});
            variants.push_back({1, i, {}, "doubled" + member});
            // A plain value of another type, in turn.
            variants.push_back({2, i,
                                [k = i % 4]() -> std::unique_ptr<base::ValueType> {
                                    switch (k) {
                                    case 0:
                                        return std::make_unique<base::Nil>();
                                    case 1:
                                        return std::make_unique<base::Int>(1);
                                    case 2:
                                        return std::make_unique<base::WString>(u"x");
                                    default:
                                        return std::make_unique<base::Double>(0.5);
                                    }
                                },
                                "plain value for" + member});
            variants.push_back({2, i,
                                [otherStorable] {
                                    const Made other = make(otherStorable);
                                    return std::unique_ptr<base::ValueType>(new base::StorableValue(other.storable));
                                },
                                "stored object of another class for" + member});
            variants.push_back({2, i,
                                [otherSettings] {
                                    const Made other = make(otherSettings);
                                    return std::unique_ptr<base::ValueType>(new base::ArrayValue(other.settings));
                                },
                                "settings object of another class for" + member});
            variants.push_back(
                {2, i,
                 [] { return std::unique_ptr<base::ValueType>(new base::ArrayValue(SmartPointer<Array>(new Array))); },
                 "plain array for" + member});
        }
        const std::vector<Vrm> older(versions.begin(), versions.end());
        for (const Variant& variant : variants) {
            const std::u16string text = document(uid, bool(made.settings), *members, variant);
            if (text.empty())
                continue;
            // As written, and as data of one of the class's versions, in turn.
            const Vrm version = older[rounds++ % older.size()];
            for (const auto& [read, as] : {std::pair{text, std::string("as written")},
                                           std::pair{withVersion(text, version), "as " + utf8(version.toWString())}}) {
                ++reads;
                EXPECT_EQ(readFailure(read), "") << className << ", " << variant.name << ", read " << as;
            }
        }
    }
    // Most classes are reached.
    EXPECT_GT(reads, 10 * classes.size());
}

} // namespace
