// Desktop entries as the freedesktop specification reads and writes them: string escapes, Exec
// quoting and field codes, localized names, OnlyShowIn/NotShowIn, and setting one key in place.

#include "platform/linux/DesktopEntry.h"

#include <gtest/gtest.h>

using platform::DesktopEntry;

namespace {

// The program path an Exec value (as written in the file) starts; none when it has none.
std::optional<QString> programOf(const QByteArray& execLine)
{
    // Follows the route of a real entry: parse the group, read the Exec value, split it into words
    // and turn the first word into a plain path. Failure at any of these steps, or a line without
    // words, gives nullopt, so a test can't tell which step refused.
    const auto entry = DesktopEntry::parse("[Desktop Entry]\nExec=" + execLine + "\n");
    if (!entry)
        return std::nullopt;
    const auto words = DesktopEntry::splitCommandLine(entry->string(QStringLiteral("Exec")));
    if (!words || words->isEmpty())
        return std::nullopt;
    return DesktopEntry::literalArgument(words->first());
}

} // namespace

TEST(DesktopEntryTest, ExecProgramIsTheFirstWordUnquoted)
{
    // Backslashes pass through three layers here: the C++ literal, the string escapes of the file
    // and the quoting of Exec. Eight in the literal are four in the file, two after the string
    // escapes and one in the path. In the same way \\$ in the file becomes \$ and then $.
    const struct {
        const char* exec;
        std::optional<QString> program;
    } cases[] = {
        {"firefox %u", QStringLiteral("firefox")},
        {"  prog   --flag", QStringLiteral("prog")},
        {"\"/opt/My App/run\" --flag", QStringLiteral("/opt/My App/run")},
        {"\"/a/\\\\$HOME/x\"", QStringLiteral("/a/$HOME/x")}, // \\$ in the file is a literal $
        {"\"/a/\\$x\"", QStringLiteral("/a/$x")},             // the common shorter form
        {"\"/a/b\\\\\\\\c\"", QStringLiteral("/a/b\\c")},     // four backslashes are one
        {"\"/a/\\\\\"q\\\\\"\"", QStringLiteral("/a/\"q\"")}, // escaped double quotes
        {"\"/a/\\\\`t\\\\`\"", QStringLiteral("/a/`t`")},
        {"\"/a/100%%\"", QStringLiteral("/a/100%")},
        {"/a/100%%", QStringLiteral("/a/100%")},
        {"\"/a/new\\nline\"", QStringLiteral("/a/new\nline")},
        {"\"/a/中文 程序\" %U", QStringLiteral("/a/中文 程序")},
        {"/a/%f", std::nullopt},  // a field code is no part of a path
        {"/a/50%", std::nullopt}, // a lone percent sign
        {"\"/unterminated", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(programOf(c.exec), c.program);
    }
}

TEST(DesktopEntryTest, QuotedPathsSurviveWritingAndReading)
{
    // Each path has something that one of the layers treats specially: blanks, quotes, dollar
    // signs, backticks, percent signs, backslashes, control characters or shell characters.
    const QStringList paths = {
        QStringLiteral("/tmp/with space"),     QStringLiteral("/tmp/q\"uote"),
        QStringLiteral("/tmp/dollar$HOME"),    QStringLiteral("/tmp/100%"),
        QStringLiteral("/tmp/pct%f%%"),        QStringLiteral("/tmp/back\\slash"),
        QStringLiteral("/tmp/中文 程序"),      QStringLiteral("/tmp/tick`x`"),
        QStringLiteral("/tmp/new\nline\ttab"), QStringLiteral("/tmp/ lead "),
        QStringLiteral("/tmp/semi;colon"),     QStringLiteral("/tmp/'single' <>|&*?#()~"),
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        // Writing applies the layers in the reverse order of reading: first the quoting of the
        // argument, then the string escapes over the whole value. The added %U checks that the
        // path ends where it should; without quotes, "/tmp/with space" would read back as
        // "/tmp/with".
        const QString exec =
            DesktopEntry::escapeString(DesktopEntry::quoteArgument(path) + QStringLiteral(" %U"));
        // A raw newline would end the line in the file and cut the value short.
        EXPECT_FALSE(exec.contains(QLatin1Char('\n')));
        EXPECT_EQ(programOf(exec.toUtf8()), path);
    }
}

TEST(DesktopEntryTest, StringValuesKeepTheirEscapes)
{
    // Blanks around a value are dropped when an entry is parsed, as the next test shows, so the
    // two leading ones and the last one survive only if escapeString() writes them in another
    // form.
    const QString name = QStringLiteral("  two blanks, a \\ and a\nnewline ");
    const auto entry =
        DesktopEntry::parse("[Desktop Entry]\nName=" + DesktopEntry::escapeString(name).toUtf8() + "\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->string(QStringLiteral("Name")), name);
}

TEST(DesktopEntryTest, ReadsOnlyTheDesktopEntryGroup)
{
    // Mixes what a reader has to tolerate: a comment before the group, CRLF beside LF line ends,
    // blanks around the equals sign, a repeated key and a second group.
    const auto entry = DesktopEntry::parse("# comment\n[Desktop Entry]\r\nName = Tool \r\nExec=tool\n"
                                           "Exec=second\n[Desktop Action new]\nExec=other\nIcon=x\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->string(QStringLiteral("Name")), QStringLiteral("Tool"));
    // The first Exec wins over the repeated one and over the one in the action group.
    EXPECT_EQ(entry->string(QStringLiteral("Exec")), QStringLiteral("tool"));
    // Icon stands only in the action group, so finding it would mean that the groups had run
    // together.
    EXPECT_FALSE(entry->contains(QStringLiteral("Icon")));

    EXPECT_FALSE(DesktopEntry::parse("Name=x\nExec=y\n"));                 // no group
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Entry]\nName=\xff\xfe\n")); // not UTF-8
    EXPECT_FALSE(DesktopEntry::parse(QByteArray()));
}

TEST(DesktopEntryTest, LocalizedNamesFollowTheMatchingOrder)
{
    const auto entry = DesktopEntry::parse("[Desktop Entry]\nName=Plain\nName[zh_CN]=简体\nName[zh]=中文\n"
                                           "Name[sr@latin]=Latinica\nName[sr]=Cyr\n");
    ASSERT_TRUE(entry);
    // The encoding after the dot plays no part in the match. zh_TW has no name of its own and
    // falls back to zh. sr_RS@latin takes sr@latin before plain sr, while sr_RS without the
    // modifier gets sr. When nothing fits, the name without a locale is used.
    const struct {
        const char* locale;
        const char* name;
    } cases[] = {
        {"zh_CN.UTF-8", "简体"}, {"zh_TW", "中文"},        {"zh", "中文"}, {"sr_RS@latin", "Latinica"},
        {"sr_RS", "Cyr"},        {"de_DE.UTF-8", "Plain"}, {"C", "Plain"}, {"", "Plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(entry->localeString(QStringLiteral("Name"), QString::fromUtf8(c.locale)),
                  QString::fromUtf8(c.name));
    }
}

TEST(DesktopEntryTest, ShownInFollowsTheCurrentDesktopsInOrder)
{
    const QStringList gnome{QStringLiteral("GNOME")}, kde{QStringLiteral("KDE")};
    // The desktops are tried in order and the first one found in either list settles it; ubuntu is
    // in neither and is passed over. If none is found, the entry shows only when the OnlyShowIn
    // list is empty, so KDE alone with no current desktop gives false.
    const struct {
        QStringList only, never, desktops;
        bool shown;
    } cases[] = {
        {{}, {}, {}, true},
        {gnome, {}, gnome, true},
        {kde, {}, gnome, false},
        {kde, {}, {}, false},
        {{}, gnome, gnome, false},
        {{}, kde, gnome, true},
        {gnome, {}, {QStringLiteral("ubuntu"), QStringLiteral("GNOME")}, true},
        {kde, gnome, {QStringLiteral("KDE"), QStringLiteral("GNOME")}, true}, // the first match decides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            (c.only.join(',') + " / " + c.never.join(',') + " / " + c.desktops.join(':')).toStdString());
        EXPECT_EQ(DesktopEntry::isShownIn(c.only, c.never, c.desktops), c.shown);
    }
    // The file has X\;Y, where the escaped semicolon belongs to the item instead of ending it. The
    // semicolon at the end closes the last item and adds no empty fourth one.
    const auto entry = DesktopEntry::parse("[Desktop Entry]\nOnlyShowIn=GNOME;X\\;Y;Unity;\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->stringList(QStringLiteral("OnlyShowIn")),
              (QStringList{QStringLiteral("GNOME"), QStringLiteral("X;Y"), QStringLiteral("Unity")}));
}

TEST(DesktopEntryTest, SettingAKeyChangesOnlyThatLine)
{
    // Hidden stands in two groups, so a plain search and replace would also change the one under
    // [Other].
    const QByteArray text =
        "# keep me\n[Desktop Entry]\nName=A\nHidden=false\nExec=a\n[Other]\nHidden=false\n";
    EXPECT_EQ(DesktopEntry::withKey(text, QStringLiteral("Hidden"), QStringLiteral("true")),
              "# keep me\n[Desktop Entry]\nName=A\nHidden=true\nExec=a\n[Other]\nHidden=false\n");
    // A missing key goes right after the group's header. Appended at the end of the text it would
    // belong to [Other], and the Hidden already there must not pass for the wanted one.
    EXPECT_EQ(DesktopEntry::withKey("[Desktop Entry]\nName=A\n[Other]\nHidden=false\n",
                                    QStringLiteral("Hidden"), QStringLiteral("true")),
              "[Desktop Entry]\nHidden=true\nName=A\n[Other]\nHidden=false\n");
}
