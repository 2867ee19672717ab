#include "version_role.h"

namespace
{

const char* const kRoleNames[] = {"",           "reference", "edition", "outdated",
                                  "re-release", "port",      "demo",    "pre-release"};

} // namespace

const char* RoleName(VersionRole role)
{
    return kRoleNames[static_cast<size_t>(role)];
}

VersionRole RoleFromText(const wxString& text)
{
    wxString word = text;
    word.Trim(true).Trim(false);
    if (word.empty())
        return VersionRole::None;
    for (size_t i = 1; i < sizeof(kRoleNames) / sizeof(kRoleNames[0]); ++i)
        if (word.IsSameAs(kRoleNames[i], false))
            return static_cast<VersionRole>(i);
    return VersionRole::None;
}
