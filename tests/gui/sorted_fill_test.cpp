#include "native/sorted_fill.h"
#include "window_fixture.h"

#include <wx/checklst.h>
#include <wx/frame.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

struct FillCase
{
    const char* what;
    std::vector<std::string> before; // UTF-8; in the list, put there one by one, before the fill
    std::vector<std::string> texts;  // UTF-8
};

void PrintTo(const FillCase& c, std::ostream* out)
{
    *out << c.what;
}

// Many texts out of order: labels whose numbers sort as text, case variants
// and repeats of other texts (ignoring case) among them.
std::vector<std::string> ManyTexts()
{
    std::vector<std::string> texts;
    unsigned seed = 12345;
    for (int n = 0; n < 3000; ++n)
    {
        seed = seed * 1103515245u + 12345u;
        const unsigned r = (seed >> 8) % 700;
        std::string text = "Release " + std::to_string(r / 10) + "." + std::to_string(r % 10);
        if (seed & 0x10000)
            text = "RELEASE " + text.substr(8);
        if (seed & 0x20000)
            text += " (ü)";
        texts.push_back(text);
    }
    return texts;
}

std::vector<wxString> Items(const wxCheckListBox* list)
{
    std::vector<wxString> items;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        items.push_back(list->GetString(i));
    return items;
}

wxArrayString Texts(const std::vector<std::string>& utf8)
{
    wxArrayString texts;
    for (const std::string& text : utf8)
        texts.push_back(wxString::FromUTF8(text));
    return texts;
}

class SortedFillTest : public WindowTest, public testing::WithParamInterface<FillCase>
{
protected:
    void TearDown() override
    {
        if (m_lists)
            m_lists->Destroy();
        WindowTest::TearDown();
    }

    wxCheckListBox* NewList()
    {
        if (!m_lists)
            m_lists = new wxFrame(nullptr, wxID_ANY, "Sorted lists");
        return new wxCheckListBox(m_lists, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SORT);
    }

    wxWeakRef<wxFrame> m_lists;
};

// The list filled at once holds the texts in exactly the order the toolkit's
// own sorted insert gives them one after another, finds each as it does,
// and goes on sorting what is appended later.
TEST_P(SortedFillTest, GivesTheToolkitsOwnSortedOrder)
{
    const FillCase& c = GetParam();
    wxCheckListBox* reference = NewList();
    wxCheckListBox* list = NewList();
    for (const wxString& text : Texts(c.before))
    {
        reference->Append(text);
        list->Append(text);
    }

    const wxArrayString texts = Texts(c.texts);
    for (const wxString& text : texts)
        reference->Append(text);
    AppendSorted(list, texts);

    ASSERT_EQ(Items(list), Items(reference));
    // The room it asks of a layout, too, though a long list no longer
    // measures every text for it.
    EXPECT_EQ(list->GetBestSize(), reference->GetBestSize());
    // FindString reads the list from the top: fifty texts at most, spread out.
    const size_t step = std::max<size_t>(1, texts.size() / 50);
    for (size_t n = 0; n < texts.size(); n += step)
    {
        const wxString& text = texts[n];
        const int found = list->FindString(text, false);
        EXPECT_EQ(found, reference->FindString(text, false)) << text;
        ASSERT_NE(found, wxNOT_FOUND) << text;
        EXPECT_TRUE(list->GetString(found).IsSameAs(text, false)) << text;
        EXPECT_EQ(list->FindString(text, true), reference->FindString(text, true)) << text;
    }

    for (const char* later : {"", "middle", "MIDDLE", "zzz", "Ärger"})
    {
        reference->Append(wxString::FromUTF8(later));
        list->Append(wxString::FromUTF8(later));
    }
    EXPECT_EQ(Items(list), Items(reference)) << "after appending more one by one";
}

INSTANTIATE_TEST_SUITE_P(
    SortedFill, SortedFillTest,
    testing::Values(
        FillCase{"Empty", {}, {}}, FillCase{"One", {}, {"Doom"}},
        FillCase{
            "CaseDifferences", {}, {"beta", "Alpha", "gamma", "ALPHA two", "Gamma ray", "alpha", "BETA max"}},
        // Equal keys: the toolkit puts each later text before its equals.
        FillCase{"EqualIgnoringCase", {}, {"Doom", "Heretic", "DOOM", "doom", "HERETIC", "dOOM", "Hexen"}},
        // Equal once case-folded and normalised: ß as ss, the ligature ﬁ as fi.
        FillCase{
            "EqualOnceFolded", {}, {"Straße", "STRASSE", "ﬁnal", "strasse", "FINAL", "final", "Strasse"}},
        FillCase{"NonAscii",
                 {},
                 {"Ölmühle", "Zebra", "Äpfel", "apfel", "Éclair", "eclair", "Ωmega", "ωmega", "日本語",
                  "中文", "ǅemal", "ǆemal", "Ǆemal", "İstanbul", "istanbul", "ıstanbul", "😀 smile",
                  "e\xcc\x81"
                  "clair"}},
        FillCase{"NumbersBlanksAndMarks",
                 {},
                 {"Release 10.0", "Release 2.0", "1.10", "1.9", "", " ", "a b", "a-b", "ab", "Shareware 1.2",
                  "SHAREWARE 1.2 ", "(beta)", "_x", "~x"}},
        FillCase{"IntoAFilledList",
                 {"Doom", "heretic", "Strife"},
                 {"DOOM", "Heretic", "Chex Quest", "doom", "Zz"}},
        FillCase{"Many", {}, ManyTexts()}),
    [](const testing::TestParamInfo<FillCase>& info) { return std::string(info.param.what); });

} // namespace
