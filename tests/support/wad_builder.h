#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Small WAD and zip files built byte by byte, for the tests of the readers.

struct TestLump
{
    std::string name;
    std::string data;
};

// A WAD laid out as the usual tools write it: header, lump data, directory.
std::string BuildWad(const std::string& id, const std::vector<TestLump>& lumps);

// The same with the directory right after the header, before the data.
std::string BuildWadDirectoryFirst(const std::string& id, const std::vector<TestLump>& lumps);

// Just a 12-byte header with these values.
std::string WadHeader(const std::string& id, int32_t count, int32_t offset);

// A map: its marker and the ten lumps of a binary map, each a few bytes.
std::vector<TestLump> MapLumps(const std::string& marker);

// The maps of these markers, one after the other.
std::vector<TestLump> Maps(const std::vector<std::string>& markers);

// "MAP01" ... as Doom II names its maps, first to last.
std::vector<std::string> Numbered(int first, int last);

// "E1M1" ... "E4M9": Doom's maps of that many episodes, first to last.
std::vector<std::string> Episodes(int episodes);

// What a game's data has besides maps, in brief: palette, colour map, title
// (an engine needs more to start: EngineStartLumps).
std::vector<TestLump> GameBaseLumps();

// Everything a Doom engine reads before its title screen and in its title
// loop, a few bytes each: textures and patch names, the flats' and sprites'
// markers, colour map, font, status bar, palette, title picture, the demos.
// The title music is each game's own: DoomTitleMusic(), Doom2TitleMusic().
std::vector<TestLump> EngineStartLumps();
std::vector<TestLump> DoomTitleMusic();  // D_INTRO and D_INTROA
std::vector<TestLump> Doom2TitleMusic(); // D_DM2TTL

// Lumps of these names, each holding two bytes.
std::vector<TestLump> Named(std::initializer_list<const char*> names);

// The lumps of each part, one part after the other.
std::vector<TestLump> Join(std::initializer_list<std::vector<TestLump>> parts);

// Little-endian fields, appended or written over bytes already there.
void Put16(std::string& s, uint32_t v);
void Put32(std::string& s, uint32_t v);
void Put64(std::string& s, uint64_t v);
void Set16(std::string& s, size_t at, uint32_t v);
void Set32(std::string& s, size_t at, uint32_t v);
void Set64(std::string& s, size_t at, uint64_t v);

// Raw deflate, as a zip member holds it.
std::string Deflate(const std::string& data);

struct TestZipMember
{
    TestZipMember(std::string name_, std::string data_, uint16_t method_ = 8, uint16_t flags_ = 0)
        : name(std::move(name_)), data(std::move(data_)), method(method_), flags(flags_)
    {
    }

    std::string name;
    std::string data; // what the member holds once unpacked
    uint16_t method;  // 8 is deflated here, 0 stored; any other stores data as it is
    uint16_t flags;
    std::string localExtra; // extra field in the local header only
    std::string packedTail; // bytes after the packed data, counted in the packed size
};

// An archive and where its parts lie, for tests that damage them.
struct TestZip
{
    std::string bytes;
    std::vector<size_t> local;   // where each member's local header starts
    std::vector<size_t> data;    // where its packed data starts
    std::vector<size_t> packed;  // how many packed bytes
    std::vector<size_t> central; // where its central directory header starts
    size_t directory = 0;
    size_t zip64End = 0; // zip64 archives only
    size_t locator = 0;
    size_t end = 0;
};

// A single-disk archive, as zip tools write one. With zip64, every size and
// offset that can be is moved into the zip64 fields and records.
TestZip BuildZip(const std::vector<TestZipMember>& members, const std::string& comment = "",
                 bool zip64 = false);

// A zip archive of stored (uncompressed) members.
std::string StoredZip(const std::vector<TestLump>& members);
