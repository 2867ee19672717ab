// Arbitrary bytes as the file under test, through the readers of its
// structure (WAD header and directory, zip end record, central directory and
// members), the diagnosis and the report. A crash, a toolkit assertion, a
// broken rule of the facts, a hang or unbounded memory all count as findings.

#include "diagnosis.h"
#include "file_facts.h"
#include "fuzz_toolkit.h"
#include "memory_source.h"
#include "report.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

void Require(bool rule, const char* text)
{
    if (rule)
        return;
    fprintf(stderr, "broken rule: %s\n", text);
    abort();
}

// Sizes near the small files the fuzzer makes, so that the nearest-release
// paths run too; the digest of empty input, so that zip members match.
const std::vector<GameEntry>& SmallList()
{
    static const std::vector<GameEntry> games = {
        {"Doom II", {{"1.9", "25e1459ca71d321525f84628f45ca8cd", 200}, {"1.8", "x", 4000}}},
        {"Doom", {{"1.9", "d41d8cd98f00b204e9800998ecf8427e", 1000}}},
        {"Freedoom: Phase 2", {{"0.12.1", "ca8ac2ec2e7b6ec8e7e6e6e3d35c5e16", 70}}}};
    return games;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_toolkit::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_toolkit::Log().Clear();
    MemorySource source(data, size);
    ReportInput report;
    report.facts = ReadFileFacts(source);
    const FileFacts& facts = report.facts;
    Require(facts.size == size, "the size is the input's");
    Require(facts.kind != FileFacts::Unreadable, "bytes in memory are always readable");
    Require((facts.kind == FileFacts::Empty) == (size == 0), "empty exactly when there are no bytes");

    const WadDirectory& wad = facts.wad;
    Require(wad.lumps.size() <= size / 16, "no more lumps than the input could hold");
    if (facts.kind == FileFacts::Wad && wad.status != WadDirectory::BadHeader)
    {
        Require(wad.lumps.size() <= size_t(wad.lumpCount), "no more lumps than the header says");
        Require((wad.status == WadDirectory::Intact) == (wad.bytesNeeded <= size),
                "intact exactly when the file holds everything the directory needs");
    }
    Require(facts.zip.wads.size() <= facts.zip.entries, "the .wad members are among the entries");
    for (const ZipMember& member : facts.zip.wads)
        Require(member.md5.empty() != member.problem.empty(), "a member has a digest or a reason");

    report.diagnosis = Diagnose(facts, SmallList());
    Require(!report.diagnosis.lines.empty() && report.diagnosis.lines.size() <= 4, "one to four lines");
    report.path = "fuzz.wad";
    Require(MakeReport(report).EndsWith("\n"), "the report ends its last line");
    return 0;
}
