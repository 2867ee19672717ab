#include "verdict.h"

#include "diagnosis.h"

namespace
{

// Each verdict's words, in the enum's order: corvane-identify's status, the
// game-files window's word, and the closing line's count.
struct Words
{
    const char* status;
    const char* shown;
    const char* one;
    const char* many;
};
const Words kWords[kVerdictCount] = {
    {"OK", "Known", "known release", "known releases"},   {"OK", "Add-on", "add-on", "add-ons"},
    {"NOT VALID", "Not valid", "not valid", "not valid"}, {"NOT VALID", "Damaged", "damaged", "damaged"},
    {"NOT A WAD", "Not valid", "not valid", "not valid"}, {"ERROR", "Unreadable", "unreadable", "unreadable"},
};

const Words& WordsOf(Verdict verdict)
{
    return kWords[static_cast<size_t>(verdict)];
}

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
    return WordsOf(verdict).status;
}

Verdict ShownVerdict(Verdict verdict)
{
    return verdict == Verdict::NotAWad ? Verdict::NotValid : verdict;
}

const char* VerdictWord(Verdict verdict)
{
    return WordsOf(verdict).shown;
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
    // Told as the window shows them: a file that isn't a WAD among those
    // not valid.
    size_t shown[kVerdictCount] = {};
    for (size_t v = 0; v < kVerdictCount; ++v)
        shown[static_cast<size_t>(ShownVerdict(static_cast<Verdict>(v)))] += m_counts[v];
    std::string parts;
    for (size_t v = 0; v < kVerdictCount; ++v)
        if (shown[v])
            parts += (parts.empty() ? "" : ", ") + Plural(shown[v], kWords[v].one, kWords[v].many);
    if (m_noted)
        parts += (parts.empty() ? "" : ", ") + GroupDigits(m_noted).utf8_string() + " with a note";
    return Plural(Total(), "file", "files") + (parts.empty() ? "" : ": " + parts);
}
