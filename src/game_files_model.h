#pragma once

#include "file_result.h"
#include "reference_copies.h"

#include <wx/bmpbndl.h>
#include <wx/dataview.h>

#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

// The rows of the game-files window's table, one a file judged, held here and
// drawn by the table only where it is seen: a virtual list, so that tens of
// thousands of rows cost the table nothing until they are scrolled to. The
// rows keep the order judged; the table shows them through an order of its
// own, sorted by a column or not.
class GameFilesModel : public wxDataViewVirtualListModel
{
public:
    enum Column
    {
        ColVerdict,
        ColGame,
        ColVersion,
        ColFile,
        ColFolder,
        ColWhere,
        ColSize,
        ColumnCount
    };

    struct Row
    {
        FileResult result;
        wxString where;
        wxString texts[ColumnCount]; // as shown
    };

    // One mark a verdict, in Verdict's order. The table sorts and counts the
    // verdicts as it shows them (ShownVerdict).
    explicit GameFilesModel(std::vector<wxBitmapBundle> marks);

    // A row for the file under its name, where the sort order puts it; false
    // when that name of the file has a row already (from an earlier search
    // or drop: identity is what makes two paths the same file, and each of
    // its names is a row of its own, as engines go by the name; empty for a
    // place that couldn't be read, which is told by its path). where is
    // shown as it is: a place's text comes escaped.
    bool Add(FileResult result, const wxString& where, const std::string& identity = {});

    // The rows in the order judged, and how the table shows them.
    const std::deque<Row>& Rows() const { return m_rows; }
    size_t RowAt(unsigned shown) const { return m_order[shown]; }
    std::vector<unsigned> ShownAt(const std::vector<size_t>& rows) const; // where rows are shown
    const VerdictCounts& Counts() const { return m_counts; }
    const ReferenceCopies& Copies() const { return m_copies; }

    // Orders the rows by a column (-1: as judged); ties keep the order judged.
    // The table is told to draw again, and keeps its selection by position:
    // the caller puts it back on the same rows.
    void SortBy(int column, bool ascending);

    unsigned GetCount() const override { return unsigned(m_order.size()); }
    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override;
    bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

private:
    bool Before(size_t a, size_t b) const;

    std::vector<wxBitmapBundle> m_marks;
    std::deque<Row> m_rows;        // never moved once added: a row is large
    std::vector<size_t> m_order;   // the rows as shown
    std::set<std::string> m_files; // identities of the rows' files, so a file comes once
    VerdictCounts m_counts;
    ReferenceCopies m_copies;
    int m_sortColumn = -1;
    bool m_ascending = true;
};
