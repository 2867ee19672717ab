#include "options.h"

#include <cstdlib>

const char* const kUsage = "Usage: corvane-identify [OPTION]... [PATH]...\n"
                           "Tell which game files (IWADs) are known releases: each file named, and\n"
                           "every file in each folder named (recursively), one line per file.\n"
                           "\n"
                           "  -s, --search       also look in the places where games install their IWADs\n"
                           "  -l, --list=FILE    the hash list (default: hashes.ini in this folder, then\n"
                           "                     the one installed with the program)\n"
                           "  -a, --all          digest every file, and list every file of a folder, not\n"
                           "                     only WADs and zip archives that hold one\n"
                           "  -L, --follow       follow symbolic links met inside folders (links named\n"
                           "                     on the command line are always followed)\n"
                           "      --json         one JSON document: path, size, md5, sha1, crc32, status,\n"
                           "                     game, version, for (the game an add-on needs),\n"
                           "                     diagnosis for each file\n"
                           "      --digest       \"md5  path\" lines, as md5sum writes them\n"
                           "  -j, --jobs=N       digest N files at once (default: one per processor)\n"
                           "  -v, --verbose      say which places --search looked in\n"
                           "  -h, --help         show this help and exit\n"
                           "  -V, --version      show the version and exit\n"
                           "      --             end of options: every later argument is a path\n"
                           "\n"
                           "Exit status: 0 if every file is a known release, 1 if some file is not\n"
                           "(unknown, damaged, or not a game file), 2 on a usage error or a file that\n"
                           "could not be read.\n"
                           "Colour only on a terminal, and never when NO_COLOR is set.\n";

namespace
{

// "--list=FILE" or "--list FILE", "-l FILE" or "-lFILE".
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& arg,
               const std::string& longName, const std::string& shortName, std::string& value,
               std::string& error)
{
    if (arg == longName || arg == shortName)
    {
        if (i + 1 >= args.size())
        {
            error = "option '" + arg + "' needs a value";
            return true;
        }
        value = args[++i];
        return true;
    }
    if (arg.compare(0, longName.size() + 1, longName + "=") == 0)
    {
        value = arg.substr(longName.size() + 1);
        return true;
    }
    if (arg.size() > 2 && arg.compare(0, 2, shortName) == 0)
    {
        value = arg.substr(2);
        return true;
    }
    return false;
}

} // namespace

Options ParseOptions(const std::vector<std::string>& args)
{
    Options o;
    bool options = true;
    for (size_t i = 0; i < args.size() && o.error.empty(); ++i)
    {
        const std::string& arg = args[i];
        if (!options || arg.size() < 2 || arg[0] != '-')
        {
            o.paths.push_back(arg);
            continue;
        }
        std::string value;
        if (arg == "--")
            options = false;
        else if (arg == "-s" || arg == "--search")
            o.search = true;
        else if (arg == "-a" || arg == "--all")
            o.all = true;
        else if (arg == "-L" || arg == "--follow")
            o.follow = true;
        else if (arg == "-v" || arg == "--verbose")
            o.verbose = true;
        else if (arg == "--json")
            o.format = Options::Json;
        else if (arg == "--digest")
            o.format = Options::Digest;
        else if (arg == "-h" || arg == "--help")
            o.help = true;
        else if (arg == "-V" || arg == "--version")
            o.version = true;
        else if (TakeValue(args, i, arg, "--list", "-l", value, o.error))
        {
            if (o.error.empty() && value.empty())
                o.error = "option '--list' needs a file";
            o.list = value;
        }
        else if (TakeValue(args, i, arg, "--jobs", "-j", value, o.error))
        {
            char* end = nullptr;
            const unsigned long jobs = value.empty() ? 0 : std::strtoul(value.c_str(), &end, 10);
            if (o.error.empty() &&
                (value.empty() || *end != '\0' || jobs < 1 || jobs > 256 || value[0] == '-'))
                o.error = "option '--jobs' needs a number from 1 to 256, not '" + value + "'";
            o.jobs = static_cast<unsigned>(jobs);
        }
        else
            o.error = "unknown option '" + arg + "'";
    }
    if (o.error.empty() && !o.help && !o.version && o.paths.empty() && !o.search)
        o.error = "no files or folders given";
    return o;
}
