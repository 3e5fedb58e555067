/*
 * Tests TTaskEditorForm, the dialog that creates or changes one task of a chosen kind. It covers
 * the rows each kind has, how PrepareNew and PrepareChange fill the controls, the sound and
 * program rows, saving through the database, the lunar date row, the keyboard and window
 * placement. Each test builds an Editor, which makes a UiApp and a form through CreateTaskEditor.
 * It swaps the form's message box, wave player and file picker for hooks that record their
 * arguments. Results are judged by the recorded messages, the player's recorded calls, the main
 * config and the Task row count.
 */
#include "UiFixture.h"

#include "data/TaskVocabulary.h"
#include "editors/TaskEditorForm.h"
#include "editors/TypedDateTimeEdit.h"
#include "config/MainConfig.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSoundEffect>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Turns a UTF-16 literal into a QString, so expected captions can be written as u"..." literals.
QString S(const char16_t *s) { return QString::fromUtf16(s); }

// Finds a child by object name and returns nullptr when the form lacks that control; the tests use
// this to check that a row is absent.
template <class W>
W *child(QWidget *w, const char *name)
{
    return w->findChild<W *>(QString::fromLatin1(name));
}

// app is declared before form, so the form is destroyed first, while the context it was built from
// still exists.
struct Editor {
    UiApp app;
    std::unique_ptr<TTaskEditorForm> form;
    QStringList messages;
    QStringList waves;
    QString nextPick;
    QStringList filters;
    // connect is passed on to UiApp. False leaves the database unconnected, which is used to check
    // the connection-failure message.
    explicit Editor(int kind, bool connect = true) : app(connect)
    {
        form.reset(CreateTaskEditor(kind, app.ctx, nullptr));
        // These hooks replace the message box, wave playback and file dialog. nextPick is what the
        // picker returns, and an empty nextPick acts as a cancelled pick.
        form->showMessage = [this](const QString &m) { messages << m; };
        form->playWave = [this](const QString &f) { waves << f; };
        form->pickFile = [this](QWidget *, const QString &filter) {
            filters << filter;
            return nextPick;
        };
    }
};
} // namespace

TEST(TaskEditorForm, EachKindHasItsRows)
{
    // Each row describes one tab kind: the form's object name and size, the new-task title, the
    // captions of rows 4 and 5 and of button 4 (nullptr where the kind has no such row), whether
    // it has a content memo, and which repeat codes from 1 to 6 are visible. The countdown shows
    // only codes 1 and 3. The shutdown form is shorter, 426 by 177, and has no fourth or fifth row
    // and no memo.
    struct Case {
        int kind;
        const char *objectName;
        const char16_t *newTitle;
        QSize size;
        const char16_t *label4, *label5; // nullptr: no such row
        const char16_t *button4;
        bool memo;
        QList<int> repeats;
    } cases[] = {
        {Vocab::TabAlarm, "ClockForm", u"新建闹钟任务", {426, 286}, u"提醒声音", u"任务内容", u"试听", true, {1, 2, 3, 4, 5, 6}},
        {Vocab::TabSchedule, "TodaysetForm", u"新建日程任务", {426, 286}, u"提醒声音", u"任务内容", u"试听", true, {1, 2, 3, 4, 5, 6}},
        {Vocab::TabCountdown, "TimeForm", u"新建倒计时任务", {426, 286}, u"提醒声音", u"任务内容", u"试听", true, {1, 3}},
        {Vocab::TabProgram, "ExeForm", u"新建执行程序", {426, 286}, u"运行程序", u"运行方式", u"选择程序", false, {1, 2, 3, 4, 5, 6}},
        {Vocab::TabShutdown, "OffForm", u"新建关机任务", {426, 177}, nullptr, nullptr, nullptr, false, {1, 2, 3, 4, 5, 6}},
    };
    const char16_t *repeatCaptions[] = {u"单次", u"每小时", u"每天", u"每周", u"每月", u"每年"};
    for (const Case &c : cases) {
        Editor e(c.kind);
        TTaskEditorForm *f = e.form.get();
        SCOPED_TRACE(c.objectName);
        EXPECT_EQ(f->objectName(), QString::fromLatin1(c.objectName));
        EXPECT_EQ(f->size(), c.size);
        EXPECT_EQ(child<QLabel>(f, "sLabel1")->text(), S(u"任务标题"));
        EXPECT_EQ(child<QLabel>(f, "sLabel2")->text(), S(u"任务时间"));
        EXPECT_EQ(child<QLabel>(f, "sLabel3")->text(), S(u"循环方式"));
        EXPECT_EQ(child<QCheckBox>(f, "sCheckBox1")->text(), S(u"农历"));
        // Edit1 is hidden and starts at "0"; PrepareNew keeps its value, as the next test shows.
        EXPECT_EQ(child<QLineEdit>(f, "Edit1")->text(), QStringLiteral("0"));
        EXPECT_TRUE(child<QLineEdit>(f, "Edit1")->isHidden());
        EXPECT_EQ(child<QPushButton>(f, "Button1")->text(), S(u"确定"));
        EXPECT_EQ(child<QPushButton>(f, "Button2")->text(), S(u"取消"));
        EXPECT_TRUE(child<QPushButton>(f, "Button1")->isDefault());
        EXPECT_TRUE(child<QRadioButton>(f, "sRadioButton1")->isChecked());
        // Repeat button N has the object name sRadioButtonN for codes 1 to 6. All six exist on
        // every form, but only the kind's own codes are shown.
        for (int code = 1; code <= 6; ++code) {
            auto *b = f->findChild<QRadioButton *>(QStringLiteral("sRadioButton%1").arg(code));
            ASSERT_TRUE(b);
            EXPECT_EQ(b->text(), S(repeatCaptions[code - 1]));
            EXPECT_EQ(!b->isHidden(), c.repeats.contains(code)) << code;
        }
        auto *l4 = child<QLabel>(f, "sLabel4");
        auto *l5 = child<QLabel>(f, "sLabel5");
        ASSERT_EQ(l4 != nullptr, c.label4 != nullptr);
        ASSERT_EQ(l5 != nullptr, c.label5 != nullptr);
        if (c.label4) {
            EXPECT_EQ(l4->text(), S(c.label4));
            EXPECT_EQ(l5->text(), S(c.label5));
            EXPECT_EQ(child<QPushButton>(f, "Button4")->text(), S(c.button4));
            // The path field sEdit2 cannot be typed into; it is filled only through a pick.
            EXPECT_FALSE(child<QLineEdit>(f, "sEdit2")->isEnabled());
        } else {
            EXPECT_FALSE(child<QLineEdit>(f, "sEdit2"));
            EXPECT_FALSE(child<QPushButton>(f, "Button4"));
        }
        EXPECT_EQ(child<QPlainTextEdit>(f, "Memo1") != nullptr, c.memo);
        EXPECT_EQ(child<QPushButton>(f, "Button3") != nullptr, c.memo); // the sound row's ---
        // Only the program form has the show-mode buttons 7 to 9.
        EXPECT_EQ(child<QRadioButton>(f, "sRadioButton7") != nullptr, c.kind == Vocab::TabProgram);
        f->PrepareNew();
        EXPECT_EQ(f->windowTitle(), S(c.newTitle));
        // every control lies inside the client area
        for (QWidget *w : f->findChildren<QWidget *>())
            if (!w->isHidden() && w->parentWidget() == f) {
                // Only visible direct children are checked, each against the case's fixed size, so
                // a control placed outside the client area fails here.
                EXPECT_TRUE(QRect(QPoint(0, 0), c.size).contains(w->geometry())) << w->objectName().toStdString();
            }
    }
    // The show-mode buttons read 常规, 最小化 and 最大化, and 常规 is checked on a fresh program form.
    Editor exe(Vocab::TabProgram);
    EXPECT_EQ(child<QRadioButton>(exe.form.get(), "sRadioButton7")->text(), S(u"常规"));
    EXPECT_EQ(child<QRadioButton>(exe.form.get(), "sRadioButton8")->text(), S(u"最小化"));
    EXPECT_EQ(child<QRadioButton>(exe.form.get(), "sRadioButton9")->text(), S(u"最大化"));
    EXPECT_TRUE(child<QRadioButton>(exe.form.get(), "sRadioButton7")->isChecked());
}

TEST(TaskEditorForm, PrepareNewKeepsLunarKeyAndShowMode)
{
    Editor e(Vocab::TabProgram);
    TTaskEditorForm *f = e.form.get();
    f->sEdit1->setText(QStringLiteral("x"));
    f->sEdit2->setText(QStringLiteral("/bin/true"));
    f->sCheckBox1->setChecked(true);
    f->Edit1->setText(QStringLiteral("42"));
    f->sRadioButton9->setChecked(true);
    f->sRadioButton4->setChecked(true);
    // The clock is set to 03:04:05.678, so PrepareNew takes the date 2027-01-02 and rounds the
    // time up to 04:00:00, the next whole hour.
    e.app.clock.set(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5, 678)));
    // PrepareNew clears the title and path and resets the repeat to code 1, but keeps the lunar
    // box, Edit1 and the chosen show mode.
    f->PrepareNew();
    EXPECT_TRUE(f->sEdit1->text().isEmpty());
    EXPECT_TRUE(f->sEdit2->text().isEmpty());
    EXPECT_TRUE(f->sRadioButton1->isChecked());
    EXPECT_EQ(f->AdvDateTimePicker1->date(), QDate(2027, 1, 2));
    EXPECT_EQ(f->AdvDateTimePicker2->time(), QTime(4, 0, 0)); // the next whole hour: savable as shown
    EXPECT_TRUE(f->sCheckBox1->isChecked());
    EXPECT_EQ(f->Edit1->text(), QStringLiteral("42"));
    EXPECT_TRUE(f->sRadioButton9->isChecked());
}

TEST(TaskEditorForm, ChangeFillsTheControls)
{
    Editor e(Vocab::TabProgram);
    TTaskEditorForm *f = e.form.get();
    // Set beforehand to see what a repeat code outside 1..6 does, since the record's xhtype is 9.
    f->sRadioButton3->setChecked(true);
    // The fields, in order, are id, title, content, date, time, calendar, repeat code and show
    // mode. Calendar 农历 ticks the lunar box, and show mode 3 selects sRadioButton9.
    TaskEditor::TaskRecord r{QStringLiteral("9"), QStringLiteral("备份"), QStringLiteral("/usr/bin/backup"),
                             QStringLiteral("2027-03-04"), QStringLiteral("05:06:07"), S(u"农历"),
                             QStringLiteral("9"), QStringLiteral("3")};
    ASSERT_TRUE(f->PrepareChange(r));
    EXPECT_EQ(f->windowTitle(), S(u"修改执行程序"));
    EXPECT_EQ(f->Edit1->text(), QStringLiteral("9"));
    EXPECT_EQ(f->sEdit1->text(), S(u"备份"));
    EXPECT_EQ(f->sEdit2->text(), QStringLiteral("/usr/bin/backup"));
    EXPECT_TRUE(f->sCheckBox1->isChecked());
    EXPECT_TRUE(f->sRadioButton3->isChecked()); // a code outside 1..6 leaves the group
    EXPECT_TRUE(f->sRadioButton9->isChecked());
    EXPECT_EQ(f->AdvDateTimePicker1->date(), QDate(2027, 3, 4));
    EXPECT_EQ(f->AdvDateTimePicker2->time(), QTime(5, 6, 7));

    // A date not in yyyy-MM-dd form makes PrepareChange fail with an error text and fill nothing:
    // the title stays 备份 instead of taking the new one.
    r.date = QStringLiteral("03/04/2027");
    r.title = QStringLiteral("不该出现");
    QString error;
    EXPECT_FALSE(f->PrepareChange(r, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(f->sEdit1->text(), S(u"备份"));
}

TEST(TaskEditorForm, SoundRowShowsPicksAndPreviews)
{
    // Every sound editor offers the sounds the media player plays, wave first.
    const QString filter = S(u"Wav音频文件 (*.Wav *.wav *.WAV);;声音文件 (*.wav *.Wav *.WAV *.mp3 *.Mp3 *.MP3 "
                             u"*.ogg *.Ogg *.OGG *.flac *.Flac *.FLAC)");
    // wave marks the one case previewed through the playWave hook, a schedule form with a .wav
    // file. The alarm and countdown forms, and any non-wave file, go through the media player.
    struct Case {
        int kind;
        const char16_t *file;
        bool wave; // previewed without the media player
    } cases[] = {
        {Vocab::TabAlarm, u"Music/铃声 1.wav", false},
        {Vocab::TabCountdown, u"Music/铃声 1.wav", false},
        {Vocab::TabSchedule, u"Music/铃声 1.wav", true},
        {Vocab::TabSchedule, u"Music/铃声 2.MP3", false}, // the wave preview cannot play it
    };
    for (const Case &c : cases) {
        Editor e(c.kind);
        TTaskEditorForm *f = e.form.get();
        const QString dir = e.app.dir.path();
        // FormShow fills an empty sound path with Music/defult.wav, joined directly to the program
        // directory's path.
        f->FormShow();
        EXPECT_EQ(f->sEdit2->text(), dir + QStringLiteral("Music/defult.wav"));

        // A cancelled pick leaves the path unchanged and writes no ClockMusic entry to the main
        // config. The filter is still recorded, which shows the picker was opened.
        e.nextPick = QString(); // cancelled
        f->Button3Click();
        EXPECT_EQ(f->sEdit2->text(), dir + QStringLiteral("Music/defult.wav"));
        EXPECT_TRUE(ReadMainConfig(dir, QStringLiteral("Music"), QStringLiteral("ClockMusic"), {}).isEmpty());
        EXPECT_EQ(e.filters.value(0), filter);

        e.app.dir.writeFile(S(c.file), "RIFF");
        const QString picked = dir + S(c.file);
        e.nextPick = picked;
        // A real pick is shown in the field, saved under Music/ClockMusic in the main config, and
        // copied into ctx.vars.ClockMusicFile.
        f->Button3Click();
        EXPECT_EQ(f->sEdit2->text(), picked);
        EXPECT_EQ(ReadMainConfig(dir, QStringLiteral("Music"), QStringLiteral("ClockMusic"), {}), picked);
        EXPECT_EQ(e.app.ctx.vars.ClockMusicFile, picked); // the next reminder plays it

        // 取消 does not undo the pick: after the field is cleared, FormShow reads the saved choice
        // back.
        f->Button2Click(); // cancelled: the sound stays chosen
        f->sEdit2->clear();
        f->FormShow();
        EXPECT_EQ(f->sEdit2->text(), picked);

        // The expected media player sequence is Close, then File with the path, then Open, then
        // Play with the path.
        e.app.player.calls.clear();
        f->Button4Click();
        if (c.wave) {
            EXPECT_EQ(e.waves, QStringList{picked});
            EXPECT_TRUE(e.app.player.calls.isEmpty());
        } else {
            EXPECT_TRUE(e.waves.isEmpty());
            EXPECT_EQ(e.app.player.calls,
                      (QStringList{QStringLiteral("Close"), QStringLiteral("File ") + picked, QStringLiteral("Open"),
                                   QStringLiteral("Play ") + picked}));
        }
        // A missing file plays nothing.
        e.app.player.calls.clear();
        e.waves.clear();
        // A path to a file that does not exist produces no call on either route.
        f->sEdit2->setText(dir + QStringLiteral("Music/none.wav"));
        f->Button4Click();
        EXPECT_TRUE(e.app.player.calls.isEmpty());
        EXPECT_TRUE(e.waves.isEmpty());
    }
}

TEST(TaskEditorForm, CancelStopsThePlayerOnlyWhereThereIsASoundRow)
{
    // Kinds 0 to 4 cover every tab. 取消 closes the media player exactly where the kind has a sound
    // row, and always rejects the dialog.
    for (int kind = 0; kind <= 4; ++kind) {
        Editor e(kind);
        e.form->Button2Click();
        EXPECT_EQ(e.app.player.calls.contains(QStringLiteral("Close")), e.form->kind().hasSoundRow()) << kind;
        EXPECT_EQ(e.form->result(), QDialog::Rejected);
    }
    Editor noPlayer(Vocab::TabAlarm);
    // With MediaPlayer1 null, 取消 must not touch the player; the test passes if this call returns.
    noPlayer.app.ctx.MediaPlayer1 = nullptr;
    noPlayer.form->Button2Click(); // no player: nothing to stop
}

TEST(TaskEditorForm, APreviewStopsWhenTheEditorClosesByAnyPath)
{
    // Covers every way of closing, for each kind and file type. A .wav preview on the schedule
    // form runs through the wave hook; the others use the media player. One Close is expected if
    // the preview used the player or the path is 取消 or Esc, otherwise none. At least one stopWave
    // call is expected when the preview did not use the player.
    struct Case {
        const char *path;
        std::function<void(TTaskEditorForm *)> close;
        bool cancels; // 取消 closes the player as it always did, preview or not
    } cases[] = {
        {"确定", [](TTaskEditorForm *f) { f->Button1->click(); }, false},
        {"取消", [](TTaskEditorForm *f) { f->Button2->click(); }, true},
        {"Esc", [](TTaskEditorForm *f) { QTest::keyClick(f, Qt::Key_Escape); }, true},
        {"close box", [](TTaskEditorForm *f) { f->close(); }, false},
    };
    for (const Case &c : cases) {
        for (int kind : {Vocab::TabAlarm, Vocab::TabCountdown, Vocab::TabSchedule}) {
            for (const char *file : {"Music/a.wav", "Music/b.ogg"}) {
                Editor e(kind);
                int waveStops = 0;
                e.form->stopWave = [&] { ++waveStops; };
                e.app.dir.writeFile(QString::fromLatin1(file), "RIFF");
                TTaskEditorForm *f = e.form.get();
                f->PrepareNew();
                f->show();
                f->sEdit1->setText(QStringLiteral("试听"));
                f->sEdit2->setText(e.app.dir.file(QString::fromLatin1(file)));
                f->Button4Click();
                // Whether the preview went to the player is read before the call list is cleared,
                // so the later count holds only calls made by closing.
                const bool onPlayer = !e.app.player.calls.isEmpty();
                e.app.player.calls.clear();
                c.close(f);
                EXPECT_FALSE(f->isVisible()) << c.path << kind << file;
                EXPECT_EQ(e.app.player.calls.count(QStringLiteral("Close")), onPlayer || c.cancels ? 1 : 0)
                    << c.path << kind << file;
                EXPECT_GE(waveStops, onPlayer ? 0 : 1) << c.path << kind << file;
            }
        }
    }
    // Closed without a preview, or after the player was given to another sound: the player is left alone.
    Editor quiet(Vocab::TabAlarm);
    // Closing without any preview makes no player call at all.
    quiet.form->show();
    quiet.form->close();
    EXPECT_TRUE(quiet.app.player.calls.isEmpty());
    Editor moved(Vocab::TabAlarm);
    moved.app.dir.writeFile(QStringLiteral("Music/a.wav"), "RIFF");
    moved.form->show();
    moved.form->sEdit2->setText(moved.app.dir.file(QStringLiteral("Music/a.wav")));
    moved.form->Button4Click();
    // Once the player has been given another file, it no longer holds this form's sound, so
    // closing leaves it alone.
    moved.app.player.setFileName(moved.app.dir.file(QStringLiteral("Music/defult.wav")));
    moved.app.player.calls.clear();
    moved.form->close();
    EXPECT_TRUE(moved.app.player.calls.isEmpty());
}

TEST(TaskEditorForm, ProgramPickFillsThePath)
{
    Editor e(Vocab::TabProgram);
    // A path with non-ASCII text and a space goes into sEdit2 exactly as returned; the empty pick
    // that follows keeps it.
    e.nextPick = QStringLiteral("/opt/工具/run me");
    e.form->Button4Click();
    EXPECT_EQ(e.form->sEdit2->text(), QStringLiteral("/opt/工具/run me"));
    e.nextPick.clear();
    e.form->Button4Click();
    EXPECT_EQ(e.form->sEdit2->text(), QStringLiteral("/opt/工具/run me"));
    // The program pick does not touch the ClockMusic setting that the sound pick writes.
    EXPECT_TRUE(ReadMainConfig(e.app.dir.path(), QStringLiteral("Music"), QStringLiteral("ClockMusic"), {}).isEmpty());
}

TEST(TaskEditorForm, SaveReloadsAndCloses)
{
    Editor e(Vocab::TabAlarm);
    TTaskEditorForm *f = e.form.get();
    // The alarm tab list is opened first so the test can see the save reload it; RecordCount
    // counts the rows after that reload.
    e.app.dm.ADOClock.SetSQL(Statements::TabList(0, Vocab::TabAlarm));
    e.app.dm.ADOClock.Open();
    // PrepareNew at the test clock's 10:30 gives 11:00:00. With repeat code 3, the row's tasktime
    // is stored as 每天 11:00:00.
    f->PrepareNew();
    f->show();
    f->sEdit1->setText(QStringLiteral("喝水"));
    f->Memo1->setPlainText(QStringLiteral("一杯\n两杯"));
    f->sRadioButton3->setChecked(true);
    f->Button1Click();
    EXPECT_TRUE(e.messages.isEmpty()) << e.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(e.app.list.ActiveTaskCount(), 1);
    EXPECT_EQ(e.app.dm.ADOClock.RecordCount(), 1);
    // The line break in the memo survives the save.
    EXPECT_EQ(e.app.dm.ADOClock.FieldAsString(QStringLiteral("taskmemo")), QStringLiteral("一杯\n两杯"));
    EXPECT_EQ(e.app.dm.ADOClock.FieldAsString(QStringLiteral("tasktime")), S(u"每天 11:00:00"));

    // Refusals keep the dialog open; an empty title takes the focus.
    f->PrepareNew();
    f->show();
    f->Memo1->setFocus();
    f->Button1Click();
    EXPECT_EQ(e.messages, QStringList{S(u"任务名称不能为空")});
    EXPECT_EQ(f->focusWidget(), f->sEdit1);
    EXPECT_TRUE(f->isVisible());
    f->sEdit1->setText(QStringLiteral("喝水"));
    f->Button1Click();
    EXPECT_EQ(e.messages.last(), S(u"已存在相同的任务标题"));
    f->sEdit1->setText(QStringLiteral("迟到"));
    f->AdvDateTimePicker2->setTime(QTime(10, 29, 59));
    f->Button1Click();
    EXPECT_EQ(e.messages.last(), S(u"单次循环的闹钟时间必须大于现在时间"));
    EXPECT_TRUE(f->isVisible());
    // Still only the single row from the first save.
    EXPECT_EQ(e.app.count(), 1);
    f->hide();

    // Without a database connection, the save stops at the connection check and shows no other
    // message.
    Editor offline(Vocab::TabAlarm, false);
    offline.form->PrepareNew();
    offline.form->sEdit1->setText(QStringLiteral("x"));
    offline.form->Button1Click();
    EXPECT_EQ(offline.messages, QStringList{S(u"数据库连接失败!")});
}

TEST(TaskEditorForm, DateLabelFollowsTheDateAndTheCalendar)
{
    for (int kind : {Vocab::TabAlarm, Vocab::TabShutdown}) {
        Editor e(kind);
        TTaskEditorForm *f = e.form.get();
        QLabel *label = child<QLabel>(f, "LunarLabel");
        ASSERT_TRUE(label);
        f->PrepareNew(); // 2026-12-11, solar
        f->sCheckBox1->setChecked(false);
        // With the lunar box clear, the picked date is solar and the label names only its lunar
        // day. When the box is ticked, the picked date is read as lunar and the label adds the
        // solar date; here both routes reach the same day.
        f->AdvDateTimePicker1->setDate(QDate(2026, 12, 12));
        EXPECT_EQ(label->text(), S(u"农历二〇二六年冬月初四"));
        f->sCheckBox1->setChecked(true);
        f->AdvDateTimePicker1->setDate(QDate(2026, 11, 4));
        EXPECT_EQ(label->text(), S(u"农历二〇二六年冬月初四 · 公历 2026-12-12"));
        // the label sits below the date row, clear of the rows around it
        EXPECT_GE(label->geometry().top(), f->AdvDateTimePicker1->geometry().bottom());
        EXPECT_LT(label->geometry().bottom(), f->sRadioButton1->geometry().top());

        // A day the lunar month lacks is named and refused.
        f->sEdit1->setText(QStringLiteral("腊月三十"));
        f->sRadioButton1->setChecked(true); // once: the day must exist
        // Lunar 2014-01-30 does not exist, and the label says so. With repeat once, saving is
        // refused with the same text and no row is written.
        f->AdvDateTimePicker1->setDate(QDate(2014, 1, 30));
        EXPECT_EQ(label->text(), S(u"该农历日期不存在"));
        f->Button1Click();
        EXPECT_EQ(e.messages, QStringList{S(u"该农历日期不存在")});
        EXPECT_EQ(e.app.count(), 0);
        // With repeat code 6 and lunar 2014-12-30, the save goes through with no new message and
        // adds one row.
        f->sRadioButton6->setChecked(true);
        f->AdvDateTimePicker1->setDate(QDate(2014, 12, 30));
        f->Button1Click();
        EXPECT_EQ(e.messages.size(), 1) << e.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(e.app.count(), 1);
    }
}

TEST(TaskEditorForm, LunarDateIsTypedSoThatSecondMonthThirtyCanBeChosen)
{
    Editor e(Vocab::TabAlarm);
    TTaskEditorForm *f = e.form.get();
    f->PrepareNew();
    f->show();
    f->sCheckBox1->setChecked(false);
    // Ticking the lunar box swaps the date picker for LunarDateEdit, a typed field that starts
    // from the picker's date.
    EXPECT_TRUE(f->AdvDateTimePicker1->isVisible());
    EXPECT_FALSE(f->LunarDateEdit->isVisible());
    f->sCheckBox1->setChecked(true);
    EXPECT_FALSE(f->AdvDateTimePicker1->isVisible());
    EXPECT_TRUE(f->LunarDateEdit->isVisible());
    EXPECT_EQ(f->LunarDateEdit->text(), QStringLiteral("2026-12-11")); // follows the picker
    f->LunarDateEdit->clear();
    // Typing digits alone gets the separators inserted. 2014-02-30, which QDate cannot hold, is
    // accepted as a lunar day, and the label gives its solar date, 2014-03-30.
    QTest::keyClicks(f->LunarDateEdit, QStringLiteral("20140230"));
    EXPECT_EQ(f->LunarDateEdit->text(), QStringLiteral("2014-02-30"));
    EXPECT_EQ(f->LunarLabel->text(), S(u"农历二〇一四年二月三十 · 公历 2014-03-30"));
    f->sEdit1->setText(QStringLiteral("二月三十"));
    f->sRadioButton6->setChecked(true);
    f->Button1Click();
    EXPECT_TRUE(e.messages.isEmpty()) << e.messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(e.app.count(), 1);

    // Opened for a change, the stored lunar day comes back as typed.
    TaskEditor::TaskRecord r{QStringLiteral("5"), QStringLiteral("二月三十"), QString(), QStringLiteral("2014-02-30"),
                             QStringLiteral("08:00:00"), S(u"农历"), QStringLiteral("6"), QString()};
    // The box is cleared first, so the tick after PrepareChange comes from the record's calendar
    // field.
    f->sCheckBox1->setChecked(false);
    ASSERT_TRUE(f->PrepareChange(r));
    EXPECT_TRUE(f->sCheckBox1->isChecked());
    EXPECT_EQ(f->LunarDateEdit->text(), QStringLiteral("2014-02-30"));
    EXPECT_EQ(f->input().lunarDate, (DateCn::LunarDate{2014, 2, 30, false}));
    // A solar pick typed here moves the picker too.
    f->LunarDateEdit->setText(QStringLiteral("2026-10-01"));
    EXPECT_EQ(f->AdvDateTimePicker1->date(), QDate(2026, 10, 1));
    f->LunarDateEdit->setText(QStringLiteral("2026-13-01"));
    EXPECT_EQ(f->LunarLabel->text(), S(u"该农历日期不存在"));
    f->hide();
}

TEST(TaskEditorForm, LeapBoxOfferedWhereTheYearHasThatLeapMonth)
{
    Editor e(Vocab::TabAlarm);
    TTaskEditorForm *f = e.form.get();
    f->PrepareNew();
    f->show();
    f->sCheckBox1->setChecked(false);
    // The 闰 box is shown only while the lunar box is ticked.
    EXPECT_FALSE(f->LeapCheckBox->isVisible());
    f->sCheckBox1->setChecked(true);
    EXPECT_TRUE(f->LeapCheckBox->isVisible());
    EXPECT_EQ(f->LeapCheckBox->text(), S(u"闰"));

    // The box is enabled only when the typed year has a leap month matching the typed month: 2021
    // has none, and 2020 has a leap month 4. Ticking it moves lunar 2020-04-15 from solar
    // 2020-05-07 to 2020-06-06 and sets leap in input().lunarDate.
    f->LunarDateEdit->setText(QStringLiteral("2021-04-15")); // no leap month in 2021
    EXPECT_FALSE(f->LeapCheckBox->isEnabled());
    f->LunarDateEdit->setText(QStringLiteral("2020-04-15"));
    ASSERT_TRUE(f->LeapCheckBox->isEnabled());
    EXPECT_EQ(f->LunarLabel->text(), S(u"农历二〇二〇年四月十五 · 公历 2020-05-07"));
    f->LeapCheckBox->setChecked(true);
    EXPECT_EQ(f->LunarLabel->text(), S(u"农历二〇二〇年闰四月十五 · 公历 2020-06-06"));
    EXPECT_EQ(f->input().lunarDate, (DateCn::LunarDate{2020, 4, 15, true}));
    // Another month takes the offer, and the tick, back.
    f->LunarDateEdit->setText(QStringLiteral("2020-05-15"));
    EXPECT_FALSE(f->LeapCheckBox->isEnabled());
    EXPECT_FALSE(f->LeapCheckBox->isChecked());
    EXPECT_FALSE(f->input().lunarDate.leap);

    // A leap eleventh month in 2033 is saved with a yearly repeat.
    f->LunarDateEdit->setText(QStringLiteral("2033-11-11"));
    f->LeapCheckBox->setChecked(true);
    f->sEdit1->setText(QStringLiteral("闰冬月十一"));
    f->sRadioButton6->setChecked(true);
    f->Button1Click();
    EXPECT_TRUE(e.messages.isEmpty()) << e.messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(e.app.count(), 1);

    // Opened for a change, the stored leap mark ticks the box again.
    TaskEditor::TaskRecord r{QStringLiteral("5"), QStringLiteral("闰冬月十一"), QString(), QStringLiteral("2033-11L-11"),
                             QStringLiteral("08:00:00"), S(u"农历"), QStringLiteral("6"), QString()};
    f->LeapCheckBox->setChecked(false);
    f->LunarDateEdit->setText(QStringLiteral("2026-01-01"));
    ASSERT_TRUE(f->PrepareChange(r));
    EXPECT_EQ(f->LunarDateEdit->text(), QStringLiteral("2033-11-11"));
    EXPECT_TRUE(f->LeapCheckBox->isChecked());
    EXPECT_EQ(f->LunarLabel->text(), S(u"农历二〇三三年闰冬月十一 · 公历 2034-01-01"));
    EXPECT_EQ(f->input().lunarDate, (DateCn::LunarDate{2033, 11, 11, true}));

    // The longest label (a leap month, a term) and both boxes fit their places.
    f->LunarDateEdit->setText(QStringLiteral("2020-04-14"));
    f->LeapCheckBox->setChecked(true);
    EXPECT_EQ(f->LunarLabel->text(), S(u"农历二〇二〇年闰四月十四 · 公历 2020-06-05 · 芒种"));
    for (QWidget *w : {static_cast<QWidget *>(f->LunarLabel), static_cast<QWidget *>(f->sCheckBox1),
                       static_cast<QWidget *>(f->LeapCheckBox)})
        EXPECT_LE(w->sizeHint().width(), w->width()) << w->objectName().toStdString();
    EXPECT_LE(f->sCheckBox1->geometry().right(), f->LeapCheckBox->geometry().left());
    EXPECT_LE(f->LeapCheckBox->geometry().right(), f->width());
    f->hide();
}

TEST(TaskEditorForm, KeyboardSavesCancelsAndTabsInOrder)
{
    Editor e(Vocab::TabAlarm);
    TTaskEditorForm *f = e.form.get();
    QWidget owner;
    owner.setGeometry(60, 60, 644, 388); // wholly on the 800 x 600 test screen
    owner.show();
    // Keeping the window flags leaves the form a separate window while owner owns it. This lets
    // the test check that the form opens centred on its owner, within 2 pixels.
    f->setParent(&owner, f->windowFlags());
    f->PrepareNew();
    f->show();
    EXPECT_LE((f->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(f->focusWidget(), f->sEdit1);

    // Return in the title field saves through the default button and closes the dialog.
    QTest::keyClicks(f->sEdit1, QStringLiteral("enter"));
    QTest::keyClick(f->sEdit1, Qt::Key_Return);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(e.app.count(), 1);

    f->PrepareNew();
    f->show();
    QTest::keyClicks(f->sEdit1, QStringLiteral("no"));
    // Esc rejects the dialog and, like 取消, closes the media player; nothing is saved.
    QTest::keyClick(f->sEdit1, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->result(), QDialog::Rejected);
    EXPECT_TRUE(e.app.player.calls.contains(QStringLiteral("Close")));
    EXPECT_EQ(e.app.count(), 1);

    // Enter in the content box is a line break; Ctrl+Enter saves from there.
    f->PrepareNew();
    f->show();
    f->sEdit1->setText(QStringLiteral("多行"));
    f->Memo1->setFocus();
    QTest::keyClicks(f->Memo1, QStringLiteral("a"));
    QTest::keyClick(f->Memo1, Qt::Key_Return);
    QTest::keyClicks(f->Memo1, QStringLiteral("b"));
    EXPECT_TRUE(f->isVisible());
    // Plain Return in the memo only added a line; Ctrl+Return saved, bringing the count to 2.
    QTest::keyClick(f->Memo1, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(e.app.count(), 2);

    // Tab order follows the rows.
    QList<QWidget *> chain;
    // Walks the focus chain from the title field, keeping visible, tab-focusable widgets of this
    // window. The cap of 100 ends the walk if the chain never returns to its start.
    QWidget *w = f->sEdit1;
    do {
        if (w->isVisibleTo(f) && (w->focusPolicy() & Qt::TabFocus) && w->window() == f)
            chain << w;
        w = w->nextInFocusChain();
    } while (w != f->sEdit1 && chain.size() < 100);
    const QList<QWidget *> order = {f->sEdit1,   f->AdvDateTimePicker1, f->AdvDateTimePicker2, f->sCheckBox1,
                                    f->sRadioButton1, f->Button3,        f->Button4,           f->Memo1,
                                    f->Button1,  f->Button2};
    // Each listed widget must come later in the chain than the one before it; a widget missing
    // from the chain has index -1 and fails.
    int last = -1;
    for (QWidget *x : order) {
        const int i = int(chain.indexOf(x));
        EXPECT_GT(i, last) << x->objectName().toStdString();
        last = i;
    }
    // Detached before owner goes out of scope, because the form is owned by the fixture's
    // unique_ptr.
    f->setParent(nullptr);
}

TEST(TaskEditorForm, AwkwardTextsRoundTrip)
{
    Editor e(Vocab::TabSchedule);
    TTaskEditorForm *f = e.form.get();
    // The texts hold quotes and a backslash, line breaks, a character outside the basic plane, and
    // 10000 characters.
    const QString texts[] = {QStringLiteral("a'b\"c\\d"), QStringLiteral("x\ny\nz"), S(u"🙂日程"),
                             QString(10000, QLatin1Char('w'))};
    for (const QString &t : texts) {
        f->PrepareNew();
        // The title is a single line, so line breaks become spaces there; the memo gets the text
        // unchanged.
        f->sEdit1->setText(t.left(10000).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        f->Memo1->setPlainText(t);
        f->Button1Click();
        ASSERT_TRUE(e.messages.isEmpty()) << e.messages.join(QLatin1Char('|')).toStdString();
        TQuery &q = e.app.dm.ADO2;
        // The newest row by id is the one just saved. It returns to the form through
        // RecordFromQuery and PrepareChange after the fields are cleared, so matching texts can
        // only have come from the database.
        q.SetSQL(QStringLiteral("select * from task order by id desc"));
        q.Open();
        const TaskEditor::TaskRecord r = TaskEditor::RecordFromQuery(q);
        f->sEdit1->clear();
        f->Memo1->clear();
        ASSERT_TRUE(f->PrepareChange(r));
        EXPECT_EQ(f->Memo1->toPlainText(), t);
        EXPECT_EQ(f->sEdit1->text(), QString(t).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
}

TEST(TaskEditorForm, ScheduleWavePreviewRunsOnTheRealBackend)
{
    UiApp app;
    // Built without the Editor hooks, so the preview uses the form's own sound playback and leaves
    // a QSoundEffect child to inspect.
    std::unique_ptr<TTaskEditorForm> f(CreateTaskEditor(Vocab::TabSchedule, app.ctx, nullptr));
    // A short silent PCM wave, made here.
    QByteArray wav;
    // Little-endian writers for the WAV header fields.
    auto u32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) wav.append(char((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](quint16 v) { wav.append(char(v & 0xff)).append(char(v >> 8)); };
    const quint32 samples = 800;
    // Writes the standard 44-byte RIFF header: a chunk size of 36 plus the data, a 16-byte fmt
    // block for PCM (format 1), one channel, 8000 samples per second, 16000 bytes per second, and
    // 2-byte frames of 16 bits. Then come 1600 bytes of silent data: 800 samples at 8000 Hz, or
    // 0.1 s.
    wav.append("RIFF");
    u32(36 + samples * 2);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    wav.append("data");
    u32(samples * 2);
    wav.append(QByteArray(int(samples * 2), '\0'));
    app.dir.writeFile(QStringLiteral("Music/silence.wav"), wav);
    f->sEdit2->setText(app.dir.file(QStringLiteral("Music/silence.wav")));
    f->Button4Click(); // returns at once
    f->Button2Click(); // 取消 stops it and the media player
    // 取消 stops the wave itself, so the media player sees only its Close.
    EXPECT_EQ(app.player.calls, QStringList{QStringLiteral("Close")});
    auto *wave = f->findChild<QSoundEffect *>();
    ASSERT_TRUE(wave);
    EXPECT_FALSE(wave->isPlaying());
    // Lets pending sound events run before the form is destroyed.
    QCoreApplication::processEvents();
}

TEST(TaskEditorForm, TypedDatesAndTimesAreTakenAsTyped)
{
    Editor e(Vocab::TabAlarm);
    e.form->PrepareNew(); // 2026-12-11 10:30:00
    e.form->show();
    QDateEdit *date = e.form->AdvDateTimePicker1;
    QTimeEdit *time = e.form->AdvDateTimePicker2;
    // Each case types into one field, leaves it for the title field, and checks the text the field
    // then shows.
    struct Case {
        bool selectAll;   // select the whole field first, or leave the caret at its start
        QAbstractSpinBox *field;
        const char *typed;
        const char *shown; // the field's text after leaving it
    } cases[] = {
        {true, time, "09:15:00", "09:15:00"},
        {false, time, "23:59:58", "23:59:58"},
        {true, time, "091500", "09:15:00"}, // the separators may be left out
        {true, date, "2027-03-05", "2027-03-05"},
        {false, date, "2028-02-29", "2028-02-29"},
        {true, date, "20310102", "2031-01-02"},
        {true, date, "2027-2-3", "2027-02-03"}, // a separator moves on to the next part
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        c.field->setFocus();
        auto *line = c.field->findChild<QLineEdit *>();
        ASSERT_TRUE(line);
        if (c.selectAll)
            c.field->selectAll();
        else
            line->setCursorPosition(0);
        QTest::keyClicks(c.field, QString::fromLatin1(c.typed));
        e.form->sEdit1->setFocus(); // leaving the field
        QCoreApplication::processEvents();
        EXPECT_EQ(line->text(), QString::fromLatin1(c.shown));
    }
    // The last case for each field sets its final value: 09:15:00 for the time and 2027-02-03 for
    // the date.
    EXPECT_EQ(time->time(), QTime(9, 15, 0));
    EXPECT_EQ(date->date(), QDate(2027, 2, 3));
    e.form->hide();
}

TEST(TaskEditorForm, ImpossibleTypedDatesAndTimesKeepTheDialogOpenAndSaveNothing)
{
    Editor e(Vocab::TabAlarm);
    // Each impossible value must bring exactly one message naming the typed text, keep the dialog
    // open with that text still shown and the field focused, and save no row. The third case
    // presses 确定 with the mouse instead of Enter.
    struct Case {
        QAbstractSpinBox *field;
        const char *typed;
        const char16_t *message;
        bool pressOk; // 确定 with the mouse; otherwise Enter in the field
    } cases[] = {
        {e.form->AdvDateTimePicker1, "2027-04-31", u"“2027-04-31”不是有效的日期", false},
        {e.form->AdvDateTimePicker2, "25:61:00", u"“25:61:00”不是有效的时间", false},
        {e.form->AdvDateTimePicker1, "2027-02-30", u"“2027-02-30”不是有效的日期", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        e.form->PrepareNew();
        e.form->sEdit1->setText(QStringLiteral("起床"));
        e.form->repeatButton(3)->setChecked(true); // 每天: the time alone would be savable
        e.form->show();
        e.messages.clear();
        auto *line = c.field->findChild<QLineEdit *>();
        c.field->setFocus();
        c.field->selectAll();
        QTest::keyClicks(c.field, QString::fromLatin1(c.typed));
        if (c.pressOk)
            QTest::mouseClick(e.form->Button1, Qt::LeftButton);
        else
            QTest::keyClick(c.field, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(e.messages, QStringList{S(c.message)});
        EXPECT_TRUE(e.form->isVisible()); // the dialog stays open
        EXPECT_EQ(line->text(), QString::fromLatin1(c.typed)); // what was typed stays shown
        EXPECT_EQ(e.form->focusWidget(), c.field);
        EXPECT_EQ(e.app.count(), 0); // nothing saved
        e.form->hide();
    }
}

TEST(TaskEditorForm, ArrowKeysStepWhatIsShown)
{
    Editor e(Vocab::TabAlarm);
    e.form->PrepareNew(); // 2026-12-11
    e.form->show();
    QDateEdit *date = e.form->AdvDateTimePicker1;
    auto *line = date->findChild<QLineEdit *>();
    date->setFocus();
    line->setCursorPosition(0);
    // Typed over the year with the caret at its start and nothing selected. The arrow must step
    // from 2030, the text shown, rather than from the stored 2026.
    QTest::keyClicks(date, QStringLiteral("2030"));
    line->setCursorPosition(2); // in the year
    date->setCurrentSection(QDateTimeEdit::YearSection);
    QTest::keyClick(date, Qt::Key_Up);
    EXPECT_EQ(date->date().year(), 2031); // the typed year, one up
    e.form->hide();
}

TEST(TaskEditorForm, OpensWhollyOnItsOwnersScreen)
{
    Editor e(Vocab::TabAlarm);
    TTaskEditorForm *f = e.form.get();
    QWidget owner;
    owner.setGeometry(500, 400, 644, 388); // partly beyond the 800 x 600 test screen
    owner.show();
    f->setParent(&owner, f->windowFlags());
    f->PrepareNew();
    f->show();
    const QRect avail = owner.screen()->availableGeometry();
    // The owner reaches 1144 by 788, past the 800 by 600 screen, so centring on it would put the
    // dialog partly off screen. The frame must lie inside the available area.
    EXPECT_TRUE(avail.contains(f->frameGeometry())) << f->frameGeometry().x() << "," << f->frameGeometry().y();
    f->hide();
    f->setParent(nullptr); // the fixture owns it
}
