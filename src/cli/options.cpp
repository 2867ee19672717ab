#include "options.h"

#include <getopt.h>

#include <algorithm>
#include <cstdlib>

namespace
{

void TakeList(Options& o, const std::string& value)
{
    if (value.empty())
        o.error = "option '--list' needs a file";
    o.list = value;
}

void TakeJobs(Options& o, const std::string& value)
{
    char* end = nullptr;
    const unsigned long jobs = value.empty() ? 0 : std::strtoul(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || jobs < 1 || jobs > 256 || value[0] == '-')
        o.error = "option '--jobs' needs a number from 1 to 256, not '" + value + "'";
    o.jobs = static_cast<unsigned>(jobs);
}

// Every option once: what getopt_long is given and what --help says, in the
// order --help lists them. The manual page lists the same (a test holds the
// two together).
struct OptionRow
{
    char shortName;    // 0: only the long name
    const char* name;  // "" for "--" itself, which getopt_long knows without a row
    const char* value; // the value's name in --help; nullptr: the option takes none
    const char* help;  // lines after the first start at the column
    void (*take)(Options& o, const std::string& value);
};

const OptionRow kOptions[] = {
    {'s', "search", nullptr, "also look in the places where games install their IWADs",
     [](Options& o, const std::string&) { o.search = true; }},
    {'l', "list", "FILE",
     "the hash list (default: hashes.ini in this folder, then\n"
     "the one installed with the program)",
     TakeList},
    {'a', "all", nullptr,
     "digest every file, and list every file of a folder, not\n"
     "only WADs and zip archives that hold one; inflate zip\n"
     "members larger than any known release too",
     [](Options& o, const std::string&) { o.all = true; }},
    {'L', "follow", nullptr,
     "follow symbolic links met inside folders (links named\n"
     "on the command line are always followed)",
     [](Options& o, const std::string&) { o.follow = true; }},
    {0, "json", nullptr,
     "one JSON document: path, size, md5, sha1, crc32, status,\n"
     "game, version, for (the game an add-on needs),\n"
     "diagnosis, and its fields (kind, damage, nearest,\n"
     "engines, ...: see the manual) for each file",
     [](Options& o, const std::string&) { o.format = Options::Json; }},
    {0, "digest", nullptr, "\"md5  path\" lines, as md5sum writes them",
     [](Options& o, const std::string&) { o.format = Options::Digest; }},
    {'j', "jobs", "N", "digest N files at once (default: one per processor)", TakeJobs},
    {'v', "verbose", nullptr, "say which places --search looked in",
     [](Options& o, const std::string&) { o.verbose = true; }},
    {'h', "help", nullptr, "show this help and exit", [](Options& o, const std::string&) { o.help = true; }},
    {'V', "version", nullptr, "show the version and exit",
     [](Options& o, const std::string&) { o.version = true; }},
    {0, "", nullptr, "end of options: every later argument is a path", nullptr},
};

const size_t kHelpColumn = 21;

// What getopt_long returns for a row: its letter, else a code past every letter.
int Code(const OptionRow& row)
{
    return row.shortName ? static_cast<unsigned char>(row.shortName) : 256 + int(&row - kOptions);
}

const OptionRow* RowOf(int code)
{
    for (const OptionRow& row : kOptions)
        if (row.take && Code(row) == code)
            return &row;
    return nullptr;
}

// The message for what getopt_long refused, in our words rather than its
// own, which differ between C libraries. `option` is the character or code
// it names (0: a long option it doesn't know or can't tell from another),
// `argument` the argument it stopped at, `last` the last argument.
std::string Refused(int option, const std::string& argument, const std::string& last)
{
    if (const OptionRow* row = RowOf(option))
    {
        if (!row->value)
            return "option '--" + std::string(row->name) + "' doesn't allow an argument";
        // A missing value: only the last argument can lack one.
        const std::string named =
            last.compare(0, 2, "--") == 0 ? "--" + std::string(row->name) : std::string("-") + row->shortName;
        return "option '" + named + "' needs a value";
    }
    if (option != 0)
        return std::string("unknown option '-") + char(option) + "'";
    const std::string given = argument.substr(2, argument.find('=') - 2);
    std::string possibilities;
    int matches = 0;
    for (const OptionRow& row : kOptions)
        if (row.take && std::string(row.name).compare(0, given.size(), given) == 0)
        {
            possibilities += " '--" + std::string(row.name) + "'";
            ++matches;
        }
    if (!given.empty() && matches > 1)
        return "option '" + argument + "' is ambiguous; possibilities:" + possibilities;
    return "unknown option '" + argument + "'";
}

} // namespace

Options ParseOptions(const std::vector<std::string>& arguments)
{
    Options o;
    // "-": paths come back in their place among the options (code 1), as
    // they were given, whatever POSIXLY_CORRECT says.
    std::string shortOptions = "-";
    std::vector<option> longOptions;
    for (const OptionRow& row : kOptions)
    {
        if (!row.take)
            continue;
        if (row.shortName)
            shortOptions += row.value ? std::string(1, row.shortName) + ":" : std::string(1, row.shortName);
        longOptions.push_back({row.name, row.value ? required_argument : no_argument, nullptr, Code(row)});
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // getopt_long takes argv as main() has it: the program's name first,
    // writable words, a null at the end.
    std::vector<std::string> words(1, "corvane-identify");
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = int(words.size());

    opterr = 0; // the messages are ours
    optind = 0; // a fresh scan, in glibc and in MinGW-w64's runtime alike
    int code = 0;
    while (o.error.empty() &&
           (code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr)) != -1)
    {
        const OptionRow* row = RowOf(code);
        if (code == 1)
            o.paths.push_back(optarg);
        else if (row)
            row->take(o, optarg ? optarg : "");
        else
            o.error = Refused(optopt, arguments[std::max(optind - 2, 0)], arguments.back());
    }
    // After "--": every later argument is a path.
    if (o.error.empty())
        o.paths.insert(o.paths.end(), words.begin() + std::min(std::max(optind, 1), argc), words.end());

    if (o.error.empty() && !o.help && !o.version && o.paths.empty() && !o.search)
        o.error = "no files or folders given";
    return o;
}

std::string Usage()
{
    std::string text = "Usage: corvane-identify [OPTION]... [PATH]...\n"
                       "Tell which game files (IWADs) are known releases: each file named, and\n"
                       "every file in each folder named (recursively), one line per file.\n"
                       "\n";
    for (const OptionRow& row : kOptions)
    {
        std::string line = row.shortName ? std::string("  -") + row.shortName + ", " : std::string(6, ' ');
        line += "--" + std::string(row.name) + (row.value ? "=" + std::string(row.value) : "");
        line.resize(std::max(kHelpColumn, line.size() + 1), ' ');
        const std::string help = row.help;
        for (size_t start = 0; start <= help.size();)
        {
            const size_t end = std::min(help.find('\n', start), help.size());
            text += line + help.substr(start, end - start) + "\n";
            line.assign(kHelpColumn, ' ');
            start = end + 1;
        }
    }
    text += "\n"
            "Exit status: 0 if every file is a known release, 1 if some file is not\n"
            "(unknown, damaged, or not a game file), 2 on a usage error or a file that\n"
            "could not be read.\n"
            "Colour only on a terminal, and never when NO_COLOR is set.\n";
    return text;
}
