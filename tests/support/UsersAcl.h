#pragma once
// Reads the entry of the group "users" from a host object's access list (or default
// list) straight through libacl, independent of the code under test.

#include <acl/libacl.h>
#include <grp.h>
#include <string>
#include <sys/acl.h>

namespace testsupport {

struct UsersEntry {
    int rights = -1; // r 4, w 2, x 1; -1 without an entry
    int mask = -1;   // -1 without a mask
    int count = 0;   // entries for the group
    int effective() const { return rights < 0 ? -1 : (mask < 0 ? rights : (rights & mask)); }
};

inline int aclEntryRights(acl_entry_t entry)
{
    acl_permset_t set;
    acl_get_permset(entry, &set);
    return (acl_get_perm(set, ACL_READ) == 1 ? 4 : 0) | (acl_get_perm(set, ACL_WRITE) == 1 ? 2 : 0) |
           (acl_get_perm(set, ACL_EXECUTE) == 1 ? 1 : 0);
}

inline UsersEntry usersEntry(const std::string& path, acl_type_t type = ACL_TYPE_ACCESS)
{
    UsersEntry result;
    const group* users = ::getgrnam("users");
    acl_t acl = acl_get_file(path.c_str(), type);
    if (!acl || !users) {
        acl_free(acl);
        return result;
    }
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        acl_get_tag_type(entry, &tag);
        if (tag == ACL_MASK)
            result.mask = aclEntryRights(entry);
        if (tag == ACL_GROUP) {
            auto* gid = static_cast<gid_t*>(acl_get_qualifier(entry));
            if (*gid == users->gr_gid) {
                result.rights = aclEntryRights(entry);
                ++result.count;
            }
            acl_free(gid);
        }
    }
    acl_free(acl);
    return result;
}

} // namespace testsupport
