#include "wad_builder.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace
{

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
    return uint32_t(
        crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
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

std::vector<TestLump> Maps(const std::vector<std::string>& markers)
{
    std::vector<TestLump> lumps;
    for (const std::string& marker : markers)
    {
        const std::vector<TestLump> map = MapLumps(marker);
        lumps.insert(lumps.end(), map.begin(), map.end());
    }
    return lumps;
}

std::vector<std::string> Numbered(int first, int last)
{
    std::vector<std::string> names;
    for (int n = first; n <= last; ++n)
        names.push_back((n < 10 ? "MAP0" : "MAP") + std::to_string(n));
    return names;
}

std::vector<TestLump> GameBaseLumps()
{
    return {{"PLAYPAL", std::string(768 * 14, '\x01')},
            {"COLORMAP", std::string(256 * 34, '\x02')},
            {"ENDOOM", std::string(4000, ' ')},
            {"TITLEPIC", std::string(64, '\x03')}};
}

void Put16(std::string& s, uint32_t v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

void Put64(std::string& s, uint64_t v)
{
    Put32(s, uint32_t(v));
    Put32(s, uint32_t(v >> 32));
}

void Set16(std::string& s, size_t at, uint32_t v)
{
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}

void Set32(std::string& s, size_t at, uint32_t v)
{
    Set16(s, at, v & 0xFFFF);
    Set16(s, at + 2, v >> 16);
}

void Set64(std::string& s, size_t at, uint64_t v)
{
    Set32(s, at, uint32_t(v));
    Set32(s, at + 4, uint32_t(v >> 32));
}

std::string Deflate(const std::string& data)
{
    z_stream z = {};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TestZip BuildZip(const std::vector<TestZipMember>& members, const std::string& comment, bool zip64)
{
    TestZip a;
    std::string& out = a.bytes;
    std::vector<std::string> packedData;
    for (const TestZipMember& m : members)
    {
        const std::string packed = (m.method == 8 ? Deflate(m.data) : m.data) + m.packedTail;
        packedData.push_back(packed);
        a.local.push_back(out.size());
        std::string extra;
        if (zip64)
        {
            Put16(extra, 1);
            Put16(extra, 16);
            Put64(extra, m.data.size());
            Put64(extra, packed.size());
        }
        extra += m.localExtra;
        Put32(out, 0x04034b50);
        Put16(out, zip64 ? 45 : 20);
        Put16(out, m.flags);
        Put16(out, m.method);
        Put16(out, 0);    // time
        Put16(out, 0x21); // 1980-01-01
        Put32(out, Crc(m.data));
        Put32(out, zip64 ? 0xFFFFFFFF : uint32_t(packed.size()));
        Put32(out, zip64 ? 0xFFFFFFFF : uint32_t(m.data.size()));
        Put16(out, uint32_t(m.name.size()));
        Put16(out, uint32_t(extra.size()));
        out += m.name + extra;
        a.data.push_back(out.size());
        a.packed.push_back(packed.size());
        out += packed;
    }
    a.directory = out.size();
    for (size_t i = 0; i < members.size(); ++i)
    {
        const TestZipMember& m = members[i];
        std::string extra;
        if (zip64)
        {
            Put16(extra, 1);
            Put16(extra, 24);
            Put64(extra, m.data.size());
            Put64(extra, packedData[i].size());
            Put64(extra, a.local[i]);
        }
        a.central.push_back(out.size());
        Put32(out, 0x02014b50);
        Put16(out, 0x031E); // made on Unix, version 3.0
        Put16(out, zip64 ? 45 : 20);
        Put16(out, m.flags);
        Put16(out, m.method);
        Put16(out, 0);
        Put16(out, 0x21);
        Put32(out, Crc(m.data));
        Put32(out, zip64 ? 0xFFFFFFFF : uint32_t(packedData[i].size()));
        Put32(out, zip64 ? 0xFFFFFFFF : uint32_t(m.data.size()));
        Put16(out, uint32_t(m.name.size()));
        Put16(out, uint32_t(extra.size()));
        Put16(out, 0); // comment
        Put16(out, 0); // disk
        Put16(out, 0); // internal attributes
        Put32(out, 0); // external attributes
        Put32(out, zip64 ? 0xFFFFFFFF : uint32_t(a.local[i]));
        out += m.name + extra;
    }
    const size_t directorySize = out.size() - a.directory;
    if (zip64)
    {
        a.zip64End = out.size();
        Put32(out, 0x06064b50);
        Put64(out, 44); // the record's size after this field
        Put16(out, 45);
        Put16(out, 45);
        Put32(out, 0); // this disk
        Put32(out, 0); // the directory's disk
        Put64(out, members.size());
        Put64(out, members.size());
        Put64(out, directorySize);
        Put64(out, a.directory);
        a.locator = out.size();
        Put32(out, 0x07064b50);
        Put32(out, 0); // the zip64 end record's disk
        Put64(out, a.zip64End);
        Put32(out, 1); // disks in all
    }
    a.end = out.size();
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, zip64 ? 0xFFFF : uint32_t(members.size()));
    Put16(out, zip64 ? 0xFFFF : uint32_t(members.size()));
    Put32(out, zip64 ? 0xFFFFFFFF : uint32_t(directorySize));
    Put32(out, zip64 ? 0xFFFFFFFF : uint32_t(a.directory));
    Put16(out, uint32_t(comment.size()));
    out += comment;
    return a;
}

std::string StoredZip(const std::vector<TestLump>& members)
{
    std::vector<TestZipMember> stored;
    for (const TestLump& member : members)
        stored.push_back({member.name, member.data, 0});
    return BuildZip(stored).bytes;
}

std::vector<std::string> Episodes(int episodes)
{
    std::vector<std::string> names;
    for (int e = 1; e <= episodes; ++e)
        for (int m = 1; m <= 9; ++m)
            names.push_back("E" + std::to_string(e) + "M" + std::to_string(m));
    return names;
}

std::vector<TestLump> EngineStartLumps()
{
    std::vector<TestLump> lumps = {
        {"TEXTURE1", "tx"}, {"PNAMES", "pn"}, {"COLORMAP", std::string(256 * 34, '\x02')}};
    for (int c = '!'; c <= '_'; ++c)
        lumps.push_back({"STCFN" + std::string(c < 100 ? "0" : "") + std::to_string(c), "f"});
    for (int i = 0; i < 10; ++i)
        lumps.insert(lumps.end(),
                     {{"STTNUM" + std::to_string(i), "n"}, {"STYSNUM" + std::to_string(i), "n"}});
    for (int i = 0; i < 6; ++i)
        lumps.insert(lumps.end(),
                     {{"STKEYS" + std::to_string(i), "k"}, {"STGNUM" + std::to_string(i + 2), "g"}});
    for (int i = 0; i < 5; ++i)
    {
        const std::string n = std::to_string(i);
        for (int j = 0; j < 3; ++j)
            lumps.push_back({"STFST" + n + std::to_string(j), "f"});
        lumps.insert(lumps.end(), {{"STFTR" + n + "0", "f"},
                                   {"STFTL" + n + "0", "f"},
                                   {"STFOUCH" + n, "f"},
                                   {"STFEVL" + n, "f"},
                                   {"STFKILL" + n, "f"}});
    }
    for (const char* name : {"STBAR", "STARMS", "STTPRCNT", "STTMINUS", "STFB0", "STFGOD0", "STFDEAD0",
                             "DEMO1", "DEMO2", "DEMO3", "DEMO4"})
        lumps.push_back({name, "st"});
    lumps.insert(lumps.end(),
                 {{"PLAYPAL", std::string(768 * 14, '\x01')}, {"TITLEPIC", std::string(64, '\x03')}});
    lumps.insert(lumps.end(), {{"F_START", ""}, {"FLAT1", std::string(4096, 'f')}, {"F_END", ""}});
    lumps.insert(lumps.end(), {{"S_START", ""}, {"PLAYA1", "sprite"}, {"S_END", ""}});
    return lumps;
}

std::vector<TestLump> DoomTitleMusic()
{
    return {{"D_INTRO", "mus"}, {"D_INTROA", "mus"}};
}

std::vector<TestLump> Doom2TitleMusic()
{
    return {{"D_DM2TTL", "mus"}};
}

std::vector<TestLump> Named(std::initializer_list<const char*> names)
{
    std::vector<TestLump> lumps;
    for (const char* name : names)
        lumps.push_back({name, "xy"});
    return lumps;
}

std::vector<TestLump> Join(std::initializer_list<std::vector<TestLump>> parts)
{
    std::vector<TestLump> all;
    for (const std::vector<TestLump>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
