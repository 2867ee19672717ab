#pragma once

#include <wx/debug.h>

#include <stdexcept>
#include <string>

// Thrown by the tests' assert handler: a toolkit assertion ends the test that
// met it with a failure, instead of printing and going on or showing the
// toolkit's assertion box.
class ToolkitAssertion : public std::runtime_error
{
public:
    explicit ToolkitAssertion(const std::string& what) : std::runtime_error(what) {}
};

// While it is alive, a toolkit assertion records a failure of the test that
// reached it (even where the toolkit swallows the exception, as around an
// event handler) and throws ToolkitAssertion.
class AssertGuard
{
public:
    AssertGuard();
    ~AssertGuard();
    AssertGuard(const AssertGuard&) = delete;
    AssertGuard& operator=(const AssertGuard&) = delete;

private:
    wxAssertHandler_t m_previous;
};
