#pragma once

class wxArrayString;
class wxListBox;

// GTK only: the texts in the order in which AppendSorted hands them to a
// sorted list, the order that makes the list's own sorted insert cheap.
wxArrayString InInsertOrder(const wxListBox* list, const wxArrayString& texts);
