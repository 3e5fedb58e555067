// Qt's own dialogs and buttons speak Chinese once the program has set itself up.
#include "app/QtChinese.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// "是(&Y)" and "&Yes" alike without their mnemonic.
QString plain(QString text)
{
    // Takes out a bracketed mnemonic such as "(&Y)" as a whole first, so Chinese texts lose the
    // brackets as well. The second step then drops the bare ampersand of Latin texts like "&Yes".
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    return text.remove(QLatin1Char('&'));
}
bool hasLatinWord(const QString &text)
{
    // Only two or more ASCII letters in a row count as an untranslated word, so a lone Latin
    // letter in a label does not trip the check.
    return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")));
}
} // namespace

TEST(QtChinese, StandardButtonsAndTheFileChooserSpeakChinese)
{
    // The portable folder's own copy is the one taken.
    const QString system = QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath("qtbase_zh_CN.qm");
    ASSERT_TRUE(QFile::exists(system)) << "Debian package qt6-translations-l10n";
    QTemporaryDir program;
    QDir(program.path()).mkpath(QStringLiteral("translations"));
    // The system catalogue is copied into the temporary program's translations folder, so the same
    // file can be found in both places and the test can see which one wins.
    ASSERT_TRUE(QFile::copy(system, program.filePath(QStringLiteral("translations/qtbase_zh_CN.qm"))));
    const QStringList installed = InstallQtChinese(program.path() + QLatin1Char('/'));
    ASSERT_FALSE(installed.isEmpty());
    // The first installed catalogue must lie under the temporary program folder, which shows that
    // the program's own folder is searched before the system path.
    EXPECT_TRUE(installed.first().startsWith(program.path())) << installed.first().toStdString();

    struct Case {
        QMessageBox::StandardButton button;
        const char16_t *text;
    } cases[] = {{QMessageBox::Ok, u"确定"}, {QMessageBox::Cancel, u"取消"}, {QMessageBox::Open, u"打开"},
                 {QMessageBox::Yes, u"是"},   {QMessageBox::No, u"否"}};
    QMessageBox box;
    // All five standard buttons go into one box before any is read, so each lookup by button id
    // finds its own button.
    for (const Case &c : cases)
        box.addButton(c.button);
    for (const Case &c : cases)
        EXPECT_EQ(plain(box.button(c.button)->text()), QString::fromUtf16(c.text));

    QFileDialog chooser;
    // Without a native dialog, the chooser is Qt's own widget tree, so its labels and button box
    // can be walked with findChildren.
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    for (QLabel *l : chooser.findChildren<QLabel *>())
        EXPECT_FALSE(hasLatinWord(l->text())) << l->text().toStdString();
    for (QPushButton *b : chooser.findChildren<QDialogButtonBox *>().value(0)->findChildren<QPushButton *>())
        EXPECT_FALSE(hasLatinWord(b->text())) << b->text().toStdString();
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    // what the catalogue lacks: the chooser's type column
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
              QString::fromUtf16(u"文件夹"));
    // A text the fallback table does not hold gives an empty string, not the source text, so
    // callers can tell a hit from a miss.
    EXPECT_TRUE(QtChineseFallback("QAbstractFileIconProvider", "Nothing").isEmpty());
}

TEST(QtChinese, FoldersArePortableFirst)
{
    const QStringList folders = QtChineseFolders(QStringLiteral("/opt/prog/"));
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0], QStringLiteral("/opt/prog/translations"));
    // The second folder is Qt's own translations path, searched after the program's.
    EXPECT_EQ(folders[1], QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    EXPECT_TRUE(QtChineseCatalogues().contains(QStringLiteral("qtbase_zh_CN.qm")));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
