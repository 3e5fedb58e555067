// Settings changed on a full disk: each change is refused once, out loud, and the old
// value stays on screen, in memory and in the file; with room again the same change goes
// through. The note's colour and picture, the skin, the system settings and the sound.
#include "config/MainConfig.h"
#include "config/SystemSettings.h"
#include "editors/EditorKinds.h"
#include "editors/TaskEditorForm.h"
#include "note/TodayNote.h"
#include "note/TodayUnit.h"
#include "services/AppContext.h"
#include "settings/SkinManager.h"
#include "settings/StylesetUnit.h"
#include "settings/SystemsetUnit.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// nothing here may reach the real user's autostart folder
const auto *const temporaryHome = ::testing::AddGlobalTestEnvironment(new TemporaryHome);

// The lines end in CRLF, and the tests compare the file's bytes with this value to show that a
// refused change rewrote nothing. The values fix the starting state: formcolor 3, skin 2, formtype
// 2, Style beijing, Clocktype 0 and ClockMusic old.wav.
const QByteArray kStoredIni = "[System]\r\nStyle=beijing\r\nAutorun=1\r\nClocktype=0\r\nClosetype=1\r\n"
                              "WebPanels=1\r\n[Music]\r\nRepeat=0\r\nClockMusic=old.wav\r\n"
                              "[Today]\r\nformcolor=3\r\nskin=2\r\nformtype=2\r\n";

// Returns a marker instead of nothing, so a missing file shows up plainly in a failed comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// The config lives on a small mounted disk and everything else in the program folder. Every
// message a form would show is collected in told through tell.
struct FullDisk {
    SmallDisk disk{256};
    TestProgramDir program;
    TAppContext ctx;
    QStringList told;
    std::function<void(const QString &)> tell = [this](const QString &m) { told << m; };
    // Returns false when the disk is not mounted or the ini cannot be written whole, and the test
    // then skips with disk.why(). The vars are loaded only after the write, so they start from
    // kStoredIni.
    bool ready()
    {
        if (!disk.mounted())
            return false;
        QDir().mkpath(disk.path() + QStringLiteral("Config"));
        QFile f(MainConfigPath(disk.path()));
        if (!f.open(QIODevice::WriteOnly) || f.write(kStoredIni) != kStoredIni.size())
            return false;
        f.close();
        ctx.vars = LoadMainVars(program.path(), disk.path());
        return true;
    }
    QByteArray ini() const { return readAll(MainConfigPath(disk.path())); }
    // Deletes the filler file so the next write has room; each test calls this after its refused
    // steps.
    void room() const { QFile::remove(disk.path() + QStringLiteral("filler")); }
    // Exactly one message, and it says the setting was not stored.
    void expectToldOnce()
    {
        ASSERT_EQ(told.size(), 1) << qPrintable(told.join(QLatin1Char('|')));
        EXPECT_TRUE(told[0].startsWith(QStringLiteral("设置未能保存："))) << qPrintable(told[0]);
        EXPECT_GT(told[0].size(), QStringLiteral("设置未能保存：").size()); // with the reason
        told.clear();
    }
};
} // namespace

TEST(FullDiskSettings, TheNotesColourAndPictureStayAndTheUserIsToldOnce)
{
    FullDisk d;
    if (!d.ready())
        GTEST_SKIP() << d.disk.why().toStdString();
    TTodayForm form(d.ctx);
    form.Inform = d.tell;
    form.show();
    // formcolor=3 gives NoteColor 3. The colour items are indexed from zero, so item 2 is checked
    // and item 4 stands for colour 5.
    ASSERT_EQ(form.NoteColor, 3);
    const QColor oldColour = form.formColor();
    const QString oldPicture = form.pictureFile();
    // The disk is filled only after the form is shown, so showing it needs no write.
    d.disk.fill();

    form.colourItems[4]->trigger(); // 淡绿色
    d.expectToldOnce();
    EXPECT_EQ(form.NoteColor, 3);
    EXPECT_EQ(form.formColor(), oldColour);
    EXPECT_TRUE(form.colourItems[2]->isChecked());
    EXPECT_FALSE(form.colourItems[4]->isChecked());

    form.skinItems[0]->trigger();
    d.expectToldOnce();
    EXPECT_EQ(form.pictureFile(), oldPicture);
    // skin=2 keeps skinItems[1] checked.
    EXPECT_TRUE(form.skinItems[1]->isChecked());

    form.N3->trigger(); // see-through
    d.expectToldOnce();
    EXPECT_FALSE(form.seeThrough());
    EXPECT_TRUE(form.N5->isChecked());
    // After three refusals the file still matches byte for byte.
    EXPECT_EQ(d.ini(), kStoredIni);

    d.room();
    form.colourItems[4]->trigger();
    EXPECT_TRUE(d.told.isEmpty());
    // With room again the same trigger stores 5 and takes that colour.
    EXPECT_EQ(form.NoteColor, 5);
    EXPECT_EQ(form.formColor(), QColor(180, 190, 141));
    EXPECT_EQ(ReadMainConfig(d.disk.path(), QStringLiteral("Today"), QStringLiteral("formcolor"), {}), QStringLiteral("5"));
}

TEST(FullDiskSettings, TheSkinStaysAndTheUserIsToldOnce)
{
    FullDisk d;
    if (!d.ready())
        GTEST_SKIP() << d.disk.why().toStdString();
    TSkinManager skins;
    skins.setSkinName(QStringLiteral("beijing"));
    TStylesetForm form(d.ctx, skins);
    form.Warn = d.tell;
    form.show();
    // Style=beijing selects radio[1].
    ASSERT_TRUE(form.radio[1]->isChecked());
    d.disk.fill();

    // Checking a radio stores nothing by itself; Button1Click applies the choice.
    form.radio[3]->setChecked(true); // Vista
    form.Button1Click();
    d.expectToldOnce();
    EXPECT_EQ(skins.SkinName(), QStringLiteral("beijing"));
    EXPECT_TRUE(form.radio[1]->isChecked());
    EXPECT_EQ(d.ini(), kStoredIni);

    d.room();
    form.radio[3]->setChecked(true);
    form.Button1Click();
    EXPECT_TRUE(d.told.isEmpty());
    EXPECT_EQ(skins.SkinName(), QStringLiteral("Vista"));
    EXPECT_EQ(ReadMainConfig(d.disk.path(), QStringLiteral("System"), QStringLiteral("Style"), {}), QStringLiteral("Vista"));
}

TEST(FullDiskSettings, SystemSettingsStayAsTheyWereAndTheUserIsToldOnce)
{
    FullDisk d;
    if (!d.ready())
        GTEST_SKIP() << d.disk.why().toStdString();
    // Captured from the loaded vars; the form must start showing the same choices.
    const TSystemChoices before = SystemSettings::FromVars(d.ctx.vars);
    TSystemsetForm form(d.ctx);
    form.Warn = d.tell;
    ASSERT_EQ(form.choices(), before);
    d.disk.fill();

    // Every choice turned the other way, then 确定.
    form.sRadioButton2->setChecked(true);
    form.sRadioButton4->setChecked(true);
    form.sRadioButton5->setChecked(true);
    form.RepeatCheckBox->setChecked(!before.repeatSound);
    form.sCheckBox1->setChecked(!before.webPanels);
    form.Button1Click();
    d.expectToldOnce();
    // Neither the vars, the form nor the file took any of the flipped choices.
    EXPECT_EQ(SystemSettings::FromVars(d.ctx.vars), before);
    EXPECT_EQ(form.choices(), before);
    EXPECT_EQ(d.ini(), kStoredIni);

    d.room();
    // Only one choice changes this time. Storing Clocktype 1 turns ChimeOn off.
    form.sRadioButton4->setChecked(true);
    form.Button1Click();
    EXPECT_TRUE(d.told.isEmpty());
    EXPECT_FALSE(d.ctx.vars.ChimeOn);
    EXPECT_EQ(ReadMainConfig(d.disk.path(), QStringLiteral("System"), QStringLiteral("Clocktype"), {}), QStringLiteral("1"));
}

TEST(FullDiskSettings, TheReminderSoundStaysAndTheUserIsToldOnce)
{
    FullDisk d;
    if (!d.ready())
        GTEST_SKIP() << d.disk.why().toStdString();
    const EditorKind *kind = nullptr;
    // The !kind test keeps the first kind with a sound row.
    for (const EditorKind *k = EditorKinds::begin(); k != EditorKinds::end(); ++k)
        if (k->hasSoundRow() && !kind)
            kind = k;
    ASSERT_NE(kind, nullptr);
    TTaskEditorForm form(*kind, d.ctx);
    form.showMessage = d.tell;
    // Stands in for the file dialog, so picking a sound returns new.wav without user input.
    form.pickFile = [&](QWidget *, const QString &) { return d.program.file(QStringLiteral("new.wav")); };
    form.FormShow();
    ASSERT_EQ(form.sEdit2->text(), QStringLiteral("old.wav"));
    const QString oldSound = d.ctx.vars.ClockMusicFile;
    d.disk.fill();

    // Picks the sound. On the full disk the edit and the vars must keep old.wav.
    form.Button3Click();
    d.expectToldOnce();
    EXPECT_EQ(form.sEdit2->text(), QStringLiteral("old.wav"));
    EXPECT_EQ(d.ctx.vars.ClockMusicFile, oldSound);
    EXPECT_EQ(d.ini(), kStoredIni);

    d.room();
    form.Button3Click();
    EXPECT_TRUE(d.told.isEmpty());
    EXPECT_EQ(form.sEdit2->text(), d.program.file(QStringLiteral("new.wav")));
    EXPECT_EQ(d.ctx.vars.ClockMusicFile, d.program.file(QStringLiteral("new.wav")));
}

int main(int argc, char **argv)
{
    // The QApplication is created before any test builds a widget.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
