#include "verdict.h"

#include "diagnosis.h"

namespace
{

// "20,003 files": grouped as the progress groups them.
std::string Plural(size_t count, const char* one, const char* many)
{
    return GroupDigits(count).utf8_string() + " " + (count == 1 ? one : many);
}

} // namespace

bool IsKnownRelease(Verdict verdict)
{
    return verdict == Verdict::Known || verdict == Verdict::AddOn;
}

const char* StatusWord(Verdict verdict)
{
    switch (verdict)
    {
    case Verdict::Known:
    case Verdict::AddOn:
        return "OK";
    case Verdict::NotValid:
    case Verdict::Damaged:
        return "NOT VALID";
    case Verdict::NotAWad:
        return "NOT A WAD";
    case Verdict::Unreadable:
        break;
    }
    return "ERROR";
}

Verdict ShownVerdict(Verdict verdict)
{
    return verdict == Verdict::NotAWad ? Verdict::NotValid : verdict;
}

const char* VerdictWord(Verdict verdict)
{
    switch (verdict)
    {
    case Verdict::Known:
        return "Known";
    case Verdict::AddOn:
        return "Add-on";
    case Verdict::NotValid:
    case Verdict::NotAWad:
        return "Not valid";
    case Verdict::Damaged:
        return "Damaged";
    case Verdict::Unreadable:
        break;
    }
    return "Unreadable";
}

size_t VerdictCounts::Total() const
{
    size_t total = 0;
    for (size_t count : m_counts)
        total += count;
    return total;
}

std::string VerdictCounts::Summary() const
{
    size_t shown[kVerdictCount] = {};
    for (size_t v = 0; v < kVerdictCount; ++v)
        shown[static_cast<size_t>(ShownVerdict(static_cast<Verdict>(v)))] += m_counts[v];
    struct Word
    {
        Verdict verdict;
        const char* one;
        const char* many;
    };
    static const Word kWords[] = {{Verdict::Known, "known release", "known releases"},
                                  {Verdict::AddOn, "add-on", "add-ons"},
                                  {Verdict::NotValid, "not valid", "not valid"},
                                  {Verdict::Damaged, "damaged", "damaged"},
                                  {Verdict::Unreadable, "unreadable", "unreadable"}};
    std::string parts;
    for (const Word& word : kWords)
    {
        const size_t count = shown[static_cast<size_t>(word.verdict)];
        if (count)
            parts += (parts.empty() ? "" : ", ") + Plural(count, word.one, word.many);
    }
    if (m_noted)
        parts += (parts.empty() ? "" : ", ") + GroupDigits(m_noted).utf8_string() + " with a note";
    return Plural(Total(), "file", "files") + (parts.empty() ? "" : ": " + parts);
}
