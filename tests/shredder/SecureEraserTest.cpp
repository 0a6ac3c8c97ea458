// The erase library: what every pass of every level writes, watched through the pass hook.

#include "SecureEraser.h"

#include "tests/support/TestEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using srm::EraseLevel;
using srm::ErasePattern;

// Pairs what the eraser says it wrote with what the file then really held, so a pass that reports
// one pattern and writes another can be caught.
struct Pass {
    ErasePattern pattern;
    QByteArray content; // the whole file right after the pass
};

// Erases path with the given level and block size, recording the file after every pass.
std::vector<Pass> eraseAndWatch(const QString& path, EraseLevel level, bool zero, std::size_t blockSize,
                                bool* ok)
{
    srm::EraseOptions options;
    options.level = level;
    options.zeroLast = zero;
    options.blockSize = blockSize;
    std::ostringstream out, err;
    srm::SecureEraser eraser(options, out, err);
    std::vector<Pass> passes;
    // The hook runs inside erase(), once a pass is written and before the file is removed, so the
    // file can still be opened by its name. It captures by reference, which holds because passes
    // outlives the erase() call below.
    eraser.setPassHook([&](const srm::PassReport& r) {
        QFile f(QFile::decodeName(r.path.c_str()));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        passes.push_back({r.pattern, f.readAll()});
    });
    *ok = eraser.erase(QFile::encodeName(path).toStdString());
    // A message on the error stream fails the test even when erase() returns true.
    EXPECT_EQ(err.str(), "");
    return passes;
}

// The pattern must run on from the file's first byte across block joins: with three bytes and
// blocks of 1000, offset 1000 has to hold bytes[1], since 1000 % 3 is 1. The bytes must not be
// empty, or the modulo divides by zero. Empty content counts as filled, so callers check the size
// first.
bool filledWith(const QByteArray& content, const std::vector<unsigned char>& bytes)
{
    for (qsizetype i = 0; i < content.size(); ++i)
        if (static_cast<unsigned char>(content[i]) != bytes[i % bytes.size()])
            return false;
    return true;
}

ErasePattern fixed(std::vector<unsigned char> b)
{
    return ErasePattern::fixed(std::move(b));
}

// Four random passes, the 27 fixed patterns of the method in any order, four random passes.
bool isGutmannSequence(const std::vector<ErasePattern>& passes)
{
    srm::RandomStream random(1);
    const std::vector<ErasePattern> reference = srm::erasePasses(EraseLevel::Gutmann, false, random);
    // Has to come before the indexing: the checks below reach index 34 and the iterators go to
    // begin() + 31.
    if (passes.size() != reference.size() || passes.size() != 35)
        return false;
    for (int i : {0, 1, 2, 3, 31, 32, 33, 34})
        if (!passes[i].random)
            return false;
    auto byBytes = [](const ErasePattern& a, const ErasePattern& b) {
        return a.bytes < b.bytes;
    };
    // The range is half open, so it takes indices 4 to 30, which are the 27 fixed passes.
    std::vector<ErasePattern> middle(passes.begin() + 4, passes.begin() + 31);
    std::vector<ErasePattern> expected(reference.begin() + 4, reference.begin() + 31);
    std::sort(middle.begin(), middle.end(), byBytes);
    std::sort(expected.begin(), expected.end(), byBytes);
    // Sorting drops the order but keeps the counts, so a pattern written twice in place of another
    // one still makes the lists differ.
    return middle == expected;
}

struct LevelCase {
    const char* name;
    EraseLevel level;
    bool zero;
    std::vector<ErasePattern> expected; // empty for the Gutmann level, checked separately
};

class EraseLevelPasses : public ::testing::TestWithParam<LevelCase> {};

TEST_P(EraseLevelPasses, WritesEveryPassOfTheLevelOverTheWholeFile)
{
    const LevelCase& c = GetParam();
    QTemporaryDir dir;
    // 3001 bytes in blocks of 1000 leave a last write of a single byte, and a three-byte pattern
    // stops there after its first byte. A mistake at a block join or at the tail therefore shows.
    const QByteArray original(3001, 'o'); // not a multiple of 3, nor of the block size
    const QString file = TestEnv::writeFile(dir.filePath("secret.txt"), original);
    bool ok = false;
    const std::vector<Pass> passes = eraseAndWatch(file, c.level, c.zero, 1000, &ok);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(QFile::exists(file));

    std::vector<ErasePattern> written;
    for (const Pass& p : passes)
        written.push_back(p.pattern);
    if (c.level == EraseLevel::Gutmann)
        EXPECT_TRUE(isGutmannSequence(written));
    else
        EXPECT_EQ(written, c.expected);

    // Each pass covered the whole file with what it claims to write.
    QByteArray previous = original;
    // Since previous starts as the original content, the first random pass is also proved to have
    // changed the file.
    for (std::size_t i = 0; i < passes.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "pass " << i + 1 << " " << passes[i].pattern.describe());
        const QByteArray& content = passes[i].content;
        // Stops the test on a wrong size, because content[0] below needs a byte and filledWith
        // accepts empty content.
        ASSERT_EQ(content.size(), original.size());
        if (passes[i].pattern.random) {
            EXPECT_NE(content, previous);
            // In 3001 random bytes a given value turns up about 12 times (3001 / 256), while a
            // constant fill would give 3001, so 100 separates the two with plenty of room.
            EXPECT_LT(content.count(content[0]), 100) << "looks random";
        } else {
            EXPECT_TRUE(filledWith(content, passes[i].pattern.bytes));
        }
        previous = content;
    }
}

const ErasePattern R = ErasePattern::randomData();

// Setting zero adds a closing pass of zeros, as Simple and SimpleZero show: {R} becomes {R, 0}.
// The name of each case becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Levels, EraseLevelPasses,
                         ::testing::Values(LevelCase{"Simple", EraseLevel::Simple, false, {R}},
                                           LevelCase{"SimpleZero", EraseLevel::Simple, true, {R, fixed({0})}},
                                           LevelCase{"DoE", EraseLevel::DoE, false, {R, R, fixed({0xff})}},
                                           LevelCase{"DoD7",
                                                     EraseLevel::DoD7,
                                                     true,
                                                     {fixed({0xf6}), fixed({0}), fixed({0xff}), R, fixed({0}),
                                                      fixed({0xff}), R, fixed({0})}},
                                           LevelCase{"Gutmann", EraseLevel::Gutmann, false, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ErasePasses, GutmannHasTheTwentySevenFixedPatternsOnce)
{
    srm::RandomStream random(7);
    const std::vector<ErasePattern> passes = srm::erasePasses(EraseLevel::Gutmann, true, random);
    // The 35 passes of the level plus the zeros asked for by the true argument. The loops and
    // back() below rely on this size.
    ASSERT_EQ(passes.size(), 36u);
    for (int i : {0, 1, 2, 3, 31, 32, 33, 34})
        EXPECT_TRUE(passes[i].random) << i;
    int threeByte = 0;
    for (int i = 4; i < 31; ++i)
        threeByte += passes[i].bytes.size() == 3;
    EXPECT_EQ(threeByte, 9);
    EXPECT_EQ(passes.back(), fixed({0}));
}

TEST(SparseFile, OnlyTheExtentsThatHoldDataAreWritten)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("sparse.bin"));
    const off_t size = off_t(1) << 30, dataAt = off_t(512) << 20;
    {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        // Growing the file this way allocates nothing, so the whole 1 GiB is a hole until the
        // write puts 8192 bytes at 512 MiB.
        ASSERT_EQ(::ftruncate(fd, size), 0);
        const QByteArray data(8192, 'D');
        ASSERT_EQ(::pwrite(fd, data.constData(), size_t(data.size()), dataAt), data.size());
        ::fsync(fd);
        const std::vector<srm::Extent> extents = srm::SecureEraser::dataExtents(fd, size);
        ::close(fd);
        // A file system that cannot tell holes from data reports the file as one extent of its
        // full size, which leaves nothing to test.
        if (extents.size() == 1 && extents[0].length == size)
            GTEST_SKIP() << "the temporary folder's file system does not report holes";
        ASSERT_EQ(extents.size(), 1u);
        // The extent may be rounded out to the file system's blocks, so it only has to cover the
        // data and stay within 1 MiB.
        EXPECT_LE(extents[0].offset, dataAt);
        EXPECT_GE(extents[0].offset + extents[0].length, dataAt + 8192);
        EXPECT_LE(extents[0].length, 1 << 20);
    }
    srm::EraseOptions options;
    options.level = EraseLevel::Simple;
    options.zeroLast = true;
    std::ostringstream out, err;
    srm::SecureEraser eraser(options, out, err);
    std::vector<long long> allocated;
    eraser.setPassHook([&](const srm::PassReport& r) {
        struct stat st;
        // A failed ASSERT leaves only this hook, not the test, so the erase carries on after it.
        ASSERT_EQ(::fstat(r.fd, &st), 0);
        // st_blocks counts units of 512 bytes whatever the file system's block size is. Writing
        // into the holes would drive this towards 1 GiB.
        allocated.push_back(static_cast<long long>(st.st_blocks) * 512);
        char byte = 0;
        const int readable = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::pread(readable, &byte, 1, dataAt + 100), 1);
        ::close(readable);
        if (r.pattern.random)
            EXPECT_NE(byte, 'D');
        else
            EXPECT_EQ(byte, 0);
    });
    EXPECT_TRUE(eraser.erase(path.toStdString())) << err.str();
    // One random pass and the zeros; without this check an erase that never called the hook would
    // pass the loop below.
    ASSERT_EQ(allocated.size(), 2u);
    for (long long bytes : allocated)
        EXPECT_LE(bytes, 1 << 20) << "the holes were written";
    EXPECT_FALSE(QFile::exists(QFile::decodeName(path)));
}

} // namespace
