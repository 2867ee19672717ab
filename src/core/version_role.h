#pragma once

#include <wx/string.h>

// What a known version is to a player: the copy that ports, demos and servers
// expect, or how it differs from that one. None where the list says nothing
// (or says a word it doesn't know).
enum class VersionRole
{
    None,
    Reference,
    Edition,
    Outdated,
    ReRelease,
    Port,
    Demo,
    PreRelease
};

// The word the list writes ("re-release"); empty for None.
const char* RoleName(VersionRole role);

// The role a word of the list names, case ignored and blanks around it
// allowed; None for any other text, as a malformed value is ignored.
VersionRole RoleFromText(const wxString& text);
