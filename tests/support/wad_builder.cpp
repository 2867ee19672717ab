#include "wad_builder.h"

#include <zlib.h>

namespace
{

void Put16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutEntry(std::string& out, uint32_t position, uint32_t size, const std::string& name)
{
    Put32(out, position);
    Put32(out, size);
    std::string padded = name.substr(0, 8);
    padded.resize(8, '\0');
    out += padded;
}

uint32_t Crc(const std::string& data)
{
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

} // namespace

std::string WadHeader(const std::string& id, int32_t count, int32_t offset)
{
    std::string out = id.substr(0, 4);
    Put32(out, static_cast<uint32_t>(count));
    Put32(out, static_cast<uint32_t>(offset));
    return out;
}

std::string BuildWad(const std::string& id, const std::vector<TestLump>& lumps)
{
    std::string data;
    std::string directory;
    for (const TestLump& lump : lumps)
    {
        PutEntry(directory, static_cast<uint32_t>(12 + data.size()), static_cast<uint32_t>(lump.data.size()),
                 lump.name);
        data += lump.data;
    }
    return WadHeader(id, static_cast<int32_t>(lumps.size()), static_cast<int32_t>(12 + data.size())) + data +
           directory;
}

std::string BuildWadDirectoryFirst(const std::string& id, const std::vector<TestLump>& lumps)
{
    uint32_t position = static_cast<uint32_t>(12 + 16 * lumps.size());
    std::string directory;
    std::string data;
    for (const TestLump& lump : lumps)
    {
        PutEntry(directory, position, static_cast<uint32_t>(lump.data.size()), lump.name);
        position += static_cast<uint32_t>(lump.data.size());
        data += lump.data;
    }
    return WadHeader(id, static_cast<int32_t>(lumps.size()), 12) + directory + data;
}

std::vector<TestLump> MapLumps(const std::string& marker)
{
    std::vector<TestLump> lumps = {{marker, ""}};
    for (const char* name : {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS", "NODES",
                             "SECTORS", "REJECT", "BLOCKMAP"})
        lumps.push_back({name, std::string(10, 'm')});
    return lumps;
}

std::vector<TestLump> GameBaseLumps()
{
    return {{"PLAYPAL", std::string(768 * 14, '\x01')},
            {"COLORMAP", std::string(256 * 34, '\x02')},
            {"ENDOOM", std::string(4000, ' ')},
            {"TITLEPIC", std::string(64, '\x03')}};
}

std::string StoredZip(const std::vector<TestLump>& members)
{
    std::string out;
    std::string central;
    for (const TestLump& member : members)
    {
        const uint32_t offset = static_cast<uint32_t>(out.size());
        const uint32_t crc = Crc(member.data);
        const uint32_t size = static_cast<uint32_t>(member.data.size());
        Put32(out, 0x04034b50);
        Put16(out, 10); // version needed
        Put16(out, 0);  // flags
        Put16(out, 0);  // stored
        Put32(out, 0);  // time and date
        Put32(out, crc);
        Put32(out, size);
        Put32(out, size);
        Put16(out, static_cast<uint32_t>(member.name.size()));
        Put16(out, 0);
        out += member.name;
        out += member.data;

        Put32(central, 0x02014b50);
        Put16(central, 20);
        Put16(central, 10);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, crc);
        Put32(central, size);
        Put32(central, size);
        Put16(central, static_cast<uint32_t>(member.name.size()));
        Put16(central, 0); // extra
        Put16(central, 0); // comment
        Put16(central, 0); // disk
        Put16(central, 0); // internal attributes
        Put32(central, 0); // external attributes
        Put32(central, offset);
        central += member.name;
    }
    const uint32_t centralOffset = static_cast<uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(members.size()));
    Put16(out, static_cast<uint32_t>(members.size()));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}
