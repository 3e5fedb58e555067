#include "editors/FileChooser.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QSettings>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {
// Runs f on the file dialog once it shows.
template <typename F>
void onDialog(F f)
{
    QTimer::singleShot(0, [f] {
        if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
            f(d);
    });
}
} // namespace

// The dialog opens at home, not where the program was started from, then in the folder
// last picked from, kept in the user's settings; a folder gone since sends it home again.
TEST(FileChooser, OpensAtHomeThenWhereTheUserLastPicked)
{
    TestProgramDir started, home, settings;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(QDir::cleanPath(home.path())));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(started.path());

    EXPECT_EQ(FileChooser::StartFolder(), QDir::homePath());
    QDir(home.path()).mkpath(QStringLiteral("音乐"));
    const QString music = QDir::cleanPath(home.file(QStringLiteral("音乐")));
    const QString longName = QStringLiteral("一首名字很长很长很长很长很长很长的提醒音乐-2026版.wav");
    home.writeFile(QStringLiteral("音乐/") + longName, "RIFF");

    QString shownIn;
    onDialog([&](QFileDialog *d) {
        shownIn = d->directory().absolutePath();
        d->selectFile(music + QLatin1Char('/') + longName);
        static_cast<QDialog *>(d)->accept(); // the file dialog's own, which takes the selection
    });
    EXPECT_EQ(FileChooser::OpenFile(nullptr, QStringLiteral("选择文件"), QString()), music + QLatin1Char('/') + longName);
    EXPECT_EQ(shownIn, QDir::homePath());
    EXPECT_EQ(FileChooser::StartFolder(), music);
    EXPECT_TRUE(QFile::exists(settings.file(QStringLiteral("CorvinaDesktop/CorvinaDesktop.ini"))));

    // the next dialog opens there, with the long name readable in full
    int nameWidth = 0, nameNeeds = 1, dialogWidth = 0;
    onDialog([&](QFileDialog *d) {
        shownIn = d->directory().absolutePath();
        dialogWidth = d->width();
        QAbstractItemView *tree = d->findChild<QTreeView *>();
        auto *header = d->findChild<QTreeView *>() ? d->findChild<QTreeView *>()->header() : nullptr;
        if (tree && header
            && WaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) > 0 && header->sectionSize(0) >= tree->sizeHintForColumn(0); }, 5000)) {
            nameWidth = header->sectionSize(0);
            nameNeeds = tree->sizeHintForColumn(0);
        }
        d->reject();
    });
    EXPECT_EQ(FileChooser::OpenFile(nullptr, QStringLiteral("选择文件"), QString()), QString());
    EXPECT_EQ(shownIn, music);
    // wide, within the desktop
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(dialogWidth, qMin(700, avail.width() - 16));
    EXPECT_LE(dialogWidth, avail.width());
    EXPECT_GE(nameWidth, nameNeeds);
    EXPECT_EQ(FileChooser::StartFolder(), music); // a cancel keeps the folder

    QDir(music).removeRecursively();
    EXPECT_EQ(FileChooser::StartFolder(), QDir::homePath());

    QDir::setCurrent(oldCwd);
    qputenv("HOME", oldHome);
}
