#pragma once

#include <cstdint>
#include <string>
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

// What a whole game's data has besides maps: palette, colour map, title.
std::vector<TestLump> GameBaseLumps();

// A zip archive of stored (uncompressed) members.
std::string StoredZip(const std::vector<TestLump>& members);
