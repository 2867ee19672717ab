#include "hash_list.h"

#include "distinct_texts.h"
#include "file_source.h"
#include "native.h"
#include "plain_ini_reader.h"
#include "shown_text.h"
#include "toolkit_ini_reader.h"

#include <wx/mstream.h>
#include <wx/stream.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// Builds the keys "prefix0", "prefix1", ... in one reused buffer, as
// wxString::Format("prefix%d", index) would write them. Formatting a fresh
// text for each of up to millions of keys was most of the reading time.
class KeyMaker
{
public:
    explicit KeyMaker(const wchar_t* prefix) : m_key(prefix), m_prefixLength(m_key.length()) {}

    const wxString& operator()(long index)
    {
        wchar_t digits[24];
        wchar_t* first = digits + sizeof(digits) / sizeof(digits[0]);
        do
        {
            *--first = static_cast<wchar_t>(L'0' + index % 10);
            index /= 10;
        } while (index > 0);
        m_key.Truncate(m_prefixLength);
        m_key.append(first, digits + sizeof(digits) / sizeof(digits[0]));
        return m_key;
    }

private:
    wxString m_key;
    size_t m_prefixLength;
};

// A size is decimal digits alone (blanks around them aside), at least one
// byte; anything else is ignored, as a bad count is.
template <class Source> unsigned long long ReadSize(Source& source, const wxString& key)
{
    wxString text;
    if (!source.Read(key, &text))
        return 0;
    text.Trim(true).Trim(false);
    if (text.empty() || text.length() > 19)
        return 0;
    unsigned long long size = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        if (*it < '0' || *it > '9')
            return 0;
        size = size * 10 + static_cast<unsigned>(*it - '0');
    }
    return size;
}

void Refuse(HashList& list, const wxString& problem)
{
    std::vector<GameEntry>().swap(list.games);
    list.result = HashList::NoSections;
    list.problem = problem;
}

// The table from the groups and keys, into a list fresh from HashList().
// The source is a ToolkitIniReader or a PlainIniReader. False when the source
// can't follow the list (only a PlainIniReader can't), with the list left
// unusable.
template <class Source> bool ReadTable(Source& source, const HashListLimits& limits, HashList& list)
{
    if (!source.HasMain())
        return true;
    source.EnterMain();

    const long count = source.ReadLong("numsections");
    if (count == 0)
    {
        list.result = HashList::NoSections;
        return true;
    }
    if (count < 0 || count > limits.sections)
    {
        Refuse(list, wxString::Format("Error: numsections is %ld; it must be between 1 and %ld", count,
                                      limits.sections));
        return true;
    }

    // The texts point into the table: it is sized once, before they are met.
    list.games.resize(count);
    const CaseFold fold;
    DistinctTexts names(fold);
    DistinctTexts labels(fold);
    long total = 0;

    KeyMaker sectionKey(L"section");
    KeyMaker versionKey(L"ver");
    KeyMaker hashKey(L"hash");
    KeyMaker sizeKey(L"size");
    KeyMaker roleKey(L"role");
    KeyMaker noteKey(L"note");
    wxString role;
    for (long n = 0; n < count; ++n)
    {
        GameEntry& game = list.games[n];
        source.Read(sectionKey(n), &game.name);
        if (game.name.empty())
            continue;
        names.Add(game.name);

        if (!source.EnterGame(game.name))
            return false;
        source.Read("for", &game.forGame);
        long num = source.ReadLong("num");
        if (num < 0 || num > limits.versionsPerGame)
            num = 0;
        if (num > limits.versionsTotal - total)
        {
            Refuse(list, wxString::Format("Error: the games hold more than %ld versions in all "
                                          "(section%ld \"%s\" passes that limit)",
                                          limits.versionsTotal, n, game.name));
            return true;
        }
        total += num;

        game.versions.resize(num);
        for (size_t m = 0; m < game.versions.size(); ++m)
        {
            VersionEntry& entry = game.versions[m];
            source.Read(versionKey(m), &entry.version);
            source.Read(hashKey(m), &entry.hash);
            entry.size = ReadSize(source, sizeKey(m));
            role.clear();
            if (source.Read(roleKey(m), &role))
                entry.role = RoleFromText(role);
            source.Read(noteKey(m), &entry.note);
            labels.Add(entry.version);
        }
        source.EnterMain();
    }

    names.Fill(list.names);
    labels.Fill(list.labels);
    list.result = HashList::Loaded;
    return true;
}

// Reads the table from a plain text; false where it needs the toolkit's
// reader, with the list left unusable.
template <class Char>
bool ReadPlain(const Char* text, size_t length, const HashListLimits& limits, HashList& list)
{
    PlainIniReader<Char> plain;
    if (!plain.Parse(text, length))
        return false;
    return ReadTable(plain, limits, list);
}

// The stream through the toolkit's INI reader, into a list fresh from
// HashList().
void ReadWithToolkit(wxInputStream& stream, const HashListLimits& limits, HashList& list)
{
    ToolkitIniReader reader(stream);
    if (reader.IsRead())
        ReadTable(reader, limits, list);
}

} // namespace

// Each function returns one named list, filled in place: a HashList is copied,
// not moved, for wxArrayString has no move.
HashList ReadHashListByToolkit(wxInputStream& stream, const HashListLimits& limits)
{
    HashList list;
    // A stream that failed to open must not reach the reader: wxWidgets 3.2's
    // wxFileConfig would read from it and trip the assertion in wxFile::Read.
    if (stream.IsOk())
        ReadWithToolkit(stream, limits, list);
    return list;
}

HashList ReadHashList(wxInputStream& stream, const HashListLimits& limits)
{
    HashList list;
    if (!stream.IsOk())
        return list;

    // On a fault part way the list stays empty, the toolkit having said why.
    wxMemoryBuffer bytes(1024);
    if (!ToolkitIniReader::ReadBytes(stream, bytes))
        return list;

    // A text all in ASCII (no NUL either) is its bytes to wxConvAuto: no
    // mark, valid UTF-8. Otherwise it is decoded as wxFileConfig decodes it.
    *static_cast<char*>(bytes.GetAppendBuf(1)) = '\0'; // may move the bytes
    const char* const data = static_cast<const char*>(bytes.GetData());
    const size_t size = bytes.GetDataLen();
    const bool ascii =
        std::all_of(data, data + size, [](char c) { return c > 0 && static_cast<unsigned char>(c) < 0x80; });
    bool plain = false;
    if (size > 0 && ascii)
        plain = ReadPlain(data, size, limits, list);
    else if (size > 0)
    {
        size_t length = 0;
        const wxWCharBuffer text = ToolkitIniReader::Decode(data, size, &length);
        plain = text && length > 0 && ReadPlain(text.data(), length, limits, list);
    }
    if (plain)
        return list;
    list = HashList();
    // Empty, undecodable (the toolkit reports it) or not plain: the toolkit's
    // reader reads it all.
    wxMemoryInputStream memory(bytes.GetData(), bytes.GetDataLen());
    ReadWithToolkit(memory, limits, list);
    return list;
}

HashList ReadHashListFile(const wxString& path)
{
    int error = 0;
    const int fd = OpenRegularFile(path, error);
    if (fd < 0)
    {
        HashList list;
        list.openError = OpenErrorText(error);
        return list;
    }
    wxFileInputStream stream(fd); // owns the descriptor
    return ReadHashList(stream);
}

wxString HashListMessage(const HashList& list)
{
    switch (list.result)
    {
    case HashList::NoMainGroup:
        return "Error: Section [Main] does not exist!";
    case HashList::NoSections:
        return list.problem.empty() ? wxString("Error: No game sections exist or numsections is 0")
                                    : ShownText(list.problem);
    }
    return wxString();
}
