#pragma once

#include <wx/string.h>

#include <stdexcept>

// Thrown by the tests' assert handler: a toolkit assertion ends the test that
// met it with a failure instead of showing the toolkit's assertion box.
class AssertionFailure : public std::runtime_error
{
public:
    explicit AssertionFailure(const wxString& what) : std::runtime_error(what.utf8_string()) {}

    // Installs the handler that records a test failure and throws.
    static void Install();
};
