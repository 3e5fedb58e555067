#include "info/FileReplace.h"
#include "info/UpdateDescription.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {
void Write(const QString &path, const QByteArray &bytes, QFile::Permissions perms)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QFile::setPermissions(path, perms);
}
QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
const QFile::Permissions kExec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
    | QFile::WriteUser | QFile::ExeUser;
} // namespace

TEST(ReplaceFileAtomically, NewBytesTakeThePlaceKeepingTheExecutableBit)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("CorvinaDesktop"));
    Write(target, "old program", kExec);
    QString why;
    ASSERT_TRUE(ReplaceFileAtomically(target, "new program", Sha256Of("new program"), &why)) << why.toStdString();
    EXPECT_EQ(Read(target), QByteArray("new program"));
    EXPECT_TRUE(QFile::permissions(target) & QFile::ExeOwner);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("CorvinaDesktop")});
}

TEST(ReplaceFileAtomically, FailureLeavesTheOldFileAndNoLeftovers)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("CorvinaDesktop"));
    Write(target, "old program", kExec);
    // Bytes that do not match the expected hash are never written.
    EXPECT_FALSE(ReplaceFileAtomically(target, "new program", Sha256Of("other")));
    EXPECT_EQ(Read(target), QByteArray("old program"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("CorvinaDesktop")});
    // The place for the new bytes is taken by a folder: nothing can be written, the old file stays.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("CorvinaDesktop.new/busy")));
    QString why;
    EXPECT_FALSE(ReplaceFileAtomically(target, "new program", Sha256Of("new program"), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(Read(target), QByteArray("old program"));
    EXPECT_TRUE(QFile::permissions(target) & QFile::ExeOwner);
}

// The reason a replacement failed is told in Chinese; only an uncommon one carries the
// system's own text, after "系统错误".
TEST(ReplaceFileAtomically, TheSystemsReasonIsToldInChinese)
{
#ifndef Q_OS_WIN
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    for (int code : {EACCES, EPERM, EROFS, ENOSPC, EDQUOT, ENOENT, ENOTDIR, EISDIR, ENOTEMPTY, EEXIST, ETXTBSY, EBUSY,
                     EIO, ENAMETOOLONG, EMFILE, ENOMEM, EXDEV, ELOOP}) {
        const QString text = SystemReasonText(code);
        EXPECT_FALSE(text.isEmpty()) << code;
        EXPECT_FALSE(text.contains(latin)) << code << " " << text.toStdString();
    }
    EXPECT_TRUE(SystemReasonText(EPROTO).startsWith(QStringLiteral("系统错误：")));

    // A folder in the target's place, and a target in a folder that is not there.
    QTemporaryDir dir;
    const QString busy = dir.filePath(QStringLiteral("CorvinaDesktop"));
    ASSERT_TRUE(QDir().mkpath(busy + QStringLiteral("/sub")));
    const struct {
        QString target;
        QString reason;
    } cases[] = {
        {busy, SystemReasonText(EISDIR)},
        {dir.filePath(QStringLiteral("gone/CorvinaDesktop")), SystemReasonText(ENOENT)},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(ReplaceFileAtomically(c.target, "new", Sha256Of("new"), &error));
        EXPECT_TRUE(error.endsWith(c.reason)) << error.toStdString();
    }
#endif
}
