#pragma once

class wxArrayString;
class wxListBox;

// Appends the texts to a list, as Append does: a list with the sorted style
// ends up holding them in exactly the order its own sorted insert gives, and
// sorts what is appended later as before. Where that insert is slow for long
// lists, the texts are handed to it in an order that makes it cheap.
void AppendSorted(wxListBox* list, const wxArrayString& texts);

// Appends the texts to a list without the sorted style, in their order, as
// Append does. Where the list's view measures each row of a long list, an
// empty list takes them as rows of one height in a column as wide as the
// widest text, so that tens of thousands show at once.
void AppendLong(wxListBox* list, const wxArrayString& texts);
