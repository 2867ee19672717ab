#pragma once

// What every read of a hash list must give, whatever the bytes were. Shared by
// the fuzz target and the unit test that replays the fuzz findings.

#include "hash_list.h"
#include "log_recorder.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace hash_list_check
{

// The texts as a check list fills itself with FindString(text, false) and
// Append: each one unless an item equal to it with case ignored is there. A
// text met before letter for letter can't add anything, so the quadratic scan
// runs over distinct texts only.
inline wxArrayString ListAsFindStringWould(const std::vector<const wxString*>& texts)
{
    wxArrayString list;
    std::unordered_set<std::wstring_view> met;
    for (const wxString* text : texts)
    {
        if (!met.insert(std::wstring_view(text->wc_str(), text->length())).second)
            continue;
        bool found = false;
        for (const wxString& item : list)
            if (item.IsSameAs(*text, false))
            {
                found = true;
                break;
            }
        if (!found)
            list.Add(*text);
    }
    return list;
}

inline bool SameList(const wxArrayString& a, const wxArrayString& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) // letter for letter: the case first met must win
            return false;
    return true;
}

// Empty when the list keeps every rule; otherwise what it breaks.
inline std::string Check(const HashList& list, const HashListLimits& limits = HashListLimits())
{
    if (list.result != HashList::Loaded && list.result != HashList::NoMainGroup &&
        list.result != HashList::NoSections)
        return "unknown result " + std::to_string(list.result);
    if (list.result != HashList::Loaded)
    {
        if (!list.games.empty() || !list.names.empty() || !list.labels.empty())
            return "a failed read left a table or texts behind";
        if (list.result == HashList::NoMainGroup && !list.problem.empty())
            return "result 1 with a problem text";
        return "";
    }
    if (!list.problem.empty())
        return "a loaded list with a problem text";
    if (list.games.empty() || list.games.size() > static_cast<size_t>(limits.sections))
        return "table size " + std::to_string(list.games.size()) + " out of bounds";

    size_t total = 0;
    std::vector<const wxString*> names;
    std::vector<const wxString*> labels;
    for (const GameEntry& game : list.games)
    {
        if (game.name.empty())
        {
            if (!game.versions.empty())
                return "a skipped section has versions";
            if (game.IsAddOn())
                return "a skipped section names a game it needs";
            continue;
        }
        if (game.versions.size() > static_cast<size_t>(limits.versionsPerGame))
            return "a game has more versions than allowed";
        total += game.versions.size();
        names.push_back(&game.name);
        for (const VersionEntry& entry : game.versions)
            labels.push_back(&entry.version);
    }
    if (total > static_cast<size_t>(limits.versionsTotal))
        return "more versions in all than allowed";
    if (!SameList(list.names, ListAsFindStringWould(names)))
        return "game names differ from what FindString would list";
    if (!SameList(list.labels, ListAsFindStringWould(labels)))
        return "version labels differ from what FindString would list";
    return "";
}

// The text in printable ASCII, every other character as \x{hex}. Text read
// from arbitrary bytes can hold characters that have no UTF-8 form (the
// toolkit's decoder lets through code points beyond U+10FFFF), so texts are
// compared in this form rather than converted.
inline std::string Printable(const wxString& text)
{
    std::string out;
    for (const wchar_t c : text.ToStdWstring())
    {
        if (c == L'\\')
            out += "\\\\";
        else if (c >= 0x20 && c < 0x7f)
            out += static_cast<char>(c);
        else
        {
            char escaped[24];
            std::snprintf(escaped, sizeof escaped, "\\x{%lx}",
                          static_cast<unsigned long>(static_cast<std::uint32_t>(c)));
            out += escaped;
        }
    }
    return out;
}

// What was logged but the traces, each message with its level, one per line,
// for comparing what two reads logged.
inline std::string Messages(const LogRecorder& log)
{
    std::string text;
    for (const LogRecorder::Record& r : log.Records())
        if (r.level != wxLOG_Trace)
            text += std::to_string(r.level) + ": " + Printable(r.text) + "\n";
    return text;
}

// Everything a read gives, sizes, roles, notes and the game an add-on needs included, for
// comparing two reads.
inline std::string Describe(const HashList& list)
{
    std::string text =
        "result " + std::to_string(list.result) + ", problem [" + Printable(list.problem) + "]\n";
    for (const GameEntry& game : list.games)
    {
        text += "[" + Printable(game.name) + "]";
        if (game.IsAddOn())
            text += " for [" + Printable(game.forGame) + "]";
        for (const VersionEntry& entry : game.versions)
            text += " {" + Printable(entry.version) + "|" + Printable(entry.hash) + "|" +
                    std::to_string(entry.size) + "|" + RoleName(entry.role) + "|" + Printable(entry.note) +
                    "}";
        text += "\n";
    }
    for (const wxArrayString* texts : {&list.names, &list.labels})
    {
        for (const wxString& item : *texts)
            text += "<" + Printable(item) + ">";
        text += "\n";
    }
    return text;
}

} // namespace hash_list_check
