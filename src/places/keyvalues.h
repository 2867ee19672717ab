#pragma once

#include <wx/string.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// One entry of Valve's text KeyValues (the format of Steam's .vdf and .acf
// files): a key with either a text or a block of further entries.
struct KeyValue
{
    wxString key;
    wxString text;   // when !isBlock
    std::string raw; // the bytes of text, as in the file (escapes undone): a name on Unix
    bool isBlock = false;
    std::vector<KeyValue> block;

    KeyValue() = default;
    KeyValue(const KeyValue&) = default;
    KeyValue& operator=(const KeyValue&) = default;
    // The toolkit's strings can be swapped but not moved: moving an entry
    // swaps them, so that a growing block moves its entries rather than
    // copying each with all it holds.
    KeyValue(KeyValue&& other) noexcept;
    KeyValue& operator=(KeyValue&& other) noexcept;

    // The first entry of the block with this key; Steam ignores the case of
    // keys ("LibraryFolders" in old files, "libraryfolders" in new ones).
    const KeyValue* Find(const wxString& name) const;
};

// What reading a KeyValues text gives. A fault stops the reading; the
// entries read before it are kept, so a file cut short still names what it
// names.
struct KeyValues
{
    // Bounds no Steam file comes near; they keep a hostile or damaged file
    // from costing memory or stack.
    static constexpr size_t MaxBytes = size_t(1) << 20;
    static constexpr int MaxDepth = 32;

    bool ok = false;               // read to the end with no fault
    wxString problem;              // why not: "unterminated string", "nested deeper than 32", ...
    std::vector<KeyValue> entries; // the top-level entries, in file order
};

// Reads KeyValues from UTF-8 text (a byte that isn't UTF-8 makes that string
// Latin-1): quoted strings with C-style escapes (\\ \" \n \t; another
// backslash is kept as it is), unquoted tokens, { } blocks at most maxDepth
// deep, // comments and [$PLATFORM] conditions (skipped). Time and memory
// grow in step with the text, whatever it holds.
KeyValues ParseKeyValues(const std::string& text, int maxDepth = KeyValues::MaxDepth);

// Reads the file; one larger than KeyValues::MaxBytes, one that isn't a
// regular file (a FIFO would never end), or one that can't be read, gives !ok
// with the reason and no entries.
KeyValues ReadKeyValuesFile(const std::filesystem::path& path);
