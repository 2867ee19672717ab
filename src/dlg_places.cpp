#include "dlg_places.h"

#include "diagnosis.h"
#include "native/accessible_name.h"
#include "native/sorted_fill.h"

#include <wx/button.h>
#include <wx/collpane.h>
#include <wx/display.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace
{

// Rows a list shows when the screen has room for them, and at the least.
constexpr int kLookedRows = 15;
constexpr int kMissingRows = 10;
constexpr int kFewestRows = 3;
// How many of the texts are measured for the lists' width: the longest in
// characters. A list box asked for its best size measures every one of its
// texts, which for tens of thousands takes seconds; so it never is asked.
constexpr size_t kMeasured = 50;

int WidestText(const wxWindow* window, const std::vector<wxString>& a, const std::vector<wxString>& b)
{
    std::vector<const wxString*> texts;
    texts.reserve(a.size() + b.size());
    for (const std::vector<wxString>* list : {&a, &b})
        for (const wxString& text : *list)
            texts.push_back(&text);
    const size_t measured = std::min(kMeasured, texts.size());
    std::partial_sort(texts.begin(), texts.begin() + measured, texts.end(),
                      [](const wxString* x, const wxString* y) { return x->length() > y->length(); });
    int widest = 0;
    for (size_t n = 0; n < measured; ++n)
        widest = std::max(widest, window->GetTextExtent(*texts[n]).x);
    return widest;
}

wxListBox* PlaceList(wxWindow* parent, const std::vector<wxString>& places, const wxString& name)
{
    wxListBox* list = new wxListBox(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                    wxLB_SINGLE | wxLB_HSCROLL);
    list->SetName(name);
    SetAccessibleName(list, name);
    AppendLong(list, wxArrayString(places.size(), places.data()));
    if (!places.empty())
        list->SetSelection(0); // the keyboard starts on a row
    return list;
}

} // namespace

dlgPlaces::dlgPlaces(wxWindow* parent, const std::vector<wxString>& looked,
                     const std::vector<wxString>& missing)
    : wxDialog(parent, wxID_ANY, "Places looked in - Corvane", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    const int border = FromDIP(10);
    m_rowHeight = GetCharHeight() + FromDIP(8);
    const wxRect area = wxDisplay(parent ? parent : this).GetClientArea();
    // Room for a scroll bar and the list's own margins beside the text.
    const int width = std::min(std::max(FromDIP(420), WidestText(this, looked, missing) + FromDIP(48)),
                               area.width - 4 * border);

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    wxStaticText* heading =
        new wxStaticText(this, wxID_ANY,
                         looked.empty() ? "None of the places where games are installed is on this computer."
                                        : "Places where games are installed, looked in:");
    top->Add(heading, 0, wxLEFT | wxRIGHT | wxTOP, border);
    if (!looked.empty())
    {
        // Named by the heading over it, as a screen reader reads it.
        m_looked = PlaceList(this, looked, heading->GetLabelText());
        m_looked->SetMinSize(wxSize(width, kFewestRows * m_rowHeight));
        top->Add(m_looked, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
    }
    if (!missing.empty())
    {
        // The toolkit would size the whole dialog to its smallest at each
        // turn of the pane, and fix its size while it is closed.
        m_missingPane =
            new wxCollapsiblePane(this, wxID_ANY,
                                  wxString::Format("Not on this computer: %s %s", GroupDigits(missing.size()),
                                                   missing.size() == 1 ? "place" : "places"),
                                  wxDefaultPosition, wxDefaultSize, wxCP_DEFAULT_STYLE | wxCP_NO_TLW_RESIZE);
        wxWindow* pane = m_missingPane->GetPane();
        m_missing = PlaceList(pane, missing, "Places not on this computer");
        m_missing->SetMinSize(wxSize(width, kFewestRows * m_rowHeight));
        wxBoxSizer* paneSizer = new wxBoxSizer(wxVERTICAL);
        paneSizer->Add(m_missing, 1, wxEXPAND | wxTOP, FromDIP(4));
        pane->SetSizer(paneSizer);
        top->Add(m_missingPane, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
        m_missingPane->Bind(wxEVT_COLLAPSIBLEPANE_CHANGED, &dlgPlaces::OnMissingToggled, this);
    }
    top->Add(CreateSeparatedButtonSizer(wxOK), 0, wxEXPAND | wxALL, border);
    SetSizer(top);
    // The heading names the list under it, or nothing where there is none.
    LinkLabel(heading, m_looked);
    ShowMissingWhenOpen();

    FitToScreen();
    CentreOnParent();
    if (m_looked)
        m_looked->SetFocus();
    else if (wxWindow* ok = FindWindow(wxID_OK))
        ok->SetFocus();
}

// A folded pane's list is out of sight, and out of the keyboard's way: the
// toolkit's Tab would still land in it.
void dlgPlaces::ShowMissingWhenOpen()
{
    if (m_missing)
        m_missing->Show(m_missingPane->IsExpanded());
}

void dlgPlaces::OnMissingToggled(wxCollapsiblePaneEvent& WXUNUSED(event))
{
    ShowMissingWhenOpen();
    GetSizer()->GetItem(m_missingPane)->SetProportion(m_missingPane->IsExpanded() ? 1 : 0);
    FitToScreen();
}

void dlgPlaces::FitToScreen()
{
    const wxRect area = wxDisplay(this).GetClientArea();
    // The lists at their fewest rows, then the rows they want on top.
    const wxSize fewest = GetSizer()->ComputeFittingWindowSize(this);
    int extra = 0;
    if (m_looked)
        extra += (std::min<int>(m_looked->GetCount(), kLookedRows) - kFewestRows) * m_rowHeight;
    if (m_missingPane && m_missingPane->IsExpanded())
        extra += (std::min<int>(m_missing->GetCount(), kMissingRows) - kFewestRows) * m_rowHeight;
    const wxSize smallest(std::min(fewest.x, area.width), std::min(fewest.y, area.height));
    SetMinSize(smallest);
    const wxSize wanted(std::min(std::max(fewest.x, GetSize().x), area.width),
                        std::min(std::max(fewest.y + std::max(extra, 0), smallest.y), area.height));
    SetSize(wanted);
    Layout();
    // Grown past the screen's edge: back onto it.
    wxRect rect = GetScreenRect();
    rect.x = std::max(area.x, std::min(rect.x, area.GetRight() - rect.width + 1));
    rect.y = std::max(area.y, std::min(rect.y, area.GetBottom() - rect.height + 1));
    if (rect.GetPosition() != GetScreenPosition())
        Move(rect.GetPosition());
}
