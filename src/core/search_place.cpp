/*
 * Tests a place's folder; a failed lookup counts as absent, without throwing.
 */
#include "search_place.h"

#include <system_error>

bool SearchPlace::Exists() const
{
    std::error_code error;
    return std::filesystem::is_directory(folder, error);
}
