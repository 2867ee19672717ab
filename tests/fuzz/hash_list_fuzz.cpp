// Arbitrary bytes as hashes.ini, through the same reading path as the program.
// A crash, a toolkit assertion, a broken rule of the result, a hang or
// unbounded memory all count as findings.

#include "fuzz_toolkit.h"
#include "hash_list.h"
#include "hash_list_check.h"

#include <wx/mstream.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_toolkit::Start();
    return 0;
}
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    wxMemoryInputStream stream(data, size);
    const HashList list = ReadHashList(stream);
    const std::string fault = hash_list_check::Check(list);
    if (!fault.empty())
    {
        fprintf(stderr, "broken rule: %s\n", fault.c_str());
        abort();
    }
    return 0;
}
