#pragma once

#include <stdexcept>
#include <string>

// Thrown by the unit tests' assert handler: a debug assertion of wxWidgets
// fails the test that reached it instead of printing and going on.
struct ToolkitAssertion : std::runtime_error
{
    explicit ToolkitAssertion(const std::string& what) : std::runtime_error(what) {}
};
