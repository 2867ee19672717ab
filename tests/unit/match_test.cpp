#include "match.h"

#include <gtest/gtest.h>

namespace
{

const char* const kDigest = "1CD63C5DDFF1BF8CE844237F580E9CF3";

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
    EXPECT_TRUE(FindMatches(table, kDigest).empty());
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
    const std::vector<DigestMatch> addOn = FindMatches(table, "967D5AE23DAF45196212AE1B605DA3B0");
    ASSERT_EQ(addOn.size(), 2u);
    EXPECT_EQ(addOn[0].forGame, "Doom II");
    EXPECT_EQ(DescribeMatch(addOn[0]), "No Rest for the Living BFG Edition (add-on for Doom II)");
    EXPECT_EQ(DescribeMatch(addOn[1]), "Nerve Copy BFG Edition");
}

} // namespace
