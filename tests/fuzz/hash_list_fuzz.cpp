// Arbitrary bytes as hashes.ini, through the same reading path as the program.
// A crash, a toolkit assertion, a broken rule of the result, a hang or
// unbounded memory all count as findings; so does any difference, in the list
// or in the messages logged, from the toolkit's INI reader alone, which
// ReadHashList hands only the lists that aren't plain.

#include "fuzz_toolkit.h"
#include "hash_list.h"
#include "hash_list_check.h"

#include <wx/log.h>
#include <wx/mstream.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

// The list and what was logged while it was read.
template <class Read> std::string Run(const uint8_t* data, size_t size, Read read)
{
    fuzz_toolkit::Log().Clear();
    wxMemoryInputStream stream(data, size);
    const HashList list = read(stream);
    const std::string fault = hash_list_check::Check(list);
    if (!fault.empty())
    {
        fprintf(stderr, "broken rule: %s\n", fault.c_str());
        abort();
    }
    return hash_list_check::Describe(list) + hash_list_check::Messages(fuzz_toolkit::Log());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_toolkit::Start();
    return 0;
}
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string ours = Run(data, size, [](wxInputStream& stream) { return ReadHashList(stream); });
    const std::string toolkits =
        Run(data, size, [](wxInputStream& stream) { return ReadHashListByToolkit(stream); });
    if (ours != toolkits)
    {
        fprintf(stderr, "the readers differ:\n--- ReadHashList\n%s--- the toolkit's reader\n%s", ours.c_str(),
                toolkits.c_str());
        abort();
    }
    return 0;
}
