// SHA-1 against OpenSSL's, and the report's file digests with the reads
// shaped by read_hook: whole blocks, short reads, failing reads and the event
// loop between reads. Linux only, like the rest of md5_tests.

#include "digest.h"
#include "log_recorder.h"
#include "md5_support.h"
#include "read_hook.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/log.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// The report reads its file in bulk blocks.
const size_t kRead = kBulkBlockSize;

// OpenSSL's SHA-1 of `repeat` copies of the bytes.
std::string OracleSha1(const std::string& bytes, size_t repeat = 1)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) != 1)
        throw std::runtime_error("OpenSSL: no SHA-1");
    for (size_t i = 0; i < repeat; ++i)
        if (EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1)
            throw std::runtime_error("OpenSSL: SHA-1 update failed");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1 || size != 20)
        throw std::runtime_error("OpenSSL: SHA-1 final failed");
    return HexText(digest, size).utf8_string();
}

// CRC-32 bit by bit, the reflected polynomial of zip and PNG: slow, and
// nothing in common with zlib's tables.
std::string OracleCrc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes)
    {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(~crc));
    return text;
}

void ExpectDigestsOf(const Digests& digests, const std::string& bytes)
{
    EXPECT_TRUE(digests.ok);
    EXPECT_EQ(digests.sha1.utf8_string(), OracleSha1(bytes));
    EXPECT_EQ(digests.crc32.utf8_string(), OracleCrc32(bytes));
}

// ---------------------------------------------------------------------------
// SHA-1 against OpenSSL

// Random lengths cut at random: every offset within a block gets to be the
// end of a piece, and leftovers meet whole blocks.
TEST(Sha1Oracle, RandomDataInRandomPieces)
{
    std::mt19937 rng(20240612);
    std::uniform_int_distribution<size_t> length(0, 2000);
    for (int round = 0; round < 300; ++round)
    {
        const std::string bytes = RandomBytes(length(rng), rng());
        const size_t largest = round % 2 == 0 ? 70 : 300;
        std::uniform_int_distribution<size_t> piece(0, largest);
        Digester sha1(Digests::Sha1);
        size_t pieces = 0;
        for (size_t at = 0; at < bytes.size(); ++pieces)
        {
            const size_t n = std::min(piece(rng), bytes.size() - at);
            sha1.Update(bytes.data() + at, n);
            at += n;
        }
        SCOPED_TRACE(::testing::Message() << bytes.size() << " bytes in " << pieces << " pieces");
        EXPECT_EQ(sha1.Finish().sha1.utf8_string(), OracleSha1(bytes));
    }
}

// Past 2^29 bytes the length in bits no longer fits 32 bits.
TEST(Sha1Oracle, LengthInBitsBeyond32Bits)
{
    const std::string block = RandomBytes(1 << 20, 29);
    const size_t repeat = 513; // 2^29 bytes and 1 MiB more
    Digester sha1(Digests::Sha1);
    for (size_t i = 0; i < repeat; ++i)
        sha1.Update(block.data(), block.size());
    EXPECT_EQ(sha1.Finish().sha1.utf8_string(), OracleSha1(block, repeat));
}

// ---------------------------------------------------------------------------
// The reads of the file

class ReportFiles : public ::testing::Test
{
protected:
    TempDir dir;
};

// One pass, front to back, asking for a block each time, until a read
// delivers nothing: both digests come from the same reads.
TEST_F(ReportFiles, ReadsTheFileOnceInBlocks)
{
    struct Case
    {
        size_t size;
        std::vector<ssize_t> reads;
    };
    const Case cases[] = {
        {0, {0}},
        {100, {100, 0}},
        {kRead, {kRead, 0}},
        {kRead + 1, {kRead, 1, 0}},
        {2 * kRead + 500, {kRead, kRead, 500, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        const std::string bytes = RandomBytes(c.size, 17);
        const std::string path = dir.Write("pass.wad", bytes);
        ReadPlan plan(path);
        ExpectDigestsOf(ComputeReportDigests(wxString::FromUTF8(path)), bytes);
        EXPECT_EQ(plan.Asked(), std::vector<size_t>(c.reads.size(), kRead));
        EXPECT_EQ(plan.Results(), c.reads);
    }
}

// A read may deliver less than asked without the file having ended; only an
// empty read ends it.
TEST_F(ReportFiles, ShortReadsAreNotTheEnd)
{
    std::mt19937 rng(20240613);
    std::uniform_int_distribution<size_t> length(1, 3 * kRead + 300);
    for (int round = 0; round < 20; ++round)
    {
        const std::string bytes = RandomBytes(length(rng), rng());
        const std::string path = dir.Write("short.wad", bytes);
        std::uniform_int_distribution<size_t> piece(1, round % 2 == 0 ? 100 : 40000);
        ReadPlan plan(path);
        plan.limit = [&](size_t, size_t asked) { return rng() % 4 == 0 ? asked : piece(rng); };
        const Digests digests = ComputeReportDigests(wxString::FromUTF8(path));
        SCOPED_TRACE(::testing::Message() << bytes.size() << " bytes in " << plan.calls.size() << " reads");
        ExpectDigestsOf(digests, bytes);
    }
}

// A failing read stops at once with no digests rather than those of a
// prefix, and without a message (the report says it). The file is read
// afresh and whole next time.
TEST_F(ReportFiles, ReadFailingPartWayGivesNoDigestsQuietly)
{
    // Two full reads, a short one, then the empty one: indices 0 to 3.
    const std::string bytes = RandomBytes(2 * kRead + 500, 23);
    const std::string path = dir.Write("faulty.wad", bytes);
    for (bool processEvents : {false, true})
    {
        for (long failAt : {0L, 1L, 2L, 3L})
        {
            SCOPED_TRACE(::testing::Message()
                         << "read " << failAt << " fails" << (processEvents ? ", with events" : ""));
            {
                LogRecorder log;
                ReadPlan plan(path);
                plan.failAt = failAt;
                const Digests digests = ComputeReportDigests(wxString::FromUTF8(path), processEvents);
                EXPECT_FALSE(digests.ok);
                EXPECT_EQ(digests.sha1, "");
                EXPECT_EQ(digests.crc32, "");
                EXPECT_EQ(plan.calls.size(), static_cast<size_t>(failAt) + 1);
                EXPECT_EQ(log.Text(), "");
            }
            ExpectDigestsOf(ComputeReportDigests(wxString::FromUTF8(path), processEvents), bytes);
        }
    }
}

// ---------------------------------------------------------------------------
// The event loop between reads

// Each read queues an event that logs; the next read (or the return) finds out
// whether it was handled in between, i.e. whether the event loop ran. What the
// handlers log gets through: only the file calls are quiet.
TEST_F(ReportFiles, EventLoopRunsAfterEveryReadOnlyWhenAsked)
{
    wxAppConsole* const app = wxAppConsole::GetInstance();
    ASSERT_NE(app, nullptr);
    const std::string bytes = RandomBytes(3 * kRead + 10, 31);
    const std::string path = dir.Write("events.wad", bytes);

    for (bool processEvents : {true, false})
    {
        SCOPED_TRACE(processEvents ? "with events" : "without events");
        std::vector<bool> handled;
        std::vector<bool> handledByNextRead;
        LogRecorder log;
        {
            ReadPlan plan(path);
            plan.onRead = [&, app](size_t index)
            {
                if (index > 0)
                    handledByNextRead.push_back(handled[index - 1]);
                handled.push_back(false);
                app->CallAfter(
                    [&handled, index]
                    {
                        handled[index] = true;
                        wxLogMessage("handler %d", static_cast<int>(index));
                    });
            };
            ExpectDigestsOf(ComputeReportDigests(wxString::FromUTF8(path), processEvents), bytes);
        }
        ASSERT_EQ(handled.size(), 5u); // 3 full reads, 1 short, the empty one
        EXPECT_EQ(handledByNextRead, std::vector<bool>(4, processEvents));
        // The yield follows the last, empty read too.
        EXPECT_EQ(handled.back(), processEvents);
        EXPECT_EQ(log.Text(), processEvents ? "handler 0\nhandler 1\nhandler 2\nhandler 3\nhandler 4\n" : "");

        app->ProcessPendingEvents();
        EXPECT_EQ(handled, std::vector<bool>(5, true));
    }
}

} // namespace
