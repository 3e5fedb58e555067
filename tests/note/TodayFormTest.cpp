#include "config/MainConfig.h"
#include "note/FontDialog.h"
#include "note/TodayNote.h"
#include "note/TodayUnit.h"
#include "config/FontConfig.h"
#include "support/TestContext.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QFile>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
struct Note : TestContext {
    explicit Note(bool pictures = true)
    {
        if (pictures) {
            QDir().mkpath(dir.file(QStringLiteral("Skin")));
            for (const NoteSkin &s : NoteSkins)
                QFile::copy(QStringLiteral(CORVINA_ASSETS_DIR "/") + QString::fromLatin1(s.file),
                            dir.file(QString::fromLatin1(s.file)));
        }
        reloadVars();
    }
    QString today(const char *key) const
    {
        return ReadMainConfig(dir.path(), QStringLiteral("Today"), QString::fromLatin1(key), QStringLiteral("?"));
    }
    QString font(const char *section, const char *key) const
    {
        return ReadFontConfig(dir.path(), QString::fromLatin1(section), QString::fromLatin1(key));
    }
    QString todayFile() const { return DecodeText(dir.readFile(QStringLiteral("Config/Today.txt"))).text; }
};

int checkedIndex(QAction *const *items, int n)
{
    int found = -1;
    for (int i = 0; i < n; ++i)
        if (items[i]->isChecked()) {
            EXPECT_EQ(found, -1) << "two ticks in one sub-menu";
            found = i;
        }
    return found;
}
} // namespace

TEST(TodayForm, DesignShapeAndPlaceholders)
{
    Note n;
    TTodayForm form(n.ctx);
    EXPECT_EQ(form.width(), 500);
    EXPECT_EQ(form.pos(), QPoint(760, 0));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnBottomHint);
    EXPECT_EQ(form.windowFlags() & Qt::WindowType_Mask, Qt::Tool); // no taskbar button
    EXPECT_EQ(form.windowTitle(), QStringLiteral("今日桌面"));
    EXPECT_EQ(form.Memo1->toPlainText().split(QLatin1Char('\n')), DesignNoteLines());
    EXPECT_EQ(form.Memo1->toolTip(), QStringLiteral("直接在这里编辑记事"));
    EXPECT_EQ(form.AdvSmoothPanel1->Caption, QStringLiteral("    今日日程"));
    EXPECT_EQ(form.AdvSmoothPanel1->geometry().topLeft(), QPoint(121, 82));
    EXPECT_EQ(form.Memo1->geometry().topLeft(), QPoint(9, 20));
    EXPECT_EQ(form.Memo1->width(), 342);
    ASSERT_TRUE(form.findChild<QWidget *>(QStringLiteral("web2Panel")));
    ASSERT_TRUE(form.findChild<QWidget *>(QStringLiteral("web1Panel")));
    EXPECT_EQ(form.Panel2->geometry(), QRect(122, 37, 360, 30));
    EXPECT_EQ(form.sPanel1->geometry(), QRect(16, 0, 466, 59));
    EXPECT_EQ(form.Panel3->geometry(), QRect(0, form.height() - 83, 500, 83));
    EXPECT_FALSE(form.webTimer->isActive());
    EXPECT_EQ(form.webTimer->interval(), 3600000);
    // before the first show: 透明, 蓝色, the first skin
    EXPECT_TRUE(form.N3->isChecked());
    EXPECT_EQ(checkedIndex(form.colourItems, 7), 0);
    EXPECT_EQ(checkedIndex(form.skinItems, 5), 0);
}

TEST(TodayForm, FirstShowWithNothingStoredKeepsTheDesignText)
{
    Note n;
    TTodayForm form(n.ctx);
    form.show();
    EXPECT_EQ(form.Memo1->toPlainText().split(QLatin1Char('\n')), DesignNoteLines());
    EXPECT_TRUE(form.seeThrough());
    EXPECT_FALSE(form.mask().isEmpty());
    EXPECT_EQ(form.pictureFile(), n.dir.file(QStringLiteral("Skin/pelko.png")));
    // see-through: only the picture, the panel and the web strips are left
    EXPECT_TRUE(form.mask().contains(QPoint(200, 100)));  // panel
    EXPECT_FALSE(form.mask().contains(QPoint(200, 50)));  // upper web strip: only its cover, see-through
    EXPECT_FALSE(form.mask().contains(QPoint(300, 20)));  // bare background
    EXPECT_FALSE(form.mask().contains(QPoint(5, 150)));
}

// With the web panels off the strips hold only their covers, flat in the window's
// background: a see-through note shows no empty boxes there. A page, or its still
// picture, brings its strip back into the note's shape.
TEST(TodayForm, StripsShowOnlyWhenTheirPagesDo)
{
    Note n;
    TTodayForm form(n.ctx);
    form.show();
    ASSERT_TRUE(form.seeThrough());
    const QPoint upper(200, 50), lower(200, form.height() - 83 + 30);
    EXPECT_FALSE(form.mask().contains(upper));
    EXPECT_FALSE(form.mask().contains(lower));

    form.web2Panel->hide(); // its page has loaded: the cover goes
    EXPECT_TRUE(WaitFor([&] { return form.mask().contains(upper); }, 2000));
    EXPECT_FALSE(form.mask().contains(lower));
    auto *still = new QLabel(form.web1Panel); // the still picture of a resting page
    still->show();
    EXPECT_TRUE(WaitFor([&] { return form.mask().contains(lower); }, 2000));
    still->hide();
    EXPECT_TRUE(WaitFor([&] { return !form.mask().contains(lower); }, 2000));
    form.web2Panel->show(); // the cover back (the panels turned off)
    EXPECT_TRUE(WaitFor([&] { return !form.mask().contains(upper); }, 2000));

    // translucent (Wayland): the strips are painted clear, not as grey boxes
    TTodayForm clear(n.ctx);
    clear.setAttribute(Qt::WA_TranslucentBackground);
    clear.show();
    const QImage shot = clear.grab().toImage();
    EXPECT_EQ(qAlpha(shot.pixel(upper)), 0);
    EXPECT_EQ(qAlpha(shot.pixel(lower)), 0);
}

// Where a mask cuts nothing from the picture (Wayland) the window is translucent: its
// bare background must be painted clear and only the note's shape painted.
TEST(TodayForm, ATranslucentNoteLeavesItsBareBackgroundClear)
{
    Note n;
    TTodayForm form(n.ctx);
    form.setAttribute(Qt::WA_TranslucentBackground);
    form.show();
    ASSERT_TRUE(form.seeThrough());
    const QImage shot = form.grab().toImage();
    EXPECT_EQ(qAlpha(shot.pixel(300, 20)), 0); // bare background
    EXPECT_EQ(qAlpha(shot.pixel(5, 150)), 0);
    EXPECT_EQ(qAlpha(shot.pixel(200, 100)), 255); // panel
}

TEST(TodayForm, MenuCommandsStoreTheirKeysWithSingleTicks)
{
    Note n;
    TTodayForm form(n.ctx);
    form.show();
    form.colourItems[5]->trigger(); // 草绿色
    EXPECT_EQ(form.formColor(), QColor(145, 187, 49));
    EXPECT_FALSE(form.seeThrough()); // the colour shows at once
    EXPECT_TRUE(form.N3->isChecked()); // while the tick stays on 透明
    form.N5->trigger(); // 不透明
    EXPECT_EQ(n.today("formcolor"), QStringLiteral("6"));
    EXPECT_EQ(n.today("formtype"), QStringLiteral("2"));
    EXPECT_EQ(checkedIndex(form.colourItems, 7), 5);
    EXPECT_TRUE(form.N5->isChecked());
    EXPECT_FALSE(form.N3->isChecked());
    EXPECT_EQ(form.formColor(), QColor(145, 187, 49));
    EXPECT_TRUE(form.mask().isEmpty());

    form.skinItems[4]->trigger(); // 铅笔
    EXPECT_EQ(n.today("skin"), QStringLiteral("5"));
    EXPECT_EQ(checkedIndex(form.skinItems, 5), 4);
    EXPECT_EQ(form.pictureFile(), n.dir.file(QStringLiteral("Skin/Pencil.png")));

    // 透明 shows at once
    form.N3->trigger();
    EXPECT_EQ(n.today("formtype"), QStringLiteral("1"));
    EXPECT_TRUE(form.seeThrough());
    EXPECT_FALSE(form.mask().isEmpty());
    form.N2->trigger();
    EXPECT_FALSE(form.isVisible());
    form.show();
    EXPECT_TRUE(form.seeThrough());
    EXPECT_EQ(checkedIndex(form.skinItems, 5), 4);
    EXPECT_EQ(checkedIndex(form.colourItems, 7), 5);
}

TEST(TodayForm, StoredValuesOutsideTheTablesOrNotNumbersChangeNothing)
{
    Note n(false); // no pictures installed
    WriteMainConfig(n.dir.path(), QStringLiteral("Today"), QStringLiteral("skin"), QStringLiteral("9"));
    WriteMainConfig(n.dir.path(), QStringLiteral("Today"), QStringLiteral("formcolor"), QStringLiteral("blue"));
    WriteMainConfig(n.dir.path(), QStringLiteral("Today"), QStringLiteral("formtype"), QStringLiteral("3"));
    TTodayForm form(n.ctx);
    form.show();
    EXPECT_EQ(checkedIndex(form.skinItems, 5), 0);
    EXPECT_TRUE(form.pictureFile().isEmpty());
    EXPECT_EQ(form.NoteColor, 1); // not a number: the default
    EXPECT_EQ(form.formColor(), QColor(0, 78, 152));
    // an unknown mode keeps the window's mode, and the tick says which one that is
    EXPECT_EQ(form.N3->isChecked(), form.seeThrough());
    EXPECT_EQ(form.N5->isChecked(), !form.seeThrough());
    form.skinItems[1]->trigger(); // a missing picture shows none, without complaint
    EXPECT_EQ(checkedIndex(form.skinItems, 5), 1);
}

TEST(TodayForm, FontChoiceComesBackAtTheNextShowAndTheNextStart)
{
    Note n;
    {
        TTodayForm form(n.ctx);
        form.show();
        QFont f = form.Memo1->font();
        f.setBold(true);
        f.setItalic(true);
        f.setPointSize(14);
        form.applyChosenFont(f, QColor(0, 0, 255));
        EXPECT_TRUE(n.font("title", "font-style").contains(QStringLiteral("fsBold")));
        EXPECT_TRUE(n.font("title", "font-style").contains(QStringLiteral("fsItalic")));
        EXPECT_FALSE(n.font("title", "font-style").contains(QStringLiteral("fsUnderline")));
        EXPECT_EQ(n.font("title", "font-size"), QStringLiteral("14"));
        EXPECT_EQ(n.font("title", "font-color"), QStringLiteral("16711680")); // blue in the third byte
        EXPECT_TRUE(QString::fromUtf8(n.dir.readFile(QStringLiteral("Config/FontConfig.ini"))).contains(QStringLiteral("Font-size=14")));
        form.N2->trigger();
        form.Memo1->setFont(QFont()); // a later show restores it
        form.show();
        EXPECT_TRUE(form.Memo1->font().bold());
        EXPECT_TRUE(form.Memo1->font().italic());
        EXPECT_EQ(form.Memo1->font().pointSize(), 14);
    }
    TTodayForm next(n.ctx);
    next.show();
    EXPECT_TRUE(next.Memo1->font().bold());
    EXPECT_TRUE(next.Memo1->font().italic());
    EXPECT_FALSE(next.Memo1->font().underline());
    EXPECT_TRUE(next.Memo1->styleSheet().contains(QStringLiteral("#0000ff")));
}

TEST(TodayForm, FontCommandWritesOnlyWhenConfirmed)
{
    Note n;
    TTodayForm form(n.ctx);
    form.show();
    auto answer = [&form](bool accept) {
        QTimer::singleShot(0, &form, [&form, accept] {
            auto *dlg = form.findChild<TFontDialog *>();
            ASSERT_TRUE(dlg);
            dlg->findChild<QCheckBox *>(QStringLiteral("FontBold"))->setChecked(true);
            dlg->findChild<QCheckBox *>(QStringLiteral("FontItalic"))->setChecked(true);
            accept ? dlg->accept() : dlg->reject();
        });
        form.N1->trigger();
    };
    answer(false);
    EXPECT_FALSE(QFile::exists(n.dir.file(QStringLiteral("Config/FontConfig.ini"))));
    EXPECT_FALSE(form.Memo1->font().bold());
    answer(true);
    EXPECT_TRUE(form.Memo1->font().bold());
    EXPECT_TRUE(form.Memo1->font().italic());
    const FontStyles st = ParseFontStyle(n.font("Title", "Font-style"));
    EXPECT_TRUE(st.bold && st.italic && !st.underline && !st.strikeOut);
    EXPECT_EQ(n.font("Title", "Font-color"), QString::number(ColorNumber(0, 128, 0))); // the design green kept
    EXPECT_FALSE(n.font("Title", "Font-name").isEmpty());
}

TEST(TodayForm, OpensFittedToItsTextWhateverHeightsWereStored)
{
    Note n;
    WriteFontConfig(n.dir.path(), QStringLiteral("Height"), QStringLiteral("Formh"), QStringLiteral("600"));
    WriteFontConfig(n.dir.path(), QStringLiteral("Height"), QStringLiteral("Memoh"), QStringLiteral("400"));
    struct Case {
        QByteArray file;
        int memo, panel, form;
    } cases[] = {
        {"", 24, 54, 227},
        {"one\r\ntwo\r\nthree\r\n", 78, 108, 281},
        // thirty characters of 16 pixels do not fit in one line of 342
        {QString(30, QChar(0x4E2D)).toUtf8() + "\r\n", 60, 90, 263},
    };
    for (const Case &c : cases) {
        n.dir.writeFile(QStringLiteral("Config/Today.txt"), c.file);
        TTodayForm form(n.ctx);
        form.show();
        EXPECT_EQ(form.Memo1->height(), c.memo) << c.file.constData();
        EXPECT_EQ(form.AdvSmoothPanel1->height(), c.panel);
        EXPECT_EQ(form.height(), c.form);
    }
}

TEST(TodayForm, SizeFollowsEveryChangeOfTheTextAtOnce)
{
    Note n;
    n.dir.writeFile(QStringLiteral("Config/Today.txt"), "a\r\n");
    TTodayForm form(n.ctx);
    form.show();
    form.Memo1->moveCursor(QTextCursor::End);
    EXPECT_EQ(form.Memo1->height(), 42);
    QTest::keyClick(form.Memo1, Qt::Key_Return);
    QTest::keyClick(form.Memo1, Qt::Key_B); // the new last line counts as soon as it has a letter
    EXPECT_EQ(form.Memo1->height(), 60);
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("a\nb"));

    // Chinese comes from an input method, not as key presses.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf16(u"\n交水费"));
    QCoreApplication::sendEvent(form.Memo1, &commit);
    EXPECT_EQ(form.Memo1->toPlainText(), QString::fromUtf16(u"a\nb\n交水费"));
    EXPECT_EQ(form.Memo1->height(), 78);
    form.Memo1->undo();
    EXPECT_EQ(form.Memo1->height(), 60);
}

TEST(TodayForm, NeverTallerThanTheScreen)
{
    Note n;
    QByteArray many;
    for (int i = 0; i < 2000; ++i)
        many += "line\r\n";
    n.dir.writeFile(QStringLiteral("Config/Today.txt"), many);
    TTodayForm form(n.ctx);
    form.show();
    const int avail = form.screen()->availableGeometry().height();
    EXPECT_LE(form.height(), avail);
    EXPECT_GT(form.height(), avail - 40);
    EXPECT_EQ(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded); // the rest scrolls
    EXPECT_EQ(form.Memo1->toPlainText().count(QLatin1Char('\n')), 1999);
    EXPECT_FALSE(form.Memo1->isReadOnly());
}

TEST(TodayForm, AHugeTextFileIsShownReadOnlyAndNeverWritten)
{
    Note n;
    QByteArray huge = "first line\r\n";
    huge += QByteArray(3 * 1024 * 1024, 'x');
    n.dir.writeFile(QStringLiteral("Config/Today.txt"), huge);
    TTodayForm form(n.ctx);
    form.show();
    EXPECT_TRUE(form.Memo1->isReadOnly());
    EXPECT_TRUE(form.Memo1->toPlainText().startsWith(QStringLiteral("first line\n")));
    EXPECT_EQ(form.Memo1->toPlainText().size(), 11 + TodayLineShown + 1); // the long line cut, with "…"
    EXPECT_EQ(form.AdvSmoothPanel1->Caption, TooLargeCaption());
    EXPECT_TRUE(form.AdvSmoothPanel1->toolTip().contains(QStringLiteral("1 MB")));
    EXPECT_LE(form.height(), form.screen()->availableGeometry().height());
    EXPECT_TRUE(form.SaveNote());
    form.close();
    EXPECT_EQ(n.dir.readFile(QStringLiteral("Config/Today.txt")), huge);

    // Back under the limit, the note is editable again at its next showing.
    n.dir.writeFile(QStringLiteral("Config/Today.txt"), "small\r\n");
    form.show();
    EXPECT_FALSE(form.Memo1->isReadOnly());
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("small"));
}

TEST(TodayNote, LargeFilesAndLongLinesAreReadForShowingOnly)
{
    TestProgramDir dir;
    struct Case {
        QByteArray file;
        bool tooLarge;
        int shownSize; // characters read
    } cases[] = {
        {QByteArray("short\r\n"), false, 5},
        {QByteArray(TodayLineLimit, 'x'), false, TodayLineLimit},
        {QByteArray(TodayLineLimit + 1, 'x'), true, TodayLineShown + 1},
        {QByteArray(TodayTextLimit / 16, 'y').append("\r\n").repeated(17), true, -1},
    };
    for (const Case &c : cases) {
        dir.writeFile(QStringLiteral("Config/Today.txt"), c.file);
        const TodayText t = ReadTodayText(dir.path());
        EXPECT_TRUE(t.found);
        EXPECT_EQ(t.tooLarge, c.tooLarge) << c.file.size();
        if (c.shownSize >= 0)
            EXPECT_EQ(t.text.size(), c.shownSize) << c.file.size();
        else
            EXPECT_LE(t.text.size(), TodayTextLimit);
    }
}

TEST(TodayNote, HeightsAreCappedByTheTextBox)
{
    const NoteHeights h = FitNoteHeight(100, 12); // memo 1824, panel 1854, form 2027
    const NoteHeights c = CapNoteHeights(h, 800);
    EXPECT_EQ(c.form, 800);
    EXPECT_EQ(c.panel - c.memo, h.panel - h.memo);
    EXPECT_EQ(c.form - c.panel, h.form - h.panel);
    const NoteHeights small = FitNoteHeight(2, 12);
    EXPECT_EQ(CapNoteHeights(small, 800).form, small.form);
    EXPECT_EQ(CapNoteHeights(small, 100).memo, 24); // never below one line's worth
}

TEST(FontDialog, CancellingTheCustomColourKeepsTheColour)
{
    TFontDialog dlg;
    dlg.setColor(QColor(0, 128, 0));
    auto *box = dlg.findChild<QComboBox *>(QStringLiteral("FontColor"));
    ASSERT_TRUE(box);
    QColor offered;
    dlg.pickColor = [&](const QColor &initial) {
        offered = initial;
        return QColor(); // 取消
    };
    const int custom = box->count() - 1;
    box->setCurrentIndex(custom);
    emit box->activated(custom);
    EXPECT_EQ(offered, QColor(0, 128, 0));
    EXPECT_EQ(dlg.color(), QColor(0, 128, 0));

    dlg.pickColor = [](const QColor &) { return QColor(12, 34, 56); };
    box->setCurrentIndex(custom);
    emit box->activated(box->count() - 1);
    EXPECT_EQ(dlg.color(), QColor(12, 34, 56));
}

TEST(TodayForm, TypedTextIsSavedSoonAfterTypingAndOnEveryEnding)
{
    Note n;
    n.dir.writeFile(QStringLiteral("Config/Today.txt"), "\xEF\xBB\xBF" "old\r\n");
    TTodayForm form(n.ctx);
    EXPECT_TRUE(form.SaveNote()); // nothing read yet: the design text never replaces the file
    EXPECT_EQ(n.todayFile(), QStringLiteral("old\r\n"));
    form.show();
    EXPECT_FALSE(form.SaveTimer->isActive());
    form.Memo1->setPlainText(QStringLiteral("新的\n一天"));
    EXPECT_TRUE(form.SaveTimer->isActive()); // restarted on every change
    EXPECT_TRUE(form.SaveTimer->isSingleShot());
    EXPECT_EQ(form.SaveTimer->interval(), 2000);
    EXPECT_TRUE(form.SaveNote()); // what the timer, an exit or a shutdown calls
    EXPECT_FALSE(form.SaveTimer->isActive());
    EXPECT_EQ(n.dir.readFile(QStringLiteral("Config/Today.txt")), QByteArray("\xEF\xBB\xBF") + QStringLiteral("新的\r\n一天\r\n").toUtf8());
    EXPECT_EQ(n.font("Height", "Formh"), QString::number(form.height()));
    EXPECT_EQ(n.font("Height", "Panelh"), QString::number(form.AdvSmoothPanel1->height()));
    EXPECT_EQ(n.font("Height", "Memoh"), QString::number(form.Memo1->height()));

    // 关闭显示 then 桌面悬浮: the same text, read back from the file
    form.Memo1->setPlainText(QStringLiteral("关前写的"));
    form.N2->trigger();
    EXPECT_FALSE(form.isVisible());
    form.Memo1->clear();
    form.ShowNote();
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("关前写的"));
}

TEST(TodayForm, MissingTextFileIsCreatedOnSave)
{
    Note n;
    TTodayForm form(n.ctx);
    form.show();
    form.Memo1->setPlainText(QStringLiteral("第一行"));
    ASSERT_TRUE(form.SaveNote());
    EXPECT_EQ(n.dir.readFile(QStringLiteral("Config/Today.txt")), QStringLiteral("第一行\r\n").toUtf8());
}

TEST(TodayForm, AutosaveWaitsForAPauseButNotForever)
{
    EXPECT_EQ(NextSaveDelay(0), 2000);
    EXPECT_EQ(NextSaveDelay(7000), 2000);
    EXPECT_EQ(NextSaveDelay(8500), 1500);
    EXPECT_EQ(NextSaveDelay(12000), 0);

    Note n;
    n.dir.writeFile(QStringLiteral("Config/Today.txt"), "old\r\n");
    TTodayForm form(n.ctx);
    // Scaled down: typing never rests as long as the idle time, so only the upper bound
    // can save while it goes on.
    form.SaveIdleMs = 1500;
    form.SaveMaxMs = 300;
    form.show();
    QElapsedTimer t;
    t.start();
    bool savedWhileTyping = false;
    while (t.elapsed() < 5000 && !savedWhileTyping) {
        QTest::keyClick(form.Memo1, Qt::Key_A);
        QTest::qWait(30);
        savedWhileTyping = n.todayFile().startsWith(QStringLiteral("a"));
    }
    EXPECT_TRUE(savedWhileTyping);
    // And the last keys once typing rests.
    QTest::keyClick(form.Memo1, Qt::Key_Z);
    QTRY_COMPARE_WITH_TIMEOUT(n.todayFile().contains(QLatin1Char('z')), true, 5000);
    EXPECT_FALSE(form.unsaved());
}

namespace {
// Makes every write under Config fail (a file where the folder was), even for root.
struct BrokenConfig {
    const TestProgramDir &dir;
    explicit BrokenConfig(const TestProgramDir &d) : dir(d)
    {
        QDir().rename(dir.file(QStringLiteral("Config")), dir.file(QStringLiteral("Config.away")));
        dir.writeFile(QStringLiteral("Config"), "not a folder");
    }
    ~BrokenConfig()
    {
        QFile::remove(dir.file(QStringLiteral("Config")));
        QDir().rename(dir.file(QStringLiteral("Config.away")), dir.file(QStringLiteral("Config")));
    }
};
} // namespace

TEST(TodayForm, AFailedSaveIsShownKeepsTheTextAndAsksOrFallsBack)
{
    Note n;
    QTemporaryDir home;
    n.dir.writeFile(QStringLiteral("Config/Today.txt"), "old\r\n");
    QStringList asked, told;
    auto rig = [&](TTodayForm &f) {
        f.FallbackFolder = home.path();
        f.AskQuitAnyway = [&](const QString &q) {
            asked << q;
            return false;
        };
        f.Inform = [&](const QString &m) { told << m; };
    };
    {
        TTodayForm form(n.ctx);
        rig(form);
        form.show();
        EXPECT_FALSE(form.UnsavedMark->isVisible());
        {
            BrokenConfig broken(n.dir);
            form.Memo1->setPlainText(QStringLiteral("不能丢的话"));
            EXPECT_FALSE(form.SaveNote());
            EXPECT_TRUE(form.UnsavedMark->isVisible());
            EXPECT_EQ(qobject_cast<QLabel *>(form.UnsavedMark)->text(), QStringLiteral("未保存"));
            EXPECT_TRUE(form.unsaved());

            // 关闭显示 and 桌面悬浮: the words are still there, not the old file.
            told.clear();
            form.N2->trigger();
            EXPECT_EQ(told.size(), 1);
            form.ShowNote();
            EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("不能丢的话"));
            EXPECT_TRUE(form.UnsavedMark->isVisible());

            // A quit asks; "no" keeps the program.
            EXPECT_FALSE(form.ConfirmQuit());
            EXPECT_EQ(asked, QStringList{QStringLiteral("记事未能保存，仍要退出吗？")});

            // Logout and shutdown cannot ask: the words go to the fallback file in the home folder.
            EXPECT_FALSE(form.SaveForEnd());
            const QString fallback = form.lastFallbackFile();
            ASSERT_FALSE(fallback.isEmpty());
            EXPECT_TRUE(QFileInfo(fallback).fileName().startsWith(QStringLiteral("青雀日程助手-未保存记事-")));
            EXPECT_EQ(QFileInfo(fallback).absolutePath(), QDir(home.path()).absolutePath());
            QFile f(fallback);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QStringLiteral("不能丢的话\r\n").toUtf8());
        }
        EXPECT_EQ(n.todayFile(), QStringLiteral("old\r\n"));
        // Once the folder is back, the next save goes through and the mark goes.
        EXPECT_TRUE(form.SaveNote());
        EXPECT_FALSE(form.UnsavedMark->isVisible());
        EXPECT_EQ(n.todayFile(), QStringLiteral("不能丢的话\r\n"));
    }
    // The next start says where the words went, once.
    told.clear();
    {
        TTodayForm form(n.ctx);
        rig(form);
        form.show();
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(QStringLiteral("青雀日程助手-未保存记事-")));
    }
    {
        TTodayForm form(n.ctx);
        rig(form);
        form.show();
        EXPECT_EQ(told.size(), 1);
    }
}

TEST(TodayForm, AFileThatCannotBeReadWithoutLossIsNeverWrittenBack)
{
    Note n;
    const QByteArray damaged = QStringLiteral("今日日程").toUtf8() + "\xE6" + QStringLiteral("：开会，写报告\r\n").toUtf8();
    n.dir.writeFile(QStringLiteral("Config/Today.txt"), damaged);
    QStringList told;
    TTodayForm form(n.ctx);
    form.Inform = [&](const QString &m) { told << m; };
    form.show();
    EXPECT_TRUE(form.Memo1->toPlainText().startsWith(QStringLiteral("今日日程"))); // shown as UTF-8
    form.Memo1->appendPlainText(QStringLiteral("加一行"));
    ASSERT_TRUE(form.SaveNote());
    form.Memo1->appendPlainText(QStringLiteral("再加一行"));
    ASSERT_TRUE(form.SaveNote());
    EXPECT_EQ(n.dir.readFile(QStringLiteral("Config/Today.txt")), damaged);
    const QStringList side = QDir(n.dir.file(QStringLiteral("Config"))).entryList({QStringLiteral("Today-*.txt")});
    ASSERT_EQ(side.size(), 1);
    const QByteArray saved = n.dir.readFile(QStringLiteral("Config/") + side[0]);
    EXPECT_TRUE(saved.endsWith(QStringLiteral("加一行\r\n再加一行\r\n").toUtf8()));
    EXPECT_FALSE(saved.contains("\xE6\r")); // written as UTF-8 text, with the damage shown
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(side[0]));
}

TEST(TodayForm, EditsOfADamagedFileAreShownAndKeptInOneSideFileForAsLongAsTheDamageLasts)
{
    Note n;
    const QByteArray damaged = QStringLiteral("今日日程").toUtf8() + "\xE6" + QStringLiteral("：开会\r\n").toUtf8();
    n.dir.writeFile(QStringLiteral("Config/Today.txt"), damaged);
    QStringList told;
    const auto session = [&](const QString &more) {
        TTodayForm form(n.ctx);
        form.Inform = [&](const QString &m) { told << m; };
        form.show();
        const QString shown = form.Memo1->toPlainText();
        form.Memo1->appendPlainText(more);
        EXPECT_TRUE(form.SaveNote());
        return shown;
    };
    session(QStringLiteral("第一次"));
    n.clock.set(n.clock.now().addSecs(3600)); // later sessions, later days
    EXPECT_TRUE(session(QStringLiteral("第二次")).endsWith(QStringLiteral("第一次")));
    n.clock.set(n.clock.now().addDays(1));
    const QString third = session(QStringLiteral("第三次"));
    EXPECT_TRUE(third.endsWith(QStringLiteral("第一次\n第二次"))) << third.toStdString();
    EXPECT_EQ(n.dir.readFile(QStringLiteral("Config/Today.txt")), damaged);
    EXPECT_EQ(QDir(n.dir.file(QStringLiteral("Config"))).entryList({QStringLiteral("Today-*.txt")}).size(), 1);
    EXPECT_EQ(told.size(), 1); // told once for the damage

    // mended by the user: the file is the note again
    n.dir.writeFile(QStringLiteral("Config/Today.txt"), QStringLiteral("修好了\r\n").toUtf8());
    TTodayForm form(n.ctx);
    form.show();
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("修好了"));
}

// Today.txt that is a folder, a FIFO or a device: the note comes up at once, says the
// text is not kept, never touches the thing, and an ending that cannot ask puts the
// words in the fallback file; once the thing is gone, the next save makes the file.
TEST(TodayForm, ATextFileThatIsNotAPlainFileNeverBlocksAndLosesNothing)
{
    for (const char *kind : {"folder", "fifo", "device"}) {
        SCOPED_TRACE(kind);
        Note n;
        QTemporaryDir home;
        const QString path = n.dir.file(QStringLiteral("Config/Today.txt"));
        if (!MakeOddFile(path, QString::fromLatin1(kind))) {
            ASSERT_STREQ(kind, "device");
            continue; // no right to make a device here
        }
        QStringList told;
        TTodayForm form(n.ctx);
        form.FallbackFolder = home.path();
        form.Inform = [&](const QString &m) { told << m; };
        {
            FifoWatchdog watchdog(path, 3000);
            form.show();
            EXPECT_FALSE(watchdog.fired()) << "the note waited in open()";
        }
        EXPECT_TRUE(form.UnsavedMark->isVisible());
        EXPECT_TRUE(form.UnsavedMark->toolTip().contains(QStringLiteral("Today.txt")));

        QTest::keyClicks(form.Memo1, QStringLiteral("abc"));
        form.Memo1->setPlainText(QStringLiteral("不能丢的话"));
        EXPECT_FALSE(form.SaveNote());
        EXPECT_TRUE(form.unsaved());
        EXPECT_TRUE(form.UnsavedMark->isVisible());
        // Hidden and shown again (it reads the file again): the words stay.
        form.N2->trigger();
        EXPECT_EQ(told.size(), 1);
        {
            FifoWatchdog watchdog(path, 3000);
            form.ShowNote();
            EXPECT_FALSE(watchdog.fired());
        }
        EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("不能丢的话"));

        EXPECT_FALSE(form.SaveForEnd());
        const QString fallback = form.lastFallbackFile();
        ASSERT_FALSE(fallback.isEmpty());
        EXPECT_EQ(QFileInfo(fallback).absolutePath(), QDir(home.path()).absolutePath());
        QFile f(fallback);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QStringLiteral("不能丢的话\r\n").toUtf8());
        const QFileInfo still(path);
        EXPECT_TRUE(still.exists());
        EXPECT_FALSE(still.isFile());

        // The thing taken away: the text makes the file and the mark goes.
        if (still.isDir())
            ASSERT_TRUE(QDir().rmdir(path));
        else
            ASSERT_TRUE(QFile::remove(path));
        EXPECT_TRUE(form.SaveNote());
        EXPECT_FALSE(form.UnsavedMark->isVisible());
        EXPECT_EQ(n.todayFile(), QStringLiteral("不能丢的话\r\n"));
    }
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
