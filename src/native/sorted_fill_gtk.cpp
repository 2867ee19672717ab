#include "sorted_fill_gtk.h"
#include "sorted_fill.h"

#include <wx/listbox.h>

#include <glib.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace
{

// From this many texts on, an empty list is filled apart from its view (see
// AppendSorted). Below it the view's own work takes a blink.
constexpr size_t kLongList = 1000;
// How many of a long list's longest texts are measured, and how many of the
// widest of them stand for all its texts (the list box asks for room for ten
// rows at most).
constexpr size_t kCandidates = 200;
constexpr size_t kWidest = 10;

// The list box is a scrolled window around a tree view.
GtkTreeView* TreeViewOf(wxListBox* list)
{
    GtkWidget* scrolled = list->GetHandle();
    if (!scrolled || !GTK_IS_BIN(scrolled))
        return nullptr;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(scrolled));
    return child && GTK_IS_TREE_VIEW(child) ? GTK_TREE_VIEW(child) : nullptr;
}

// The column that shows the texts, with its renderer. Null unless every other
// column (the check boxes) already has a fixed width.
GtkTreeViewColumn* TextColumn(GtkTreeView* view, GtkCellRenderer** renderer)
{
    GtkTreeViewColumn* found = nullptr;
    bool othersFixed = true;
    GList* columns = gtk_tree_view_get_columns(view);
    for (GList* c = columns; c; c = c->next)
    {
        GtkTreeViewColumn* column = GTK_TREE_VIEW_COLUMN(c->data);
        GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
        GtkCellRenderer* text = nullptr;
        for (GList* r = cells; r; r = r->next)
            if (GTK_IS_CELL_RENDERER_TEXT(r->data))
                text = GTK_CELL_RENDERER(r->data);
        g_list_free(cells);
        if (text && !found)
        {
            found = column;
            *renderer = text;
        }
        else if (gtk_tree_view_column_get_sizing(column) != GTK_TREE_VIEW_COLUMN_FIXED)
            othersFixed = false;
    }
    g_list_free(columns);
    return othersFixed ? found : nullptr;
}

// The texts that stand for all of a long list's texts where their widths
// count: the widest, as the list box measures them, of the longest in
// characters (the widest text is nearly always among those).
wxArrayString Widest(const wxListBox* list, const wxArrayString& texts)
{
    std::vector<size_t> order(texts.size());
    std::iota(order.begin(), order.end(), size_t(0));
    const size_t candidates = std::min(kCandidates, order.size());
    std::partial_sort(order.begin(), order.begin() + candidates, order.end(),
                      [&texts](size_t a, size_t b) { return texts[a].length() > texts[b].length(); });
    std::vector<std::pair<int, size_t>> widths;
    for (size_t n = 0; n < candidates; ++n)
        widths.emplace_back(list->GetTextExtent(texts[order[n]]).x, order[n]);
    const size_t widest = std::min(kWidest, widths.size());
    std::partial_sort(widths.begin(), widths.begin() + widest, widths.end(),
                      [](const std::pair<int, size_t>& a, const std::pair<int, size_t>& b)
                      { return a.first > b.first; });
    wxArrayString result;
    for (size_t n = 0; n < widest; ++n)
        result.push_back(texts[widths[n].second]);
    return result;
}

// The width the text column would take after measuring every row: that of the
// widest of the texts given, with the view's space beside the cell.
int ColumnWidth(GtkTreeView* view, GtkCellRenderer* renderer, const wxArrayString& texts)
{
    int widest = 0;
    for (const wxString& text : texts)
    {
        const wxScopedCharBuffer utf8 = text.utf8_str();
        g_object_set(renderer, "text", utf8.data() ? utf8.data() : "", nullptr);
        int width = 0;
        gtk_cell_renderer_get_preferred_width(renderer, GTK_WIDGET(view), &width, nullptr);
        widest = std::max(widest, width);
    }
    // Each row sets its own text before it is drawn or measured.
    g_object_set(renderer, "text", nullptr, nullptr);
    int separator = 0;
    gtk_widget_style_get(GTK_WIDGET(view), "horizontal-separator", &separator, nullptr);
    return widest + separator;
}

// The GTK list box sorts as it inserts: a new text goes before the first item
// whose key is not smaller, the key being GLib's collation key of the text
// case-folded. The place is found by a binary search whose every step reads
// two rows back from the model, which costs seconds for a hundred thousand
// texts. Handed the texts already in key order, each insert compares once
// with the item before it and stays at the end. Texts of equal keys keep
// their order here, so the toolkit puts each before its equals as it would
// have: the list ends up in the same order.
std::vector<size_t> InsertOrder(const wxArrayString& texts)
{
    // The keys one after another in one buffer, each ended by its NUL, found
    // by their offsets: a hundred thousand strings of their own cost more to
    // make than the keys, and sort slower.
    struct Keyed
    {
        size_t key;
        size_t n;
    };
    std::string keys;
    std::vector<Keyed> order;
    order.reserve(texts.size());
    for (size_t n = 0; n < texts.size(); ++n)
    {
        // The same UTF-8 the list box gives GTK for the text.
        const wxScopedCharBuffer utf8 = texts[n].utf8_str();
        gchar* folded = g_utf8_casefold(utf8.data() ? utf8.data() : "", -1);
        gchar* key = g_utf8_collate_key(folded, -1);
        order.push_back(Keyed{keys.size(), n});
        keys.append(key, std::strlen(key) + 1);
        g_free(key);
        g_free(folded);
    }
    // Their places as the last word keep equal keys in their order.
    const char* const all = keys.data();
    std::sort(order.begin(), order.end(),
              [all](const Keyed& a, const Keyed& b)
              {
                  const int c = std::strcmp(all + a.key, all + b.key);
                  return c != 0 ? c < 0 : a.n < b.n;
              });
    std::vector<size_t> indices;
    indices.reserve(order.size());
    for (const Keyed& k : order)
        indices.push_back(k.n);
    return indices;
}

// One text after another, as Append of them all does, without a copy of the
// texts in that order.
void AppendInOrder(wxListBox* list, const wxArrayString& texts, const std::vector<size_t>& order)
{
    for (size_t n : order)
        list->Append(texts[n]);
}

} // namespace

wxArrayString InInsertOrder(const wxListBox* list, const wxArrayString& texts)
{
    if (!list->HasFlag(wxLB_SORT) || texts.size() < 2)
        return texts;
    wxArrayString sorted;
    sorted.reserve(texts.size());
    for (size_t n : InsertOrder(texts))
        sorted.push_back(texts[n]);
    return sorted;
}

namespace
{

// A long list costs more in its view than in its model. Each row put in the
// model of a shown view is also put in the view's own tree of rows, and the
// view then measures every row's height and width in its idle time, shown or
// not (a list in a closed pane too): for a hundred thousand rows that is many
// seconds, with the program's own idle work waiting behind it. The list box
// measures every text, too, for the size it asks of the window's layout. So
// an empty list given a long one fills its model apart from the view, which
// then takes all rows at once, as rows of one height (they are: a line of
// text, perhaps beside a check box) in a text column as wide as the widest
// text; and the size the list asks of the layout is measured on its widest
// texts alone. False, with nothing done, for a short list or a list the view
// can't be parted from.
template <class Fill> bool FillApartFromView(wxListBox* list, const wxArrayString& texts, Fill fill)
{
    // Only into an empty list: taking the model from the view drops the
    // view's selection and scroll position, which an empty list doesn't have.
    GtkTreeView* view = texts.size() >= kLongList && list->IsEmpty() ? TreeViewOf(list) : nullptr;
    GtkCellRenderer* renderer = nullptr;
    GtkTreeViewColumn* column = view ? TextColumn(view, &renderer) : nullptr;
    GtkTreeModel* model = view ? gtk_tree_view_get_model(view) : nullptr;
    if (!column || !model)
        return false;

    const wxArrayString widest = Widest(list, texts);
    list->Append(widest);
    const wxSize best = list->GetBestSize();
    list->Clear();

    // The view holds the model's only reference; and a view given a model
    // searches the first column that reads as text, the check boxes here.
    g_object_ref(model);
    const gint searchColumn = gtk_tree_view_get_search_column(view);
    gtk_tree_view_set_model(view, nullptr);
    fill();
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(column, ColumnWidth(view, renderer, widest));
    gtk_tree_view_set_fixed_height_mode(view, TRUE);
    gtk_tree_view_set_model(view, model);
    gtk_tree_view_set_search_column(view, searchColumn);
    g_object_unref(model);
    list->CacheBestSize(best);
    return true;
}

} // namespace

void AppendSorted(wxListBox* list, const wxArrayString& texts)
{
    if (!list->HasFlag(wxLB_SORT) || texts.size() < 2)
    {
        list->Append(texts);
        return;
    }
    const std::vector<size_t> order = InsertOrder(texts);
    const auto fill = [&] { AppendInOrder(list, texts, order); };
    if (!FillApartFromView(list, texts, fill))
        fill();
}

void AppendLong(wxListBox* list, const wxArrayString& texts)
{
    const auto fill = [&] { list->Append(texts); };
    if (list->HasFlag(wxLB_SORT) || !FillApartFromView(list, texts, fill))
        fill();
}
