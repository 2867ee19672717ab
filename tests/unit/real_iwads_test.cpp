// Real IWADs that no one here made: Debian's freedoom and freedm packages,
// fetched by scripts/fetch_real_iwads.sh into CORVANE_REAL_IWADS_DIR. Each
// file must be identified through Corvane's own digest and matching, against
// the bundled list, as its game and its Debian-package label.

#include "data_support.h"
#include "hash_list.h"
#include "match.h"
#include "md5.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

const std::string kDir = CORVANE_REAL_IWADS_DIR;

struct RealIwad
{
    const char* file;
    const char* game;
    const char* label;
};

void PrintTo(const RealIwad& iwad, std::ostream* out)
{
    *out << iwad.file;
}

// What md5sum said of the file when it was fetched, or "".
std::string FetchedDigest(const std::string& file)
{
    std::istringstream lines(ReadBytes(kDir + "/md5sums"));
    for (std::string digest, name; lines >> digest >> name;)
        if (name == file)
            return digest;
    return "";
}

class DebianPackagedIwad : public testing::TestWithParam<RealIwad>
{
};

TEST_P(DebianPackagedIwad, IsIdentifiedAsItsGameAndDebianLabel)
{
    const RealIwad& iwad = GetParam();
    const std::string path = kDir + "/" + iwad.file;
    if (!FileExists(kDir + "/md5sums"))
    {
        const std::string reason = ReadBytes(kDir + "/SKIPPED");
        GTEST_SKIP() << iwad.file << " was not fetched: "
                     << (reason.empty() ? "run scripts/fetch_real_iwads.sh " + kDir : reason);
    }
    SCOPED_TRACE(ReadBytes(kDir + "/packages"));
    ASSERT_TRUE(FileExists(path));

    const wxString digest = wxMD5::GetFileDigest(wxFileName(wxString::FromUTF8(path)));
    ASSERT_EQ(digest.CmpNoCase(FetchedDigest(iwad.file)), 0)
        << "Corvane's digest " << digest << " differs from md5sum's";

    const HashList list = ReadHashListFile(CORVANE_DATA_DIR "/hashes.ini");
    ASSERT_EQ(list.result, HashList::Loaded) << list.problem;
    EXPECT_EQ(MatchTexts(FindMatches(list.games, digest)),
              std::vector<std::string>{MatchText(iwad.game, iwad.label)})
        << iwad.file << " (" << digest
        << "); a new Debian version of the file needs its own row in data/known-iwads.tsv";
}

INSTANTIATE_TEST_SUITE_P(
    Debian, DebianPackagedIwad,
    testing::Values(RealIwad{"freedoom1.wad", "Freedoom: Phase 1", "0.12.1 (Debian package)"},
                    RealIwad{"freedoom2.wad", "Freedoom: Phase 2", "0.12.1 (Debian package)"},
                    RealIwad{"freedm.wad", "FreeDM", "0.12.1 (Debian package)"}),
    [](const testing::TestParamInfo<RealIwad>& info)
    {
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

} // namespace
