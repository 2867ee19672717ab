/*
 * Keeps the checked files as rows in order of arrival, with a separate list of row indexes giving
 * the order shown. Adding a file drops duplicates, builds its texts once, and places its index by
 * the current sort; sorting rearranges only the indexes, so a row's own index stays good. The view
 * asks by shown position, which is turned into a row through that list.
 */
#include "game_files_model.h"

#include "diagnosis.h"
#include "native.h"
#include "shown_text.h"

#include <wx/filename.h>

#include <algorithm>

namespace
{

// The member pointer picks which text to collect, so names and versions share the loop; "A", "A",
// "B" give "A; B".
wxString Joined(const std::vector<DigestMatch>& matches, wxString DigestMatch::*field)
{
    wxString text;
    for (const DigestMatch& match : matches)
        if (!text.Contains(match.*field))
            text += (text.empty() ? "" : "; ") + match.*field;
    return text;
}

} // namespace

GameFilesModel::GameFilesModel(std::vector<wxBitmapBundle> marks) : m_marks(std::move(marks))
{
}

bool GameFilesModel::Add(FileResult result, const wxString& where, const std::string& identity)
{
    // Each key says what it is, so that a path never passes for an identity.
    // A row a name: engines go by it, so a file under two names is two rows.
    if (!m_files
             .insert(identity.empty() ? "path " + result.path.u8string()
                                      : "file " + identity + "\n" + result.path.u8string())
             .second)
        return false;
    Row row;
    row.where = where;
    const FileResult& r = result;
    const Verdict verdict = r.id.verdict;
    const bool noted = HasNoteToRead(r);
    wxString& game = row.texts[ColGame];
    wxString& version = row.texts[ColVersion];
    if (verdict == Verdict::Unreadable)
        version = ShownText(wxString::FromUTF8(DescribeResult(r)));
    else if (IsKnownRelease(verdict))
    {
        game = ShownText(Joined(r.id.matches, &DigestMatch::name));
        version = ShownText(Joined(r.id.matches, &DigestMatch::version));
        if (verdict == Verdict::AddOn)
            version += " (add-on for " + ShownText(r.id.matches.front().forGame) + ")";
        // In words, so that a screen reader says it too.
        if (noted)
            version += " (see note)";
        if (!r.id.engines.brief.empty())
            version += ", " + ShownText(r.id.engines.brief);
    }
    else
    {
        game = ShownText(r.id.diagnosis.gameName);
        version = ShownText(r.id.diagnosis.summary);
    }
    const wxFileName name(ToWx(r.path));
    row.texts[ColVerdict] = VerdictWord(verdict);
    row.texts[ColFile] = ShownPath(name.GetFullName());
    row.texts[ColFolder] = ShownPath(name.GetPath());
    row.texts[ColWhere] = where;
    row.texts[ColSize] = r.opened ? GroupDigits(r.id.facts.size) : wxString();
    // Must come before the move below, since r refers to result and would then be read emptied.
    m_copies.Add(r);
    row.result = std::move(result);
    m_counts.Add(verdict, noted);
    m_rows.push_back(std::move(row));

    const size_t index = m_rows.size() - 1;
    if (m_sortColumn < 0)
    {
        m_order.push_back(index);
        RowAppended();
        return true;
    }
    // The row is already in m_rows because Before looks it up by index. The position is taken
    // before the insert, which invalidates the iterator, and the view is told only once m_order
    // holds the row.
    const auto at = std::upper_bound(m_order.begin(), m_order.end(), index,
                                     [this](size_t a, size_t b) { return Before(a, b); });
    const unsigned shown = unsigned(at - m_order.begin());
    m_order.insert(at, index);
    RowInserted(shown);
    return true;
}

std::vector<unsigned> GameFilesModel::ShownAt(const std::vector<size_t>& rows) const
{
    // Inverts m_order in one pass instead of searching it for each row: with m_order 2, 0, 1, rows
    // 0 and 2 give positions 1 and 0. Every index passed in must be an existing row.
    std::vector<unsigned> shownOf(m_rows.size());
    for (size_t shown = 0; shown < m_order.size(); ++shown)
        shownOf[m_order[shown]] = unsigned(shown);
    std::vector<unsigned> positions;
    positions.reserve(rows.size());
    for (size_t row : rows)
        positions.push_back(shownOf[row]);
    return positions;
}

// Whether row a goes before row b in the order shown.
bool GameFilesModel::Before(size_t a, size_t b) const
{
    const Row& x = m_rows[a];
    const Row& y = m_rows[b];
    int order = 0;
    switch (m_sortColumn)
    {
    case -1:
        break;
    case ColVerdict:
        order = int(ShownVerdict(x.result.id.verdict)) - int(ShownVerdict(y.result.id.verdict));
        break;
    case ColSize:
    {
        const uint64_t sx = x.result.opened ? x.result.id.facts.size : 0;
        const uint64_t sy = y.result.opened ? y.result.id.facts.size : 0;
        // Compared, not subtracted: a 64-bit difference may not fit an int.
        order = sx < sy ? -1 : sx > sy ? 1 : 0;
        break;
    }
    default:
        order = x.texts[m_sortColumn].CmpNoCase(y.texts[m_sortColumn]);
    }
    if (!m_ascending)
        order = -order;
    // Ties fall back to arrival order, in descending sorts too, so no two different rows compare
    // equal and std::sort gives one definite result.
    return order ? order < 0 : a < b;
}

void GameFilesModel::SortBy(int column, bool ascending)
{
    // Any column out of range means unsorted, which puts rows back in arrival order whatever the
    // direction.
    m_sortColumn = column >= 0 && column < ColumnCount ? column : -1;
    m_ascending = ascending;
    std::sort(m_order.begin(), m_order.end(), [this](size_t a, size_t b) { return Before(a, b); });
    Resort();
}

void GameFilesModel::GetValueByRow(wxVariant& value, unsigned shown, unsigned column) const
{
    if (shown >= m_order.size() || column >= ColumnCount)
    {
        value = wxString();
        return;
    }
    const Row& row = m_rows[m_order[shown]];
    // The verdict's number indexes m_marks, so the constructor's bitmaps must follow the enum's
    // order and cover each verdict shown.
    if (column == ColVerdict)
        value << wxDataViewIconText(row.texts[ColVerdict], m_marks[size_t(row.result.id.verdict)]);
    else
        value = row.texts[column];
}
