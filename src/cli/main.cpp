// corvane-identify: the verdict of Corvane's core on many files at once.

#include "file_source.h"
#include "file_work.h"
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
    explicit Progress(bool shown) : m_shown(shown) {}

    void Begin(size_t total)
    {
        m_total = total;
        m_start = Clock::now();
    }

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
    size_t m_total = 0;
    bool m_shown;
    Clock::time_point m_start;
    Clock::time_point m_last;
    bool m_drawn = false;
};

// What the work finds, printed as it comes: the files' lines on standard
// output, what went wrong and the progress on standard error.
class Printer : public FileSink
{
public:
    Printer(Output& output, bool verbose) : m_output(output), m_verbose(verbose), m_progress(Escapes(stderr))
    {
    }

    void Listed(size_t, FileListing listing) override
    {
        m_placesFound = listing.looked.size();
        if (m_verbose)
            for (const wxString& place : listing.looked)
                std::fprintf(stderr, "%s: looking in %s\n", kName, place.utf8_string().c_str());
        for (const FileList::Error& error : listing.errors)
        {
            Complain(ShownPath(PathBytes(error.path)) + ": " + error.reason);
            m_failed = true;
        }
        m_progress.Begin(listing.files);
        m_output.Begin();
        // A file named that can't be read is a record of its own in JSON, as
        // one that can't be opened is; a folder's trouble stays a message.
        if (m_output.RecordsEveryFile())
            for (const FileList::Error& error : listing.errors)
                if (error.named)
                {
                    FileResult unread;
                    unread.path = error.path;
                    unread.error = error.reason;
                    m_output.Write(unread);
                    ++m_listed;
                }
    }

    bool Judged(size_t, FileBatch batch) override
    {
        m_done += batch.files;
        m_progress.Show(m_done, batch.bytes);
        for (const FileFound& found : batch.found)
        {
            const FileResult& result = found.result;
            m_progress.Clear();
            if (!result.error.empty())
            {
                Complain(ShownPath(PathBytes(result.path)) + ": " + result.error);
                m_failed = true;
            }
            else if (!IsKnownRelease(result.id.verdict))
                m_unknown = true;
            m_output.Write(result);
            m_copies.Add(result);
            ++m_listed;
            if (m_output.Error())
                return false; // nothing more can be written
        }
        return true;
    }

    void Finished(size_t, bool) override { m_progress.Clear(); }

    bool Failed() const { return m_failed; }
    bool Unknown() const { return m_unknown; }
    size_t Listed() const { return m_listed; }
    size_t PlacesFound() const { return m_placesFound; }
    const ReferenceCopies& Copies() const { return m_copies; }

private:
    Output& m_output;
    bool m_verbose;
    Progress m_progress;
    ReferenceCopies m_copies;
    size_t m_done = 0;
    size_t m_listed = 0;
    size_t m_placesFound = 0;
    bool m_failed = false;
    bool m_unknown = false;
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

    const std::shared_ptr<const Catalogue> catalogue = Catalogue::Make(std::move(games));
    FileRequest request;
    for (const std::string& path : options.paths)
        request.paths.push_back(ToPath(path));
    if (options.search)
        request.places = []
        {
            std::vector<SearchNote> notes;
            std::vector<SearchPlace> places = StandardSearchPlaces(SearchEnvironment::FromSystem(), &notes);
            for (const SearchNote& note : notes)
                Complain(PathBytes(note.file) + ": " + note.text.utf8_string());
            return places;
        };

    FileWorkOptions how;
    how.jobs = options.jobs;
    how.followLinks = options.follow;
    how.all = options.all;
    how.digestNamed = options.format == Options::Digest; // its digest whatever it holds
    how.reportDigests = options.format == Options::Json;
    how.keepMaps = options.format == Options::Json; // JSON lists the maps
    const bool colour = Escapes(stdout) && !std::getenv("NO_COLOR");
    Output output(stdout, options.format, colour, Escapes(stdout));
    Printer printer(output, options.verbose);
    {
        FileWork work(catalogue, how, printer);
        work.Run(std::move(request));
    }
    output.End();
    const bool failed = printer.Failed();
    const size_t listed = printer.Listed();
    const size_t placesFound = printer.PlacesFound();
    // Nothing listed says so, as the window does, on standard error: standard
    // output holds only the files' lines (or an empty JSON array), which a
    // script reads.
    if (listed == 0 && !failed && !output.Error() && !options.paths.empty())
        Complain(options.paths.size() == 1
                     ? "no game files in " + ShownPath(options.paths.front())
                     : "no game files in the " + std::to_string(options.paths.size()) + " folders given");
    // Where a search finds a game in two copies that differ (a store's classic
    // and re-release copies), which one to give a demo or a netgame: notes on
    // standard error, as standard output holds only the files' lines.
    if (options.search && !output.Error())
        for (const std::string& line : printer.Copies().Lines(catalogue->Games()))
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
    return Finish(failed ? 2 : printer.Unknown() ? 1 : 0, output.Error());
}
