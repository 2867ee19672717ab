// corvane-identify: the verdict of Corvane's core on many files at once.

#include "file_list.h"
#include "file_pool.h"
#include "file_source.h"
#include "hash_list.h"
#include "native.h"
#include "options.h"
#include "output.h"
#include "reference_copies.h"
#include "search_places.h"
#include "shown_text.h"
#include "version.h"

#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fs = std::filesystem;

namespace
{

const char* const kName = "corvane-identify";

void Complain(const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", kName, what.c_str());
}

// The list named by --list; else hashes.ini here, as the window reads it;
// else the one installed with the program (beside it, or in the package's
// data folder).
fs::path FindList(const Options& options)
{
    if (!options.list.empty())
        return ToPath(options.list);
    std::error_code ec;
    fs::path installed;
    const fs::path program = ToPath(wxStandardPaths::Get().GetExecutablePath().utf8_string());
    for (const fs::path& candidate : {program.parent_path() / "hashes.ini",
                                      program.parent_path() / ".." / "share" / "corvane" / "hashes.ini"})
        if (installed.empty() && fs::is_regular_file(candidate, ec))
            installed = candidate;
    if (fs::is_regular_file("hashes.ini", ec))
    {
        // A folder of downloads may bring a list of its own that calls its
        // files known: say so, unless it is the installed list after all.
        if (installed.empty() || !fs::equivalent("hashes.ini", installed, ec))
            Complain("using the hash list in the working directory: " +
                     ShownPath(PathBytes(fs::absolute("hashes.ini", ec))));
        return "hashes.ini";
    }
    return installed.empty() ? "hashes.ini" : installed; // "hashes.ini": for the message
}

bool LoadList(const fs::path& path, std::vector<GameEntry>& games)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
    {
        Complain(ShownPath(PathBytes(path)) + ": no hash list there (give one with --list FILE)");
        return false;
    }
    HashList list;
    {
        // The toolkit's own messages about a list it can't decode, in its
        // words and stamped with the time: the message below says it.
        wxLogNull quiet;
        list = ReadHashListFile(ToWx(path));
    }
    if (!list.openError.empty())
    {
        Complain(ShownPath(PathBytes(path)) + ": can't open the hash list (" + list.openError.utf8_string() +
                 ")");
        return false;
    }
    if (list.result != HashList::Loaded)
    {
        Complain(ShownPath(PathBytes(path)) + ": " + HashListMessage(list).utf8_string());
        return false;
    }
    games = std::move(list.games);
    return true;
}

// As coreutils' close_stdout: output that couldn't be written whole, up to
// its last byte, ends the run with a message and exit status 2, so that a
// report sent to a full disk is never taken for a complete one.
int Finish(int status, int writeError = 0)
{
    const bool failed = writeError != 0 || std::ferror(stdout);
    errno = 0;
    if (std::fclose(stdout) != 0 && !writeError)
        writeError = errno;
    else if (!failed)
        return status;
    Complain(writeError ? std::string("write error: ") + std::strerror(writeError) : "write error");
    return 2;
}

// "12/300 files, 85.2 MB/s" on the terminal's last line, while a run takes long.
class Progress
{
public:
    Progress(size_t total, bool shown) : m_total(total), m_shown(shown), m_start(Clock::now()) {}

    void Show(size_t done, uint64_t bytes)
    {
        const double seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
        if (!m_shown || seconds < 1.0 || Clock::now() - m_last < std::chrono::milliseconds(200))
            return;
        m_last = Clock::now();
        std::fprintf(stderr, "\r%zu/%zu files, %.1f MB/s\033[K", done, m_total, bytes / seconds / 1e6);
        std::fflush(stderr);
        m_drawn = true;
    }
    void Clear()
    {
        if (m_drawn)
            std::fputs("\r\033[K", stderr);
    }

private:
    using Clock = std::chrono::steady_clock;
    size_t m_total;
    bool m_shown;
    Clock::time_point m_start;
    Clock::time_point m_last;
    bool m_drawn = false;
};

} // namespace

int main(int argc, char** argv)
{
    // The arguments are read as the system gives them (Arguments); handed to
    // the toolkit, one that isn't text in the locale's encoding would draw a
    // warning about it.
    wxInitializer toolkit;
    if (!toolkit.IsOk())
    {
        Complain("the toolkit could not start");
        return 2;
    }
    UseUtf8Console();
    const Options options = ParseOptions(Arguments(argc, argv));
    if (options.help)
    {
        std::fputs(Usage().c_str(), stdout);
        return Finish(0);
    }
    if (options.version)
    {
        std::printf("%s (Corvane) %s\n", kName, CORVANE_VERSION);
        return Finish(0);
    }
    if (!options.error.empty())
    {
        Complain(ShownText(options.error));
        std::fprintf(stderr, "Try '%s --help' for more information.\n", kName);
        return 2;
    }

    std::vector<GameEntry> games;
    if (!LoadList(FindList(options), games))
        return 2;

    FileList files(options.follow);
    for (const std::string& path : options.paths)
        files.Add(ToPath(path));
    size_t placesFound = 0;
    if (options.search)
    {
        std::vector<SearchNote> notes;
        const std::vector<SearchPlace> places = StandardSearchPlaces(SearchEnvironment::FromSystem(), &notes);
        for (const SearchNote& note : notes)
            Complain(PathBytes(note.file) + ": " + note.text.utf8_string());
        for (const SearchPlace& place : places)
        {
            if (!place.Exists())
                continue;
            ++placesFound;
            if (options.verbose)
                std::fprintf(stderr, "%s: looking in %s\n", kName, place.shown.utf8_string().c_str());
            files.AddPlace(place.folder, place.recursive);
        }
    }
    bool failed = false;
    for (const FileList::Error& error : files.Errors())
    {
        Complain(ShownPath(PathBytes(error.path)) + ": " + error.reason);
        failed = true;
    }

    const std::vector<FileList::Entry>& entries = files.Entries();
    const DigestIndex index(games);
    const unsigned jobs = options.jobs ? options.jobs : FilePool::DefaultJobs();
    FilePool pool(entries.size(), jobs,
                  [&](size_t i, const std::atomic<bool>& stop, std::atomic<uint64_t>& bytesRead)
                  {
                      IdentifyOptions how;
                      // A file named on the command line gets its digest in
                      // --digest output whatever it holds.
                      how.headerFirst =
                          !options.all && !(options.format == Options::Digest && entries[i].named);
                      how.withReportDigests = options.format == Options::Json;
                      how.everyZipMember = options.all;
                      // JSON lists the maps.
                      return Examine(entries[i].path, index, how, &stop, options.format == Options::Json,
                                     &bytesRead);
                  });

    const bool colour = Escapes(stdout) && !std::getenv("NO_COLOR");
    Output output(stdout, options.format, colour, Escapes(stdout));
    Progress progress(entries.size(), Escapes(stderr));
    output.Begin();
    bool unknown = false;
    size_t listed = 0;
    ReferenceCopies copies;
    FileResult result;
    for (size_t i = 0; pool.Next(result, [&] { progress.Show(i, pool.BytesDone()); }); ++i)
    {
        if (!WorthListing(result, entries[i].named, options.all))
            continue;
        progress.Clear();
        if (!result.error.empty())
        {
            Complain(ShownPath(PathBytes(result.path)) + ": " + result.error);
            failed = true;
        }
        else if (!IsKnownRelease(result.id.verdict))
            unknown = true;
        output.Write(result);
        copies.Add(result);
        ++listed;
        if (output.Error())
        {
            pool.Stop(); // the threads take no further file
            break;
        }
    }
    progress.Clear();
    output.End();
    // Nothing listed says so, as the window does, on standard error: standard
    // output holds only the files' lines (or an empty JSON array), which a
    // script reads.
    if (listed == 0 && !failed && !output.Error() && !options.paths.empty())
        Complain(options.paths.size() == 1
                     ? "no game files in " + ShownPath(options.paths.front())
                     : "no game files in the " + std::to_string(options.paths.size()) + " folders given");
    // Where a search finds a game in more than one version (a store's classic
    // and re-release copies), which one to give a demo or a netgame: notes on
    // standard error, as standard output holds only the files' lines.
    if (options.search && !output.Error())
        for (const std::string& line : copies.Lines(games))
            Complain(line);
    if (options.search && listed == 0 && options.paths.empty())
    {
        if (placesFound == 0)
            Complain("no game files: none of the places where IWADs are installed is on this machine");
        else
            Complain("no game files in the " + std::to_string(placesFound) +
                     (placesFound == 1 ? " place" : " places") +
                     " where IWADs are installed on this machine" +
                     (options.verbose ? "" : " (--verbose lists them)"));
    }
    return Finish(failed ? 2 : unknown ? 1 : 0, output.Error());
}
