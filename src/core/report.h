#pragma once

#include "diagnosis.h"
#include "digest.h"
#include "engine_names.h"
#include "file_facts.h"
#include "match.h"

#include <wx/string.h>

// What the report of a file is made of: one that matched nothing, or a known
// release (its matches), whose role and note the report carries.
struct ReportInput
{
    wxString path;
    wxString md5;
    Digests digests; // SHA-1 and CRC-32
    FileFacts facts;
    Diagnosis diagnosis;
    std::vector<DigestMatch> matches = {}; // empty: the file matched nothing
    EngineOutlook engines = {};            // what engines will do with it under its name
};

// A plain-text report to paste into a forum post or a bug report: one fact a
// line, "Name: value", ending with the program's name and version. Texts from
// the file and the list are shown as ShownText shows them.
wxString MakeReport(const ReportInput& input);
