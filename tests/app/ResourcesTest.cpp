/*
 * Reads links, font names, a version setting and protected paths from property lists, and checks
 * which file answers when the installed copy is read-only, broken or gone. The fixture builds a
 * resource folder in a temporary directory. Its tests then change the language list, the read-only
 * flag or the files, and read the values back through CommUti, LocalizedLinks, StringMessage and
 * SystemFolder. The remaining tests check the resources of a default fake platform and feed
 * PlistFile directly.
 */
#include "common/CommUti.h"
#include "base/Log.h"
#include "base/PlistFile.h"
#include "common/StringMessage.h"
#include "platform/linux/AppResources.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Resources in a folder of the test's own, optionally read-only as an installed copy would be.
class ReadOnlyResources : public platform::AppResources {
public:
    using AppResources::AppResources;
    // While true, isWritable() refuses every path whatever the file mode says. Changing real
    // permissions would not do the same for a test run as root, who may write regardless of them.
    bool readOnly = false;
    bool isWritable(const QString& path) const override { return !readOnly && AppResources::isWritable(path); }
};

class ResourcesTest : public ::testing::Test {
protected:
    // The assertions here are fatal: if the folder or a file can't be made, gtest skips the test
    // body instead of running it on missing data.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        fakes = fake::installPlatform(m_dir.path());
        // The raw pointer is taken before the move because the unique_ptr is empty afterwards.
        // Tests need it to flip readOnly on the object the platform now uses.
        auto res = std::make_unique<ReadOnlyResources>(m_dir.path() + "/Resources", m_dir.path() + "/userdata");
        resources = res.get();
        platform::current().setResources(std::move(res));
        QDir().mkpath(m_dir.path() + "/Resources");
        QVariantMap en{{"AboutURL", "https://example.test/en/about"},
                       {"SupportTeam", "https://example.test/en/support"},
                       {"OnlineHelp", "https://example.test/en/help"}};
        // Two kinds of gap for the link fallback: OnlineHelp is absent here and SupportTeam is
        // present but empty. UpdateURL is in neither language.
        QVariantMap zh{{"AboutURL", "https://example.test/zh/about"}, {"SupportTeam", ""}};
        // FontLight starts with a value, while FontRegular and FontBold have none. VersionCheck is
        // the bystander that must survive a font write.
        QVariantMap dict{{"en", en}, {"zh-Hans", zh}, {"FontLight", "Old Light"}, {"VersionCheck", 120}};
        ASSERT_TRUE(PlistFile::writeAtomically(installed(), dict));
        // The paths are the values; the keys are just running numbers written as strings.
        QVariantMap systemFile{{"0", "/System"}, {"1", "/usr/bin"}, {"2", "/home/tester/Library"}};
        ASSERT_TRUE(PlistFile::writeAtomically(m_dir.path() + "/Resources/SystemFile.plist", systemFile));
    }
    QString installed() const { return m_dir.path() + "/Resources/StringMessage.plist"; }

    // gtest builds a new fixture for each test, so the folder goes with its files and no test sees
    // what another one wrote.
    QTemporaryDir m_dir;
    fake::Installed fakes{};
    ReadOnlyResources* resources = nullptr;
};

TEST_F(ResourcesTest, LinksFallBackToEnglishWhenThePreferredLanguageLacksThem)
{
    fakes.system->languages = {"zh-Hans", "en"};
    EXPECT_EQ(LocalizedLinks::GetUrl("AboutURL"), "https://example.test/zh/about");
    EXPECT_EQ(LocalizedLinks::GetUrl("OnlineHelp"), "https://example.test/en/help");   // key missing
    EXPECT_EQ(LocalizedLinks::GetUrl("SupportTeam"), "https://example.test/en/support"); // empty value
    // A key found in neither dictionary gives a null string, which is stricter than an empty one:
    // isNull() is false for "".
    EXPECT_TRUE(LocalizedLinks::GetUrl("UpdateURL").isNull());

    // No dictionary matches fr-FR and the list doesn't name English, yet the English link is still
    // used.
    fakes.system->languages = {"fr-FR"};
    EXPECT_EQ(LocalizedLinks::GetUrl("AboutURL"), "https://example.test/en/about");
}

TEST_F(ResourcesTest, FontKeysAreWrittenInPlaceWhenTheResourceIsWritable)
{
    CommUti::writLightFont("Noto Sans Light");
    CommUti::writBoldFont("Noto Sans Bold");
    EXPECT_EQ(CommUti::getLightFontName(), "Noto Sans Light");
    EXPECT_EQ(CommUti::getBoldFontName(), "Noto Sans Bold");
    EXPECT_TRUE(CommUti::getRegularFontName().isNull());
    // Reads the file itself, past the getters, to prove that the write reached the installed copy.
    const QVariantMap onDisk = PlistFile::readDictionary(installed());
    EXPECT_EQ(onDisk.value("FontLight").toString(), "Noto Sans Light");
    EXPECT_EQ(onDisk.value("VersionCheck").toInt(), 120); // the rest of the dictionary is kept
    EXPECT_FALSE(QFile::exists(StringMessage::userCopyPath()));
}

TEST_F(ResourcesTest, AReadOnlyResourceGetsAWritableCopyInTheUserDataFolder)
{
    resources->readOnly = true;
    // The bytes are read in a lambda called on the spot, so the file is closed again before the
    // font is written.
    const QByteArray before = [&] {
        QFile f(installed());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    CommUti::writRegularFont("Noto Sans");
    EXPECT_EQ(CommUti::getRegularFontName(), "Noto Sans");
    // FontLight was not written in this test, so its installed value must still be found next to
    // the new FontRegular.
    EXPECT_EQ(CommUti::getLightFontName(), "Old Light");
    QFile f(installed());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_TRUE(QFile::exists(StringMessage::userCopyPath()));

    // A newer installation's values still show through for keys the user never wrote.
    QVariantMap dict = PlistFile::readDictionary(installed());
    // PlistFile writes directly and doesn't ask the read-only flag, so this can play the part of
    // an update. The user copy was made while the value was 120; reading 130 shows that the copy
    // doesn't freeze keys the user left alone.
    dict.insert("VersionCheck", 130);
    ASSERT_TRUE(PlistFile::writeAtomically(installed(), dict));
    EXPECT_EQ(StringMessage::value("VersionCheck").toInt(), 130);
}

TEST_F(ResourcesTest, MissingOrMalformedResourcesGiveNeutralValuesAndALogLine)
{
    // First round: XML cut off in the middle of a key. Second round: the empty content stands for
    // no file at all, so the file is removed again.
    for (const QByteArray& content : {QByteArray("<plist><dict><key>broken"), QByteArray()}) {
        TestEnv::writeFile(installed(), content);
        if (content.isEmpty())
            QFile::remove(installed());
        // A new capture in each round, begun before the reads, so that the second round can't pass
        // on the first one's log lines.
        Log::Capture log;
        EXPECT_TRUE(LocalizedLinks::GetUrl("AboutURL").isNull());
        EXPECT_TRUE(CommUti::getLightFontName().isNull());
        EXPECT_FALSE(log.lines().isEmpty());
    }
}

TEST_F(ResourcesTest, ProtectedPathsMatchExactly)
{
    EXPECT_TRUE(SystemFolder::isSystemFileWithFilePath("/System"));
    EXPECT_TRUE(SystemFolder::isSystemFileWithFilePath("/usr/bin"));
    // Near misses that must not match: a trailing slash, another case, and the parent of the
    // listed /usr/bin.
    EXPECT_FALSE(SystemFolder::isSystemFileWithFilePath("/System/"));
    EXPECT_FALSE(SystemFolder::isSystemFileWithFilePath("/system"));
    EXPECT_FALSE(SystemFolder::isSystemFileWithFilePath("/usr"));
    EXPECT_FALSE(SystemFolder::isSystemFileWithFilePath(""));
    // The same path matched a moment ago, so the answer follows the file as it is now and not a
    // list kept from the first lookup.
    QFile::remove(m_dir.path() + "/Resources/SystemFile.plist");
    EXPECT_FALSE(SystemFolder::isSystemFileWithFilePath("/System"));
}

TEST(ShippedResources, AreWellFormed)
{
    fake::installPlatform();
    const QVariantMap message = StringMessage::read();
    // English is the fallback for the other languages, so a link missing here would have nothing
    // behind it.
    for (const char* key : {"AboutURL", "SupportTeam", "OnlineHelp", "IniURL", "UpdateURL"})
        EXPECT_FALSE(message.value("en").toMap().value(key).toString().isEmpty()) << key;
    EXPECT_TRUE(message.contains("VersionCheck"));
    EXPECT_TRUE(SystemFolder::isSystemFileWithFilePath("/System"));
    EXPECT_TRUE(SystemFolder::isSystemFileWithFilePath("/usr"));
}

TEST(PlistFile, RoundTripsTheValueTypesAndRejectsGarbage)
{
    QTemporaryDir dir;
    // The values probe the edges of the format: text outside ASCII, a negative number, one past 32
    // bits, and bytes with a NUL. The explicit length 3 keeps that NUL from ending the array
    // early.
    const QVariantMap value{{"s", QStringLiteral("文字")},
                            {"n", qint64(-42)},
                            {"big", qint64(5'000'000'000)},
                            {"b", true},
                            {"r", 2.5},
                            {"d", QByteArray("\x00\x01\xff", 3)},
                            {"list", QVariantList{1, "two"}}};
    ASSERT_TRUE(PlistFile::writeAtomically(dir.path() + "/x.plist", value));
    const QVariantMap back = PlistFile::readDictionary(dir.path() + "/x.plist");
    EXPECT_EQ(back.value("s").toString(), QStringLiteral("文字"));
    EXPECT_EQ(back.value("n").toLongLong(), -42);
    EXPECT_EQ(back.value("big").toLongLong(), 5'000'000'000);
    EXPECT_TRUE(back.value("b").toBool());
    EXPECT_DOUBLE_EQ(back.value("r").toDouble(), 2.5);
    EXPECT_EQ(back.value("d").toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(back.value("list").toList().value(1).toString(), "two");

    EXPECT_FALSE(PlistFile::parse("not a plist at all").has_value());
    EXPECT_FALSE(PlistFile::read(dir.path() + "/missing.plist").has_value());
    // Unlike read(), which returns no value, readDictionary() turns a missing file into an empty
    // map, so its callers can't tell the two apart.
    EXPECT_TRUE(PlistFile::readDictionary(dir.path() + "/missing.plist").isEmpty());
}

TEST(PlistFile, TextHoldingANulCharacterIsRejectedNotAborted)
{
    // libplist builds such keys and strings, then aborts the process when they are read.
    static const char xml[] = "<plist version=\"1.0\"><dict><key>Version</key><string>1\0\0"
                              "2</string></dict></plist>";
    // The XML literal above is split before the 2 on purpose: written together, \0 and 2 would be
    // read as the single octal escape \02. Its length comes from sizeof less the terminator, since
    // strlen would stop at the first NUL.
    const QByteArray cases[] = {
        // binary: a UTF-16 dictionary key holding U+0000 (found by fuzzing)
        QByteArray::fromHex(
            "62706c6973743030d301020304090a544c6973745465564e616d4e6573746564a4050607081001234004000000000000"
            "0941005178d10b0c516b5176080f141920252730313335383a0000000000000101000000000000000d00000000000000"
            "00000000000000003c"),
        // XML: NUL bytes inside a string
        QByteArray(xml, sizeof xml - 1),
    };
    for (const QByteArray& data : cases)
        EXPECT_FALSE(PlistFile::parse(data).has_value()) << data.toHex().constData();
}

} // namespace
