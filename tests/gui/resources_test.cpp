#include "interface_resources.h"

#include <gtest/gtest.h>

#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xrc/xmlres.h>

#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace
{

const char* const kFolder = "memory:XRC_resource/resource.cpp$";

std::vector<unsigned char> ReadAll(wxInputStream& in)
{
    std::vector<unsigned char> bytes;
    unsigned char buffer[4096];
    while (in.Read(buffer, sizeof buffer).LastRead() > 0)
        bytes.insert(bytes.end(), buffer, buffer + in.LastRead());
    return bytes;
}

std::vector<unsigned char> SourceFile(const char* name)
{
    std::ifstream in(std::string(CORVANE_SOURCE_DIR "/resources/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(InterfaceResources, EmbeddedFilesKeepTheirBytesAndTypes)
{
    const struct
    {
        const char* name;
        const char* mime;
    } files[] = {
        {"res_xrc_resource.xrc", "text/xml"},
        {"mainicon.ico", "image/x-icon"},
        {"res_icons.xrc", "text/xml"},
    };
    wxFileSystem fs;
    for (const auto& file : files)
    {
        std::unique_ptr<wxFSFile> f(fs.OpenFile(wxString(kFolder) + file.name));
        ASSERT_NE(f, nullptr) << file.name;
        EXPECT_EQ(f->GetMimeType(), file.mime) << file.name;
        const std::vector<unsigned char> bytes = ReadAll(*f->GetStream());
        if (wxString(file.name).EndsWith(".ico"))
            EXPECT_EQ(bytes, SourceFile(file.name)) << "the icon is embedded byte for byte";
        else
            EXPECT_FALSE(bytes.empty());
    }
    // The icon document names the icon inside the same folder.
    std::unique_ptr<wxFSFile> doc(fs.OpenFile(wxString(kFolder) + "res_icons.xrc"));
    ASSERT_NE(doc, nullptr);
    const std::vector<unsigned char> text = ReadAll(*doc->GetStream());
    EXPECT_NE(std::string(text.begin(), text.end()).find(">resource.cpp$mainicon.ico<"), std::string::npos);
}

// Reads a little-endian number from the icon file.
unsigned Le(const std::vector<unsigned char>& b, size_t at, int size)
{
    unsigned v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = v << 8 | b[at + i];
    return v;
}

TEST(InterfaceResources, IconFileLayout)
{
    const std::vector<unsigned char> ico = SourceFile("mainicon.ico");
    ASSERT_EQ(ico.size(), 3262u);
    // Header: type 1 (icon), one image; its entry: 32x32, 1 plane, 24 bits.
    EXPECT_EQ(Le(ico, 0, 2), 0u);
    EXPECT_EQ(Le(ico, 2, 2), 1u);
    EXPECT_EQ(Le(ico, 4, 2), 1u);
    EXPECT_EQ(ico[6], 32);
    EXPECT_EQ(ico[7], 32);
    EXPECT_EQ(Le(ico, 10, 2), 1u);
    EXPECT_EQ(Le(ico, 12, 2), 24u);
    EXPECT_EQ(Le(ico, 14, 4), 40u + 3072u + 128u);
    EXPECT_EQ(Le(ico, 18, 4), 22u);
    // Bitmap header: 40 bytes, 32 wide, 64 high (colour and mask), 24 bits.
    EXPECT_EQ(Le(ico, 22, 4), 40u);
    EXPECT_EQ(Le(ico, 26, 4), 32u);
    EXPECT_EQ(Le(ico, 30, 4), 64u);
    EXPECT_EQ(Le(ico, 36, 2), 24u);

    // Pixels, counted from the top left; rows are stored bottom-up.
    const size_t colours = 22 + 40, mask = colours + 3072;
    auto rgb = [&](int x, int y)
    {
        const size_t at = colours + (31 - y) * 96 + x * 3;
        return std::array<int, 3>{ico[at + 2], ico[at + 1], ico[at]};
    };
    auto transparent = [&](int x, int y) { return (ico[mask + (31 - y) * 4 + x / 8] >> (7 - x % 8)) & 1; };

    // Cells of 16x8: 49 top left, 57 one row lower on the right, 41 left, 44 right.
    const struct
    {
        int x, y;
        std::array<int, 3> background, ink;
    } cells[] = {
        {0, 0, {10, 36, 106}, {255, 255, 255}},
        {16, 8, {255, 255, 255}, {0, 0, 0}},
        {0, 16, {255, 255, 255}, {0, 0, 0}},
        {16, 24, {255, 255, 255}, {0, 0, 0}},
    };
    for (const auto& cell : cells)
    {
        int background = 0, ink = 0;
        for (int y = cell.y; y < cell.y + 8; ++y)
            for (int x = cell.x; x < cell.x + 16; ++x)
            {
                EXPECT_FALSE(transparent(x, y)) << x << "," << y;
                const auto c = rgb(x, y);
                background += c == cell.background;
                ink += c == cell.ink;
                EXPECT_TRUE(c == cell.background || c == cell.ink) << x << "," << y;
            }
        EXPECT_GT(ink, 10) << "cell at " << cell.x << "," << cell.y << " shows its digits";
        EXPECT_GT(background, 64);
        // The other half of the row is outside every cell.
        const int other = cell.x == 0 ? 16 : 0;
        for (int y = cell.y; y < cell.y + 8; ++y)
            for (int x = other; x < other + 16; ++x)
                EXPECT_TRUE(transparent(x, y)) << x << "," << y;
    }
}

// wxFileSystem keeps its handlers in a protected list; count them.
struct HandlerList : wxFileSystem
{
    static size_t Count() { return m_Handlers.GetCount(); }
    static wxFileSystemHandler* FindMemoryHandler()
    {
        for (wxList::compatibility_iterator node = m_Handlers.GetFirst(); node; node = node->GetNext())
            if (auto* handler =
                    dynamic_cast<wxMemoryFSHandler*>(static_cast<wxFileSystemHandler*>(node->GetData())))
                return handler;
        return nullptr;
    }
};

// Takes the three files and both documents out again, so that the next
// registration starts from what the program sees at start-up.
void Unregister()
{
    for (const char* name : {"res_xrc_resource.xrc", "mainicon.ico", "res_icons.xrc"})
        wxMemoryFSHandler::RemoveFile(wxString("XRC_resource/resource.cpp$") + name);
    wxXmlResource::Get()->Unload(wxString(kFolder) + "res_xrc_resource.xrc");
    wxXmlResource::Get()->Unload(wxString(kFolder) + "res_icons.xrc");
}

bool DummyFileExists()
{
    wxLogNull quiet;
    wxFileSystem fs;
    std::unique_ptr<wxFSFile> f(fs.OpenFile("memory:XRC_resource/dummy_file"));
    return f != nullptr;
}

TEST(InterfaceResources, ProbeAddsNoSecondMemoryHandler)
{
    ASSERT_NE(HandlerList::FindMemoryHandler(), nullptr) << "start-up installed one";
    const size_t before = HandlerList::Count();
    Unregister();
    RegisterInterfaceResources();
    EXPECT_EQ(HandlerList::Count(), before);
    EXPECT_FALSE(DummyFileExists());
    EXPECT_TRUE(wxXmlResource::Get()->LoadIcon("mainicon").IsOk());
}

TEST(InterfaceResources, ProbeInstallsTheMissingMemoryHandler)
{
    wxFileSystemHandler* handler = HandlerList::FindMemoryHandler();
    ASSERT_NE(handler, nullptr);
    Unregister();
    delete wxFileSystem::RemoveHandler(handler);
    ASSERT_EQ(HandlerList::FindMemoryHandler(), nullptr);
    const size_t before = HandlerList::Count();

    RegisterInterfaceResources();
    EXPECT_EQ(HandlerList::Count(), before + 1);
    EXPECT_NE(HandlerList::FindMemoryHandler(), nullptr);
    EXPECT_FALSE(DummyFileExists());
    EXPECT_TRUE(wxXmlResource::Get()->LoadIcon("mainicon").IsOk());
}

} // namespace
