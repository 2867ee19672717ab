#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>

// Text that comes from a file or from the system (names and labels of a hash
// list, zip members, paths, Steam folders), made safe to show on a terminal
// or in a window: what would act instead of showing is written as an escape,
// as GNU ls -b does with names. Control characters (C0, DEL, C1, NUL) become
// \n, \r, \t or \xNN (C1 as \u0080 to \u009f); the invisible format
// characters (the bidirectional controls and marks, zero-width spaces and
// joiners, U+FEFF, tags: Unicode's category Cf) and the line and paragraph
// separators (U+2028, U+2029) \uNNNN, or \UNNNNNNNN past U+FFFF; bytes that
// aren't UTF-8 \xNN (and a lone surrogate of a Windows name \uNNNN); and a
// backslash \\, so that every escape reads one way and no name can look like
// another. Everything else, letters of any script included, stays.
std::string ShownText(const std::string& utf8);
// The same for the toolkit's text, where a file name's byte that isn't UTF-8
// comes as the toolkit's stand-in for it (U+100000 + the byte), and shows
// as that byte, \xNN.
wxString ShownText(const wxString& text);
// Whether ShownText gives the text back as it is: most texts, which a long
// list then needn't copy.
bool ShowsAsItIs(const wxString& text);

// The same for a path, except where '\' separates folders (Windows), which
// names can't hold: there it stays single, so paths read as the system
// writes them.
std::string ShownPath(const std::string& utf8);
wxString ShownPath(const wxString& path);

// Whether a code point acts on a terminal, on the direction or the lines of
// the text, or doesn't show at all: the ones ShownText writes as escapes.
bool IsControlCharacter(char32_t c);

// The length of the valid UTF-8 sequence at p (n bytes left, n > 0), with its
// code point in c; 0 when the bytes aren't UTF-8 (overlong forms, surrogates
// and anything past U+10FFFF aren't).
size_t Utf8Sequence(const unsigned char* p, size_t n, char32_t& c);
