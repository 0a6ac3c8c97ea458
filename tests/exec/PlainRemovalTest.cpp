/*
 * Removes fixture items through AdminAuthorization on top of a fake rights service and expects the
 * prompt count to stay 0. The cases are ones where the user's ordinary permissions are enough: a
 * read-only tree, links, odd names, a folder without read access and an item that doesn't exist.
 */
#include "exec/AdminAuthorization.h"
#include "exec/FileRemoval.h"
#include "tests/exec/FakeAuthorization.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"
#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PlainRemovalTest : public ::testing::Test {
protected:
    void SetUp() override { fake::installPlatform(); }
    QString at(const QString& relative) const { return m_dir.filePath(relative); }

    QTemporaryDir m_dir;
    FakeAuthorization m_rights; // must never be asked: every item here is the user's own
    // Declared after m_rights, whose address it is given, so it is also destroyed first.
    AdminAuthorization m_admin{&m_rights};
};

TEST_F(PlainRemovalTest, TheUsersReadOnlyTreeGoesWithoutRights)
{
    // A true result ends the test in this process. Root ignores permission bits, so the modes set
    // below mean something only for an ordinary user.
    if (Unprivileged::rerunAsNobody())
        return;
    TestEnv::writeFile(at("Caches/app/deep/data.bin"), "x");
    TestEnv::writeFile(at("Caches/app/top.log"), "x");
    for (const QString file : {"Caches/app/deep/data.bin", "Caches/app/top.log"})
        chmod(QFile::encodeName(at(file)).constData(), 0444);
    for (const QString dir : {"Caches/app/deep", "Caches/app"})
        chmod(QFile::encodeName(at(dir)).constData(), 0555);

    // The folder isn't deletable as it stands, yet the removal succeeds, so the read-only modes
    // have to be lifted on the way.
    EXPECT_FALSE(exec::FileRemoval::isDeletableFileAtPath(QFile::encodeName(at("Caches/app"))));
    EXPECT_TRUE(m_admin.synFastRemovePath(at("Caches/app")));
    EXPECT_FALSE(QFileInfo::exists(at("Caches/app")));
    EXPECT_TRUE(QFileInfo(at("Caches")).isDir());
    EXPECT_EQ(m_rights.prompts(), 0);
}

TEST_F(PlainRemovalTest, LinksAreRemovedNeverFollowed)
{
    const QString outside = TestEnv::writeFile(at("outside/keep.txt"), "keep");
    // Mode 0600 is the baseline for the permission check at the end: a chmod that followed a link
    // could add write for others or execute for the owner.
    chmod(QFile::encodeName(outside).constData(), 0600);
    TestEnv::symlink(at("outside"), at("chosen/folder/link-to-folder"));
    TestEnv::symlink(outside, at("chosen/folder/link-to-file"));
    TestEnv::symlink(at("outside"), at("chosen/link-item"));
    TestEnv::symlink(outside, at("chosen/file-link-item"));

    for (const QString item : {"chosen/folder", "chosen/link-item", "chosen/file-link-item"}) {
        SCOPED_TRACE(item.toStdString());
        const QByteArray fsPath = QFile::encodeName(at(item));
        QString error;
        EXPECT_TRUE(exec::FileRemoval::makeDeletable(fsPath, &error)) << error.toStdString();
        EXPECT_TRUE(m_admin.synFastRemovePath(fsPath));
        // exists() follows links and answers false for one whose target is gone, so the link
        // itself is asked about as well.
        EXPECT_FALSE(QFileInfo(at(item)).isSymLink() || QFileInfo::exists(at(item)));
    }
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_EQ(QFileInfo(outside).permissions() & (QFile::WriteOther | QFile::ExeUser), QFile::Permissions());
    EXPECT_EQ(m_rights.prompts(), 0);
}

TEST_F(PlainRemovalTest, OddNamesAreRemovedExactlyAndTheirNeighboursStay)
{
    const QByteArray base = QFile::encodeName(m_dir.path());
    const QList<QByteArray> names{"with space", "quote\"s and 'single'", "new\nline",
                                  "bytes \xff\xfe not utf-8", "$HOME `x`"};
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray path = base + "/" + name;
        // The neighbour is named by the first four bytes, such as "with" for "with space", which
        // is what a removal that split the path at the blank would hit.
        const QByteArray neighbour = base + "/" + name.left(4);
        for (const QByteArray& p : {path, neighbour}) {
            const int fd = open(p.constData(), O_CREAT | O_WRONLY, 0644);
            ASSERT_GE(fd, 0);
            close(fd);
        }
        EXPECT_TRUE(m_admin.synFastRemovePath(path));
        struct stat st;
        EXPECT_NE(lstat(path.constData(), &st), 0);
        EXPECT_EQ(lstat(neighbour.constData(), &st), 0);
        unlink(neighbour.constData());
    }
    EXPECT_EQ(m_rights.prompts(), 0);
}

// Removing a name needs write and search rights on its folder, not read rights (as for rm).
TEST_F(PlainRemovalTest, TheUsersFileInAFolderTheyCannotReadGoesWithoutRights)
{
    if (Unprivileged::rerunAsNobody())
        return;
    const QString file = TestEnv::writeFile(at("drop-box/own.log"), "x");
    TestEnv::writeFile(at("drop-box/sub/inner"), "x");
    // Mode 0300 is write and search without read, set only after the content is in place.
    ASSERT_EQ(chmod(QFile::encodeName(at("drop-box")).constData(), 0300), 0);

    EXPECT_TRUE(m_admin.synFastRemovePath(file));
    EXPECT_TRUE(m_admin.synFastRemovePath(at("drop-box/sub")));
    struct stat st;
    EXPECT_NE(lstat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_NE(lstat(QFile::encodeName(at("drop-box/sub")).constData(), &st), 0);
    EXPECT_EQ(m_rights.prompts(), 0);
    // Gives read access back so that the temporary folder can be listed and deleted at the end.
    chmod(QFile::encodeName(at("drop-box")).constData(), 0700);
}

TEST_F(PlainRemovalTest, AMissingItemCountsAsRemovedWithoutADialog)
{
    EXPECT_TRUE(m_admin.synFastRemovePath(at("never/was/here")));
    EXPECT_EQ(m_rights.prompts(), 0);
}

} // namespace
