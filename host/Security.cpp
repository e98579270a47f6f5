#include "host/Security.h"

#include "host/Error.h"
#include "host/Object_p.h"
#include "host/Paths.h"
#include "host/Text.h"

#include <acl/libacl.h>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <string>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace host {

namespace {

struct AclDeleter {
    void operator()(void* acl) const { ::acl_free(acl); }
};
using AclPointer = std::unique_ptr<std::remove_pointer_t<acl_t>, AclDeleter>;

bool groupId(const std::string& name, gid_t& gid)
{
    std::vector<char> buffer(4096);
    group entry{};
    group* found = nullptr;
    while (::getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (!found)
        return false;
    gid = found->gr_gid;
    return true;
}

// The user or group a named entry names; none when it cannot be read.
std::optional<id_t> qualifierOf(acl_entry_t entry)
{
    auto* qualifier = static_cast<id_t*>(::acl_get_qualifier(entry));
    if (!qualifier)
        return std::nullopt;
    const id_t id = *qualifier;
    ::acl_free(qualifier);
    return id;
}

acl_entry_t findEntry(acl_t acl, acl_tag_t wantedTag, const gid_t* wantedGroup)
{
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        if (::acl_get_tag_type(entry, &tag) != 0 || tag != wantedTag)
            continue;
        if (!wantedGroup || qualifierOf(entry) == *wantedGroup)
            return entry;
    }
    return nullptr;
}

unsigned entryRights(acl_entry_t entry)
{
    acl_permset_t permissions;
    if (::acl_get_permset(entry, &permissions) != 0)
        return 0;
    return (::acl_get_perm(permissions, ACL_READ) == 1 ? 4u : 0u) |
           (::acl_get_perm(permissions, ACL_WRITE) == 1 ? 2u : 0u) |
           (::acl_get_perm(permissions, ACL_EXECUTE) == 1 ? 1u : 0u);
}

bool setEntryRights(acl_entry_t entry, unsigned rights)
{
    acl_permset_t permissions;
    if (::acl_get_permset(entry, &permissions) != 0 || ::acl_clear_perms(permissions) != 0)
        return false;
    if ((rights & 4) && ::acl_add_perm(permissions, ACL_READ) != 0)
        return false;
    if ((rights & 2) && ::acl_add_perm(permissions, ACL_WRITE) != 0)
        return false;
    if ((rights & 1) && ::acl_add_perm(permissions, ACL_EXECUTE) != 0)
        return false;
    return ::acl_set_permset(entry, permissions) == 0;
}

bool addGroupEntry(acl_t& acl, gid_t gid, unsigned rights, bool removeExisting)
{
    acl_entry_t entry = findEntry(acl, ACL_GROUP, &gid);
    if (entry && removeExisting) {
        if (::acl_delete_entry(acl, entry) != 0)
            return false;
        entry = nullptr;
    }
    if (entry)
        rights |= entryRights(entry);
    else if (::acl_create_entry(&acl, &entry) != 0 || ::acl_set_tag_type(entry, ACL_GROUP) != 0 ||
             ::acl_set_qualifier(entry, &gid) != 0)
        return false;
    if (!setEntryRights(entry, rights))
        return false;
    return ::acl_calc_mask(&acl) == 0;
}

// A directory's first default list: the owner, group and other rights of its mode,
// which is what a new entry would have got without a default list.
AclPointer defaultListFromMode(mode_t mode)
{
    AclPointer acl(::acl_from_mode(mode));
    return acl;
}

// The object a path names itself, held open so that its lists are read and written on
// that very object: a symbolic link in the last component is never followed (a link
// planted where a directory is expected would hand its target's rights away), and
// is refused with the code of a link that cannot be resolved.
bool openObject(std::u16string_view path, detail::HeldObject& object)
{
    HostPath resolved;
    if (!resolvePath(path, resolved))
        return false;
    if (!resolved.found) {
        setLastError(resolved.parentMissing ? ErrorPathNotFound : ErrorFileNotFound);
        return false;
    }
    return object.open(resolved, false);
}

class PosixSecurityDescriptor : public SecurityDescriptor {
public:
    PosixSecurityDescriptor(AclPointer access, AclPointer defaults, bool directory, mode_t mode)
        : access_(std::move(access)), defaults_(std::move(defaults)), directory_(directory), mode_(mode)
    {
    }

    bool isDirectory() const override { return directory_; }

    bool addAllowedEntry(std::u16string_view sid, std::uint32_t aceFlags, std::uint32_t accessMask,
                         bool removeExisting) override
    {
        gid_t gid;
        const std::string group = groupOfSid(sid);
        if (group.empty() || !groupId(group, gid)) {
            setLastError(ErrorNoneMapped);
            return false;
        }
        const bool inherit = directory_ && (aceFlags & (AceObjectInherit | AceContainerInherit));
        const bool own = !(directory_ && (aceFlags & AceInheritOnly));
        if (own) {
            const unsigned rights = posixRights(accessMask, directory_);
            if (rights && !edit(access_, gid, rights, removeExisting))
                return false;
        }
        if (inherit) {
            // New files take x only where their creator asks for it, so the entry
            // can carry the rights of a directory for both.
            const unsigned rights = posixRights(accessMask, true);
            if (rights) {
                if (::acl_entries(defaults_.get()) <= 0)
                    defaults_ = defaultListFromMode(mode_);
                if (!defaults_ || !edit(defaults_, gid, rights, removeExisting))
                    return false;
            }
        }
        setLastError(ErrorSuccess);
        return true;
    }

    int groupRights(const std::string& group, bool defaultList, bool effective) const override
    {
        gid_t gid;
        acl_t acl = defaultList ? defaults_.get() : access_.get();
        if (!acl || !groupId(group, gid))
            return -1;
        acl_entry_t entry = findEntry(acl, ACL_GROUP, &gid);
        if (!entry)
            return -1;
        unsigned rights = entryRights(entry);
        if (effective) {
            if (acl_entry_t mask = findEntry(acl, ACL_MASK, nullptr))
                rights &= entryRights(mask);
        }
        return static_cast<int>(rights);
    }

    acl_t access() const { return access_.get(); }
    acl_t defaults() const { return defaults_.get(); }

private:
    bool edit(AclPointer& list, gid_t gid, unsigned rights, bool removeExisting)
    {
        acl_t acl = list.release();
        const bool ok = addGroupEntry(acl, gid, rights, removeExisting);
        const int error = errno;
        list.reset(acl);
        if (!ok)
            setLastErrorFromErrno(error);
        return ok;
    }

    AclPointer access_;
    AclPointer defaults_;
    bool directory_;
    mode_t mode_;
};

} // namespace

bool everyUserMay(int descriptor, unsigned rights)
{
    struct stat st {};
    if (::fstat(descriptor, &st) != 0)
        return false;
    const auto grants = [rights](unsigned granted) { return (granted & rights) == rights; };
    // Root's group holds no one but root, who may do anything.
    const bool rootsGroup = st.st_gid == 0;
    // The kernel reads the access list only while the mode's group bits (the list's
    // mask) grant something; otherwise the mode decides alone: the members of the owning
    // group get its group bits, nothing, and everyone else the others' bits.
    if ((st.st_mode & S_IRWXG) == 0)
        return (rootsGroup || grants(0)) && grants(st.st_mode & S_IRWXO);
    AclPointer acl(::acl_get_file(detail::descriptorPath(descriptor).c_str(), ACL_TYPE_ACCESS));
    if (!acl && errno == ENOTSUP)
        acl.reset(::acl_from_mode(st.st_mode)); // a file system without access lists
    if (!acl)
        return false;
    // A user who is named in the list, or in one of its groups, gets that entry (through
    // the mask); only a user in none of them gets the others' entry. So each of these
    // classes must grant the rights. The owner's entry counts for the owner alone, also
    // where the owner is named again.
    unsigned groupClass = 7; // what every entry masked by the list's mask grants
    unsigned mask = 7;
    unsigned others = 0;
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl.get(), which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        if (::acl_get_tag_type(entry, &tag) != 0)
            return false;
        switch (tag) {
        case ACL_USER: {
            const std::optional<id_t> user = qualifierOf(entry);
            if (!user)
                return false;
            if (*user != 0 && *user != st.st_uid)
                groupClass &= entryRights(entry);
            break;
        }
        case ACL_GROUP_OBJ:
            if (!rootsGroup)
                groupClass &= entryRights(entry);
            break;
        case ACL_GROUP: {
            const std::optional<id_t> group = qualifierOf(entry);
            if (!group)
                return false;
            if (*group != 0)
                groupClass &= entryRights(entry);
            break;
        }
        case ACL_MASK:
            mask = entryRights(entry);
            break;
        case ACL_OTHER:
            others = entryRights(entry);
            break;
        default:
            break;
        }
    }
    return grants(groupClass & mask) && grants(others);
}

ClosedToSomeUsers judgeForEveryUser(const OpenFolder& folder, int descriptor, std::u16string_view destination)
{
    if (std::string closed = firstClosedFolderOnTheWay(
            folder, [](int way) { return !everyUserMay(way, 1); }, destination);
        !closed.empty())
        return {ClosedToSomeUsers::Folder, fromHostPath(closed)};
    if (!everyUserMay(descriptor, 4))
        return {ClosedToSomeUsers::File, fromHostPath(detail::heldLocation(descriptor))};
    return {};
}

std::string groupOfSid(std::u16string_view sid)
{
    if (sid == builtinUsersSid)
        return "users";
    constexpr std::u16string_view unixGroup = u"S-1-22-2-";
    if (sid.substr(0, unixGroup.size()) == unixGroup) {
        const std::string digits = toUtf8(sid.substr(unixGroup.size()));
        gid_t gid = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), gid);
        if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
            return {};
        std::vector<char> buffer(4096);
        group entry{};
        group* found = nullptr;
        while (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == ERANGE)
            buffer.resize(buffer.size() * 2);
        return found ? std::string(found->gr_name) : std::string();
    }
    return {};
}

unsigned posixRights(std::uint32_t accessMask, bool directory)
{
    unsigned rights = 0;
    if (accessMask & (AccessGenericAll | AccessGenericRead | AccessReadData))
        rights |= 4;
    // Deleting an entry is writing to its directory.
    if (accessMask & (AccessGenericAll | AccessGenericWrite | AccessWriteData | AccessAppendData | AccessDelete))
        rights |= 2;
    if (accessMask & (AccessGenericAll | AccessGenericExecute | AccessExecute))
        rights |= 1;
    if (directory && rights)
        rights |= 1;
    return rights;
}

std::unique_ptr<SecurityDescriptor> getFileSecurity(std::u16string_view path)
{
    detail::HeldObject object;
    if (!openObject(path, object))
        return nullptr;
    AclPointer access(::acl_get_file(object.path(), ACL_TYPE_ACCESS));
    if (!access) {
        setLastErrorFromErrno(errno);
        return nullptr;
    }
    const mode_t mode = object.status().st_mode;
    const bool directory = S_ISDIR(mode);
    AclPointer defaults(directory ? ::acl_get_file(object.path(), ACL_TYPE_DEFAULT) : ::acl_init(0));
    if (!defaults) {
        setLastErrorFromErrno(errno);
        return nullptr;
    }
    setLastError(ErrorSuccess);
    return std::make_unique<PosixSecurityDescriptor>(std::move(access), std::move(defaults), directory, mode);
}

bool setFileSecurity(std::u16string_view path, const SecurityDescriptor& descriptor)
{
    const auto* lists = dynamic_cast<const PosixSecurityDescriptor*>(&descriptor);
    if (!lists) {
        setLastError(ErrorInvalidParameter);
        return false;
    }
    detail::HeldObject object;
    if (!openObject(path, object))
        return false;
    if (::acl_valid(lists->access()) != 0 || ::acl_set_file(object.path(), ACL_TYPE_ACCESS, lists->access()) != 0) {
        setLastErrorFromErrno(errno);
        return false;
    }
    if (lists->isDirectory() && ::acl_entries(lists->defaults()) > 0 &&
        (::acl_valid(lists->defaults()) != 0 ||
         ::acl_set_file(object.path(), ACL_TYPE_DEFAULT, lists->defaults()) != 0)) {
        setLastErrorFromErrno(errno);
        return false;
    }
    setLastError(ErrorSuccess);
    return true;
}

} // namespace host
