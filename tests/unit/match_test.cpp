/*
 * Checks that FindMatches and DigestIndex::Find give the same matches in table order, with case
 * ignored and the stored text otherwise compared exactly. Table() supplies the shared entries, and
 * Pairs() cuts results down to name and version so that whole lists can be compared at once.
 * FindMatches is held to hand-written answers, and its output then serves as the reference for the
 * index. The add-on mark, which Pairs() drops, is checked on the matches themselves.
 */
#include "match.h"

#include <gtest/gtest.h>

namespace
{

const char* const kDigest = "1CD63C5DDFF1BF8CE844237F580E9CF3";

// Returns a new table per call, so a test can append rows without affecting the others. Three
// hashes equal kDigest, in lower, mixed and upper case. The rest must not match it: another
// digest, an entry with neither name nor versions, an empty hash and one with a leading blank.
std::vector<GameEntry> Table()
{
    return {
        {"Doom", {{"1.9", "1cd63c5ddff1bf8ce844237f580e9cf3"}, {"1.2", "792FD1FEA023D61210857089A7C1E351"}}},
        {"", {}},
        {"Doom Copy",
         {{"Shared", "1Cd63C5dDfF1bF8cE844237F580e9Cf3"}, {"", "1CD63C5DDFF1BF8CE844237F580E9CF3"}}},
        {"Empty", {{"blank", ""}, {"spaced", " 1CD63C5DDFF1BF8CE844237F580E9CF3"}}},
    };
}

std::vector<std::pair<wxString, wxString>> Pairs(const std::vector<DigestMatch>& matches)
{
    std::vector<std::pair<wxString, wxString>> pairs;
    for (const DigestMatch& m : matches)
        pairs.emplace_back(m.name, m.version);
    return pairs;
}

TEST(FindMatches, EveryMatchInTableOrderWithCaseIgnored)
{
    // One entry can match more than once: "Doom Copy" appears twice, the second time with an empty
    // version, which must not cause the match to be dropped.
    const std::vector<std::pair<wxString, wxString>> expected = {
        {"Doom", "1.9"}, {"Doom Copy", "Shared"}, {"Doom Copy", ""}};
    EXPECT_EQ(Pairs(FindMatches(Table(), kDigest)), expected);
    EXPECT_EQ(Pairs(FindMatches(Table(), wxString(kDigest).Lower())), expected);
}

TEST(FindMatches, NothingForUnknownOrEmptyDigest)
{
    EXPECT_TRUE(FindMatches(Table(), "00000000000000000000000000000000").empty());
    // An empty digest means nothing was read; it must not match the empty hash.
    EXPECT_TRUE(FindMatches(Table(), "").empty());
    EXPECT_TRUE(FindMatches({}, kDigest).empty());
}

TEST(FindMatches, StoredHashIsComparedAsWritten)
{
    // Blanks or a prefix in the stored text make it a different text.
    const std::vector<GameEntry> table = {{"G",
                                           {{"a", "0x1CD63C5DDFF1BF8CE844237F580E9CF3"},
                                            {"b", "1CD63C5DDFF1BF8CE844237F580E9CF"},
                                            {"c", "1CD63C5DDFF1BF8CE844237F580E9CF30"}}}};
    // The stored texts have 34, 31 and 33 characters against 32 in kDigest, so skipping "0x" or
    // comparing only the common length would wrongly match.
    EXPECT_TRUE(FindMatches(table, kDigest).empty());
}

// The index gives exactly what the walk of the table gives, for digests and
// for any other text, on a table of every kind of stored hash.
TEST(DigestIndex, FindsWhatFindMatchesFinds)
{
    const wxString other = "792FD1FEA023D61210857089A7C1E351";
    // Still 32 characters long, but the first takes three bytes in UTF-8, so neither its length
    // nor its look as a digit may make it equal to kDigest.
    const wxString fullwidth =
        wxString::FromUTF8("\xEF\xBC\x91") + wxString(kDigest).Mid(1); // U+FF11 for "1"
    std::vector<GameEntry> table = Table();
    table.push_back({"Malformed",
                     {{"prefix", "0x1CD63C5DDFF1BF8CE844237F580E9CF3"},
                      {"short", "1CD63C5DDFF1BF8CE844237F580E9CF"},
                      {"long", "1CD63C5DDFF1BF8CE844237F580E9CF30"},
                      {"trailing blank", "1CD63C5DDFF1BF8CE844237F580E9CF3 "},
                      {"not hex", "1CD63C5DDFF1BF8CE844237F580E9CG3"},
                      {"fullwidth", fullwidth},
                      {"text", "abc"}}});
    table.push_back({"Heretic", {{"1.3", other.Lower()}, {"1.3 again", other}}});
    table.push_back({"Doom", {{"later", wxString(kDigest).Lower()}}}); // a name seen before
    // Built once the table is complete, since a later push_back could move the entries.
    const DigestIndex index(table);

    const struct
    {
        wxString digest;
        // Counted by hand. For kDigest the 4 are Doom 1.9, Doom Copy twice and the "later" row of
        // the second Doom entry.
        size_t matches;
    } queries[] = {
        {kDigest, 4},
        {wxString(kDigest).Lower(), 4},
        {"1cD63c5DDFF1BF8CE844237F580E9Cf3", 4},
        {other, 3},
        {"00000000000000000000000000000000", 0},
        {"", 0},
        // Not digests: each equals only the same text, case ignored.
        {"ABC", 1},
        {"0X1CD63C5DDFF1BF8CE844237F580E9CF3", 1},
        {"1cd63c5ddff1bf8ce844237f580e9cf", 1},
        {" 1CD63C5DDFF1BF8CE844237F580E9CF3", 1},
        {fullwidth, 1},
        {"1CD63C5DDFF1BF8CE844237F580E9CG3", 1},
    };
    for (const auto& q : queries)
    {
        SCOPED_TRACE(q.digest.utf8_string());
        const auto expected = Pairs(FindMatches(table, q.digest));
        // Without the fixed count, two empty results would agree and the comparison below would
        // prove nothing.
        EXPECT_EQ(expected.size(), q.matches);
        EXPECT_EQ(Pairs(index.Find(q.digest)), expected);
    }
    EXPECT_TRUE(DigestIndex({}).Find(kDigest).empty());

    // An add-on's mark comes with its match.
    const std::vector<GameEntry> addOns = {{"No Rest for the Living", {{"BFG Edition", kDigest}}, "Doom II"}};
    // The index is a temporary that is gone before the result is read, while addOns lives on.
    const std::vector<DigestMatch> found = DigestIndex(addOns).Find(kDigest);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].forGame, "Doom II");
}

TEST(FindMatches, AnAddOnSaysTheGameItNeeds)
{
    const std::vector<GameEntry> table = {
        {"Doom II", {{"1.9", "25e1459ca71d321525f84628f45ca8cd"}}},
        {"No Rest for the Living", {{"BFG Edition", "967d5ae23daf45196212ae1b605da3b0"}}, "Doom II"},
        {"Nerve Copy", {{"BFG Edition", "967D5AE23DAF45196212AE1B605DA3B0"}}},
    };
    const std::vector<DigestMatch> iwad = FindMatches(table, "25E1459CA71D321525F84628F45CA8CD");
    ASSERT_EQ(iwad.size(), 1u);
    EXPECT_EQ(iwad[0].forGame, "");
    EXPECT_EQ(DescribeMatch(iwad[0]), "Doom II 1.9");
    // Two entries share this hash, but only the first names a game it needs: the mark belongs to
    // the entry, not to the digest.
    const std::vector<DigestMatch> addOn = FindMatches(table, "967D5AE23DAF45196212AE1B605DA3B0");
    ASSERT_EQ(addOn.size(), 2u);
    EXPECT_EQ(addOn[0].forGame, "Doom II");
    EXPECT_EQ(DescribeMatch(addOn[0]), "No Rest for the Living BFG Edition (add-on for Doom II)");
    EXPECT_EQ(DescribeMatch(addOn[1]), "Nerve Copy BFG Edition");
}

} // namespace
