/*
 * Drives the main form's task tabs through its widgets: each tab kind has a filter drop-down, a
 * grid and 新建/修改/删除 buttons, and there is also the home grid, MainStringGrid. The Tabs fixture
 * runs its seed before TMainForm is built, so the tabs first load with those rows. It then
 * replaces the form's prompts showEditor, tabMessage and askDelete with recorders and calls
 * WireMainForm. Hooks such as whileShown and answerDelete must be set before the click that
 * triggers them. kTabs maps each tab kind to the object names that findChild looks up. Tests
 * click, double-click and press keys with QTest, then check grids, button states, editor titles
 * and database fields.
 */
#include "UiFixture.h"

#include "app/ProgramWiring.h"
#include "data/TaskVocabulary.h"
#include "editors/TaskEditorForm.h"
#include "editors/TaskGridModel.h"
#include "mainwindow/MainUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {
// Converts a UTF-16 literal to a QString.
QString S(const char16_t *s) { return QString::fromUtf16(s); }

// The fixture holds an app and its form; the lists collect each prompt the form raises so tests
// can count and compare them.
struct Tabs {
    UiApp app;
    // Runs inside create() before the form is built, so the rows already exist when the tabs first
    // load.
    std::function<void()> seed;
    std::unique_ptr<TMainForm> form;
    QList<TTaskEditorForm *> shown;
    QStringList titles;
    QStringList messages;
    QStringList asked;        // titles 删除 asked about
    bool answerDelete = true; // the user's answer: 删除 (true) or 取消
    std::function<void(TTaskEditorForm *)> whileShown; // what the user does in the editor
    // The order is fixed: seed first, then the form, then the prompt replacements, and
    // WireMainForm last.
    void create()
    {
        if (seed)
            seed();
        form = std::make_unique<TMainForm>(app.ctx);
        // Records the editor and its title instead of opening it, and runs whileShown so a test
        // can fill in and save the editor at the point it would be shown; 0 is returned as the
        // editor's result.
        form->prompts.showEditor = [this](TTaskEditorForm *e) {
            shown << e;
            titles << e->windowTitle();
            if (whileShown)
                whileShown(e);
            return 0;
        };
        form->prompts.tabMessage = [this](const QString &m) { messages << m; };
        // Records the asked title and returns answerDelete; true means 删除.
        form->prompts.askDelete = [this](const QString &title) {
            asked << title;
            return answerDelete;
        };
        WireMainForm(app.ctx, *form);
    }
    // A reminder's "修改" as the program sends it; true when the editor came up.
    bool edit(const QString &kind, const QString &id)
    {
        return app.ctx.editing().EditTask(kind, id);
    }
    template <class W>
    W *find(const char *name)
    {
        // Searches every descendant of the form by object name and returns nullptr when nothing
        // matches.
        return form->findChild<W *>(QString::fromLatin1(name));
    }
    QPushButton *button(const char *name) { return find<QPushButton>(name); }
};

// kind is the tab number; the strings are the object names of that tab's sheet, filter, grid,
// buttons and editor; scrollBars says whether the grid's bars are always on or always off.
struct TabNames {
    int kind;
    const char *sheet, *filter, *grid, *add, *edit, *del, *editor;
    bool scrollBars;
};
const TabNames kTabs[] = {
    {Vocab::TabSchedule, "sTabSheet2", "sComboBox2", "TodayStringGrid", "TodayaddButton", "TodayeditButton",
     "TodaydelButton", "TodaysetForm", true},
    {Vocab::TabAlarm, "sTabSheet3", "sComboBox1", "ClockStringGrid", "ClockaddButton", "ClockeditButton",
     "ClockdelButton", "ClockForm", false},
    {Vocab::TabProgram, "sTabSheet5", "sComboBox3", "ExeStringGrid", "ExeaddButton", "ExeeditButton",
     "ExedelButton", "ExeForm", true},
    {Vocab::TabShutdown, "sTabSheet6", "sComboBox4", "OffStringGrid", "OffaddButton", "OffeditButton",
     "OffdelButton", "OffForm", true},
    {Vocab::TabCountdown, "sTabSheet4", "sComboBox5", "TimeStringGrid", "TimeaddButton", "TimeeditButton",
     "TimedelButton", "TimeForm", false},
};
} // namespace

TEST(TaskTabs, EachTabHasItsFilterGridAndButtons)
{
    Tabs t;
    // Only the alarm tab gets a row, which lets the other tabs show the empty-tab state.
    t.seed = [&] { t.app.insert(Vocab::KindAlarm, QStringLiteral("闹")); };
    t.create();
    for (const TabNames &n : kTabs) {
        SCOPED_TRACE(n.grid);
        auto *sheet = t.find<QWidget>(n.sheet);
        auto *box = t.find<QComboBox>(n.filter);
        auto *grid = t.find<QTableView>(n.grid);
        ASSERT_TRUE(sheet && box && grid);
        EXPECT_EQ(box->parentWidget(), sheet);
        EXPECT_EQ(grid->parentWidget(), sheet);
        ASSERT_EQ(box->count(), 2);
        EXPECT_EQ(box->itemText(0), S(u"有效任务"));
        EXPECT_EQ(box->itemText(1), S(u"过期任务"));
        EXPECT_EQ(box->currentIndex(), 0);
        EXPECT_FALSE(box->isEditable()); // a plain drop-down
        EXPECT_EQ(t.button(n.add)->text(), S(u"新建"));
        EXPECT_EQ(t.button(n.edit)->text(), S(u"修改"));
        EXPECT_EQ(t.button(n.del)->text(), S(u"删除"));
        // 修改 and 删除 are enabled only on a tab that has rows.
        const bool hasRows = n.kind == Vocab::TabAlarm;
        EXPECT_EQ(t.button(n.edit)->isEnabled(), hasRows);
        EXPECT_EQ(t.button(n.del)->isEnabled(), hasRows);
        EXPECT_EQ(t.form->editorForKind(n.kind)->objectName(), QString::fromLatin1(n.editor));
        EXPECT_EQ(grid->model()->rowCount(), hasRows ? 1 : 0);
        EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        const Qt::ScrollBarPolicy bars = n.scrollBars ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
        EXPECT_EQ(grid->verticalScrollBarPolicy(), bars);
        EXPECT_EQ(grid->horizontalScrollBarPolicy(), bars);
        struct Col {
            const char16_t *header;
            int width;
        };
        // The countdown tab shows four of its eight columns; every other tab shows three.
        const QList<Col> cols = n.kind == Vocab::TabCountdown
            ? QList<Col>{{u"任务名称", 116}, {u"到期时间", 115}, {u"时间类型", 62}, {u"剩余时间", 119}}
            : QList<Col>{{u"任务名称", 188}, {u"到期时间", 154}, {u"时间类型", 68}};
        ASSERT_EQ(grid->model()->columnCount(), n.kind == Vocab::TabCountdown ? 8 : 3);
        // The due time takes the room it needs from the title (and the time left, then
        // the calendar word): together they fill what they always filled.
        int widths = 0, fitted = 0;
        for (int c = 0; c < cols.size(); ++c) {
            EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), S(cols[c].header));
            EXPECT_FALSE(grid->isColumnHidden(c));
            widths += cols[c].width;
            fitted += grid->columnWidth(c);
        }
        EXPECT_EQ(fitted, widths);
        for (int c = int(cols.size()); c < grid->model()->columnCount(); ++c)
            EXPECT_TRUE(grid->isColumnHidden(c));
        // Right of x 433 and below y 233 the web panels live.
        for (QWidget *w : sheet->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!w->isHidden() && !w->objectName().endsWith(QLatin1String("Clip"))) { // web panels' own clips
                EXPECT_LE(w->geometry().right(), 432) << w->objectName().toStdString();
                EXPECT_LE(w->geometry().bottom(), 232) << w->objectName().toStdString();
            }
    }
    EXPECT_EQ(t.button("OpenButton")->text(), S(u"桌面悬浮"));
    EXPECT_EQ(t.button("OpenButton")->parentWidget(), t.find<QWidget>("sTabSheet2"));
    // tab(4) is the countdown tab, and its model writes remaining time into column 3.
    EXPECT_EQ(t.form->tab(4)->grid(), t.find<QTableView>("TimeStringGrid"));
    EXPECT_EQ(t.form->tab(4)->model()->textColumn(), 3);
}

// Every list shows an overdue one-shot task's due time whole, mark included, and its
// columns still fit the grid (also run at QT_SCALE_FACTOR=2, see CMakeLists.txt).
TEST(TaskTabs, DueTimesAreReadInFull)
{
    Tabs t;
    // Each tab kind gets two tasks with a long title: a one-shot task due on 2026-12-10, and a
    // copy with xhtype set and a yearly tasktime.
    t.seed = [&] {
        for (const TabNames &n : kTabs) {
            TestTask once; // fell due the day before the test's clock
            once.kind = Vocab::kindWordForIndex(n.kind);
            once.title = QStringLiteral("一个相当长的任务名称，长得放不下");
            once.date = QStringLiteral("2026-12-10");
            once.time = QStringLiteral("10:55:58");
            once.tasktime = QStringLiteral("2026-12-10 10:55:58");
            InsertTestTask(t.app.dm, once);
            TestTask yearly = once;
            yearly.xhtype = QStringLiteral("6");
            yearly.tasktime = QStringLiteral("每年12月10日 10:55:58");
            InsertTestTask(t.app.dm, yearly);
        }
    };
    t.create();
    t.form->show();
    const char *grids[] = {"MainStringGrid", "TodayStringGrid", "ClockStringGrid", "ExeStringGrid",
                           "OffStringGrid", "TimeStringGrid"};
    for (const char *name : grids) {
        SCOPED_TRACE(name);
        auto *grid = t.find<QTableView>(name);
        ASSERT_TRUE(grid);
        QAbstractItemModel *m = grid->model();
        // The due column is found by its header text, compared after trimming, rather than by
        // position.
        int due = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString().trimmed() == S(u"到期时间"))
                due = c;
        ASSERT_GE(due, 0);
        ASSERT_GE(m->rowCount(), 2);
        // what the view leaves for text: the cell less the style's text margin on each side
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        int marked = 0;
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString text = m->index(r, due).data().toString();
            marked += text.endsWith(S(u"（已过期）"));
            // The due text plus a margin on each side must fit within the column, so the text is
            // never cut off.
            EXPECT_LE(grid->fontMetrics().horizontalAdvance(text) + 2 * margin, grid->columnWidth(due))
                << text.toStdString();
        }
        // On each tab only the one-shot task carries the （已过期） mark; the home grid lists one such
        // task per tab kind, five in all.
        EXPECT_EQ(marked, name == std::string("MainStringGrid") ? 5 : 1);
        int widths = 0;
        for (int c = 0; c < m->columnCount(); ++c)
            widths += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
        // The visible columns together must not be wider than the viewport.
        EXPECT_LE(widths, grid->viewport()->width());
    }
}

TEST(TaskTabs, QuickCreateButtonsOpenNewTasks)
{
    Tabs t;
    t.create();
    struct Q {
        const char *name;
        const char16_t *caption, *title;
    } quick[] = {{"ClockButton", u"闹钟任务", u"新建闹钟任务"}, {"ExeButton", u"执行程序", u"新建执行程序"},
                 {"OffButton", u"定时关机", u"新建关机任务"},   {"TimeButton", u"倒计时", u"新建倒计时任务"},
                 {"TodayButton", u"日程提醒", u"新建日程任务"}};
    for (const Q &q : quick) {
        QPushButton *b = t.button(q.name);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->parentWidget(), t.find<QGroupBox>("sGroupBox1"));
        EXPECT_EQ(b->text(), S(q.caption));
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(t.titles.last(), S(q.title));
    }
    // Each tab's 新建 opens that tab's editor, titled with its kind's newCaption.
    for (const TabNames &n : kTabs) {
        QTest::mouseClick(t.button(n.add), Qt::LeftButton);
        EXPECT_EQ(t.shown.last()->objectName(), QString::fromLatin1(n.editor));
        EXPECT_EQ(t.titles.last(), t.shown.last()->kind().newCaption());
    }
    // Five quick buttons plus five 新建 buttons make ten editors shown.
    EXPECT_EQ(t.shown.size(), 10);
}

TEST(TaskTabs, FilterListsFinishedTasksAndSetsNew)
{
    Tabs t;
    t.seed = [&] {
        t.app.insert(Vocab::KindAlarm, QStringLiteral("有效"));
        // Tasks inserted with a third argument of "1" are the ones listed under 过期任务.
        t.app.insert(Vocab::KindAlarm, QStringLiteral("旧1"), QStringLiteral("1"));
        t.app.insert(Vocab::KindAlarm, QStringLiteral("旧2"), QStringLiteral("1"));
    };
    t.create();
    auto *box = t.find<QComboBox>("sComboBox1");
    auto *grid = t.find<QTableView>("ClockStringGrid");
    box->setCurrentIndex(1);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // Newest first: 旧2 comes before 旧1.
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("旧2"));
    EXPECT_EQ(grid->model()->index(1, 0).data().toString(), QStringLiteral("旧1"));
    // Under 过期任务 the tab's 新建 is disabled, while the quick-create button still opens a new task.
    EXPECT_FALSE(t.button("ClockaddButton")->isEnabled());
    EXPECT_TRUE(t.button("ClockButton")->isEnabled());
    QTest::mouseClick(t.button("ClockButton"), Qt::LeftButton);
    EXPECT_EQ(t.titles.last(), S(u"新建闹钟任务"));

    box->setCurrentIndex(0);
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_TRUE(t.button("ClockaddButton")->isEnabled());

    // A filter on an empty kind disables 修改 and 删除.
    t.find<QComboBox>("sComboBox3")->setCurrentIndex(1);
    EXPECT_FALSE(t.button("ExeeditButton")->isEnabled());
    EXPECT_FALSE(t.button("ExedelButton")->isEnabled());
}

TEST(TaskTabs, DeleteAsksAboutTheSelectedRowAndButtonsFollowTheRows)
{
    Tabs t;
    qint64 first = 0, second = 0;
    t.seed = [&] {
        first = t.app.insert(Vocab::KindShutdown, QStringLiteral("甲"));
        second = t.app.insert(Vocab::KindShutdown, QStringLiteral("乙"));
    };
    t.create();
    auto *grid = t.find<QTableView>("OffStringGrid");
    // The current row is shown selected from the start: 删除 acts on what the user sees.
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(0));
    EXPECT_EQ(t.app.list.ActiveTaskCount(), 2);

    t.answerDelete = false; // 取消 deletes nothing
    QTest::mouseClick(t.button("OffdelButton"), Qt::LeftButton);
    // Row 0 is the newest task, 乙, so that is the task the user is asked about.
    EXPECT_EQ(t.asked, QStringList{QStringLiteral("乙")});
    EXPECT_TRUE(t.app.field(second, "id").isValid());
    EXPECT_EQ(grid->model()->rowCount(), 2);

    t.answerDelete = true;
    QTest::mouseClick(t.button("OffdelButton"), Qt::LeftButton); // row 0, the newest
    EXPECT_FALSE(t.app.field(second, "id").isValid());
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(t.app.list.ActiveTaskCount(), 1);
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(0));
    EXPECT_TRUE(t.button("OffdelButton")->isEnabled());

    // A row the user has unselected is not deleted, and the buttons say so.
    grid->selectionModel()->clearSelection();
    EXPECT_FALSE(t.button("OffeditButton")->isEnabled());
    EXPECT_FALSE(t.button("OffdelButton")->isEnabled());
    // With nothing selected, DeleteTask neither asks nor deletes; the asked count stays at 2 until
    // the next click.
    t.form->tab(3)->DeleteTask();
    EXPECT_TRUE(t.app.field(first, "id").isValid());
    grid->selectRow(0);
    EXPECT_TRUE(t.button("OffdelButton")->isEnabled());

    QTest::mouseClick(t.button("OffdelButton"), Qt::LeftButton);
    EXPECT_EQ(t.asked.last(), QStringLiteral("甲"));
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(t.app.list.ActiveTaskCount(), 0);
    EXPECT_FALSE(t.button("OffeditButton")->isEnabled());
    EXPECT_FALSE(t.button("OffdelButton")->isEnabled());
    t.form->tab(3)->DeleteTask();
    t.form->tab(3)->ChangeTask();
    // Three questions in all: 乙 twice, then 甲. The calls on the empty tab asked nothing, opened no
    // editor and showed no message.
    EXPECT_EQ(t.asked.size(), 3);
    EXPECT_TRUE(t.shown.isEmpty());
    EXPECT_TRUE(t.messages.isEmpty());

    // The first task made on the empty tab enables both at once.
    TTaskEditorForm *e = t.form->editorForKind(3);
    // PrepareNew resets the editor for a new task, and Button1Click saves it, adding a row to the
    // shutdown grid.
    e->PrepareNew();
    e->sEdit1->setText(QStringLiteral("丙"));
    e->Button1Click();
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(0));
    EXPECT_TRUE(t.button("OffeditButton")->isEnabled());
    EXPECT_TRUE(t.button("OffdelButton")->isEnabled());
}

TEST(TaskTabs, DeleteQuestionNamesTheTask)
{
    EXPECT_EQ(TMainForm::DeleteQuestion(S(u"交水费")), S(u"确定要删除任务“交水费”吗？"));
    // The direction control is also dropped from the question.
    EXPECT_EQ(TMainForm::DeleteQuestion(S(u"\u202Eevil")), S(u"确定要删除任务“evil”吗？"));

    // the real question speaks under the program's own name, and 取消 is the safe default
    UiApp app;
    TMainForm form(app.ctx);
    QString title, text;
    // The single-shot timer fires once the message box's modal loop is running; it reads the box
    // and rejects it, and a reject counts as 取消, so askDelete returns false.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        title = box->windowTitle();
        text = box->text();
        box->reject();
    });
    EXPECT_FALSE(form.prompts.askDelete(S(u"交水费")));
    EXPECT_EQ(title, S(u"青雀日程助手"));
    EXPECT_EQ(text, S(u"确定要删除任务“交水费”吗？"));
}

TEST(TaskTabs, DoubleClickChangesTheSelectedTask)
{
    Tabs t;
    t.seed = [&] {
        TestTask p;
        p.kind = Vocab::KindProgram;
        p.title = QStringLiteral("备份");
        p.memo = QStringLiteral("/usr/bin/backup");
        p.exetype = QStringLiteral("3");
        p.xhtype = QStringLiteral("4");
        InsertTestTask(t.app.dm, p);
        t.app.insert(Vocab::KindProgram, QStringLiteral("较新"));
    };
    t.create();
    t.form->show();
    // The program tab is brought to the front so its grid is visible for mouse events.
    Child<QTabWidget>(*t.form, "sPageControl1")->setCurrentWidget(Child<QWidget>(*t.form, "sTabSheet5"));
    auto *grid = t.find<QTableView>("ExeStringGrid");
    // Row 1 is the older task, 备份, because the newest task is listed first.
    const QRect r = grid->visualRect(grid->model()->index(1, 0));
    // The single click selects the row before the double-click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_FALSE(t.shown.isEmpty());
    TTaskEditorForm *e = t.shown.last();
    EXPECT_EQ(e, t.form->editorForKind(2));
    EXPECT_EQ(e->windowTitle(), S(u"修改执行程序"));
    EXPECT_EQ(e->sEdit1->text(), S(u"备份"));
    EXPECT_EQ(e->sEdit2->text(), QStringLiteral("/usr/bin/backup"));
    // The stored exetype and xhtype choose which radio buttons are checked when the editor loads.
    EXPECT_TRUE(e->sRadioButton9->isChecked());
    EXPECT_TRUE(e->sRadioButton4->isChecked());

    // Enter on the selected row does the same.
    grid->setFocus();
    // Return on the focused grid opens the selected task again.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_GE(t.shown.size(), 2);
    EXPECT_EQ(t.titles.last(), S(u"修改执行程序"));
}

TEST(TaskTabs, SingleClickActivationDesktopsStillNeedADoubleClick)
{
    // This style reports single-click activation; the grids must still require a double-click.
    struct SingleClickStyle : QProxyStyle {
        int styleHint(StyleHint hint, const QStyleOption *o, const QWidget *w, QStyleHintReturn *r) const override
        {
            return hint == SH_ItemView_ActivateItemOnSingleClick ? 1 : QProxyStyle::styleHint(hint, o, w, r);
        }
    };
    Tabs t;
    t.seed = [&] { t.app.insert(Vocab::KindAlarm, QStringLiteral("闹")); };
    t.create();
    SingleClickStyle style;
    t.form->show();
    Child<QTabWidget>(*t.form, "sPageControl1")->setCurrentWidget(Child<QWidget>(*t.form, "sTabSheet3"));
    // The same check runs on the alarm tab's grid and on the home grid.
    for (QTableView *grid : {t.form->tab(1)->grid(), Child<QTableView>(*t.form, "MainStringGrid")}) {
        grid->setStyle(&style);
        const QPoint p = grid->visualRect(grid->model()->index(0, 0)).center();
        // The home page is brought to the front before its grid is clicked.
        if (grid == Child<QTableView>(*t.form, "MainStringGrid"))
            Child<QTabWidget>(*t.form, "sPageControl1")->setCurrentWidget(Child<QWidget>(*t.form, "sTabSheet1"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, p);
        EXPECT_TRUE(t.shown.isEmpty()) << grid->objectName().toStdString();
        // The grid's style is reset before the stack-held SingleClickStyle goes out of scope.
        grid->setStyle(nullptr);
    }
}

TEST(TaskTabs, DoubleClickOnAHomeRowOpensItsTask)
{
    Tabs t;
    t.seed = [&] {
        t.app.insert(Vocab::KindAlarm, QStringLiteral("闹钟甲"));
        TestTask p;
        p.kind = Vocab::KindProgram;
        p.title = QStringLiteral("备份");
        p.memo = QStringLiteral("/usr/bin/backup");
        InsertTestTask(t.app.dm, p);
    };
    t.create();
    t.form->show();
    QTableView *home = Child<QTableView>(*t.form, "MainStringGrid");
    auto rowCentre = [home](int row) { return home->visualRect(home->model()->index(row, 0)).center(); };
    QTest::mouseClick(home->viewport(), Qt::LeftButton, {}, rowCentre(0));
    QTest::mouseDClick(home->viewport(), Qt::LeftButton, {}, rowCentre(0)); // the newest: the program
    ASSERT_EQ(t.shown.size(), 1);
    EXPECT_EQ(t.shown.last(), t.form->editorForKind(2));
    EXPECT_EQ(t.titles.last(), S(u"修改执行程序"));
    EXPECT_EQ(t.form->editorForKind(2)->sEdit2->text(), QStringLiteral("/usr/bin/backup"));

    home->setFocus();
    // Row 1 of the home grid is the alarm, so Return opens the alarm editor.
    home->setCurrentIndex(home->model()->index(1, 0));
    QTest::keyClick(home, Qt::Key_Return);
    ASSERT_EQ(t.shown.size(), 2);
    EXPECT_EQ(t.shown.last(), t.form->editorForKind(1));
    EXPECT_EQ(t.form->editorForKind(1)->sEdit1->text(), QStringLiteral("闹钟甲"));

    // The blank row of an empty list opens nothing.
    QSqlQuery(QSqlDatabase::database(t.app.dm.ADOConnection1.connectionName(), false)).exec(QStringLiteral("delete from Task"));
    t.app.list.AddMaingrid(t.app.dm);
    QTest::mouseClick(home->viewport(), Qt::LeftButton, {}, rowCentre(0));
    QTest::mouseDClick(home->viewport(), Qt::LeftButton, {}, rowCentre(0));
    EXPECT_EQ(t.shown.size(), 2);
}

TEST(TaskTabs, ChangingAFinishedAlarmMakesItActive)
{
    Tabs t;
    qint64 id = 0;
    // The alarm is stored as finished, so it shows up under 过期任务.
    t.seed = [&] { id = t.app.insert(Vocab::KindAlarm, QStringLiteral("旧"), QStringLiteral("1")); };
    t.create();
    t.find<QComboBox>("sComboBox1")->setCurrentIndex(1);
    // The editor is filled in and saved while it is shown; after the save, stype reads "0".
    t.whileShown = [](TTaskEditorForm *e) {
        e->sRadioButton3->setChecked(true);
        e->Button1Click();
    };
    QTest::mouseClick(t.button("ClockeditButton"), Qt::LeftButton);
    EXPECT_EQ(t.titles.value(0), S(u"修改闹钟任务"));
    EXPECT_EQ(t.app.field(id, "stype").toString(), QStringLiteral("0"));
    EXPECT_EQ(t.find<QTableView>("ClockStringGrid")->model()->rowCount(), 0); // the finished list, reloaded
    EXPECT_TRUE(t.app.list.containsId(QString::number(id)));
    // Unlike the countdown case below, the alarm tab keeps its 过期任务 filter after the save.
    EXPECT_EQ(t.find<QComboBox>("sComboBox1")->currentIndex(), 1);
}

TEST(TaskTabs, CountdownSaveListsTheActiveCountdowns)
{
    Tabs t;
    t.seed = [&] { t.app.insert(Vocab::KindCountdown, QStringLiteral("旧"), QStringLiteral("1")); };
    t.create();
    auto *box = t.find<QComboBox>("sComboBox5");
    box->setCurrentIndex(1);
    auto *grid = t.find<QTableView>("TimeStringGrid");
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // Text written through the tab's model shows up in the grid's remaining-time column.
    t.form->tab(4)->model()->setRemainingText(0, QStringLiteral("已经完成"));
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), QStringLiteral("已经完成"));
    t.whileShown = [](TTaskEditorForm *e) {
        e->sEdit1->setText(QStringLiteral("新倒计时"));
        e->AdvDateTimePicker1->setDate(QDate(2026, 12, 12));
        e->Button1Click();
    };
    QTest::mouseClick(t.button("TimeaddButton"), Qt::LeftButton); // disabled under 过期任务
    EXPECT_TRUE(t.shown.isEmpty());
    QTest::mouseClick(t.button("TimeButton"), Qt::LeftButton);
    EXPECT_EQ(t.titles.last(), S(u"新建倒计时任务"));
    // Saving a new countdown switches the filter to 有效任务 and reloads; the new task is the only
    // active one, and its remaining time starts out empty.
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), S(u"新倒计时"));
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), QString());
    EXPECT_EQ(box->currentText(), S(u"有效任务")); // the filter and 新建 follow what is shown
    EXPECT_TRUE(t.button("TimeaddButton")->isEnabled());
    EXPECT_TRUE(t.button("TimeeditButton")->isEnabled());
}

TEST(TaskTabs, UnreadableStoredTextsShowAMessageInsteadOfTheEditor)
{
    Tabs t;
    t.seed = [&] {
        TestTask bad;
        bad.kind = Vocab::KindSchedule;
        // The date is stored in a form the editor cannot read, so ChangeTask shows a message
        // naming that date instead of opening the editor.
        bad.date = QStringLiteral("12/11/2026");
        InsertTestTask(t.app.dm, bad);
    };
    t.create();
    t.form->tab(0)->ChangeTask();
    EXPECT_TRUE(t.shown.isEmpty());
    ASSERT_EQ(t.messages.size(), 1);
    EXPECT_TRUE(t.messages[0].contains(QStringLiteral("12/11/2026")));
}

TEST(TaskTabs, ReminderEditHookLoadsOrFrontsTheEditor)
{
    Tabs t;
    qint64 id = 0;
    t.seed = [&] {
        TestTask c;
        c.kind = Vocab::KindCountdown;
        c.title = QStringLiteral("泡面");
        c.memo = QStringLiteral("三分钟");
        c.calendar = Vocab::CalendarSolar;
        id = InsertTestTask(t.app.dm, c);
    };
    t.create();
    t.form->editorForKind(4)->sCheckBox1->setChecked(true); // left over from a lunar countdown
    EXPECT_TRUE(t.edit(Vocab::KindCountdown, QString::number(id)));
    ASSERT_EQ(t.shown.size(), 1);
    TTaskEditorForm *e = t.form->editorForKind(4);
    EXPECT_EQ(e->windowTitle(), S(u"修改倒计时任务"));
    // Edit1 holds the loaded task's id.
    EXPECT_EQ(e->Edit1->text(), QString::number(id));
    EXPECT_EQ(e->Memo1->toPlainText(), QStringLiteral("三分钟"));
    EXPECT_FALSE(e->sCheckBox1->isChecked());

    // Gone meanwhile, or no id at all: nothing happens.
    EXPECT_FALSE(t.edit(Vocab::KindCountdown, QStringLiteral("999")));
    EXPECT_FALSE(t.edit(Vocab::KindCountdown, QStringLiteral("x")));
    EXPECT_FALSE(t.edit(QStringLiteral("未知"), QString::number(id)));
    EXPECT_EQ(t.shown.size(), 1);

    // Already open: it comes to the front with what the user typed.
    e->show();
    e->sEdit1->setText(QStringLiteral("正在输入"));
    // While the editor is visible, EditTask returns false, keeps what the user typed and does not
    // call showEditor again.
    EXPECT_FALSE(t.edit(Vocab::KindCountdown, QString::number(id)));
    EXPECT_EQ(t.shown.size(), 1);
    EXPECT_EQ(e->sEdit1->text(), QStringLiteral("正在输入"));
    e->hide();
}

TEST(TaskTabs, ReloadAndNoteHooks)
{
    Tabs t;
    int notes = 0;
    // Counts every note request the 桌面悬浮 button sends.
    QObject::connect(&t.app.ctx.requests, &TAppSignals::showNoteRequested, [&] { ++notes; });
    t.create();
    QTest::mouseClick(t.button("OpenButton"), Qt::LeftButton);
    EXPECT_EQ(notes, 1);

    t.find<QComboBox>("sComboBox2")->setCurrentIndex(1);
    t.app.insert(Vocab::KindSchedule, QStringLiteral("完"), QStringLiteral("1"));
    // The reload keeps the schedule tab's 过期任务 filter, so the finished task inserted after
    // create() now shows up.
    emit t.app.ctx.requests.reloadTabRequested(Vocab::TabSchedule);
    EXPECT_EQ(t.find<QTableView>("TodayStringGrid")->model()->rowCount(), 1); // under its filter
    // 9 matches no tab; the test only requires that this emit returns.
    emit t.app.ctx.requests.reloadTabRequested(9);
}

TEST(TaskTabs, AwkwardTitlesAreShownUnchanged)
{
    Tabs t;
    // A title with quotes, a backslash, a newline, an emoji and 10000 more characters must come
    // back unchanged, both in the grid and in the editor.
    const QString title = QStringLiteral("a'b\"\\c\n😀") + QString(10000, QLatin1Char('x'));
    t.seed = [&] { t.app.insert(Vocab::KindAlarm, title); };
    t.create();
    EXPECT_EQ(t.find<QTableView>("ClockStringGrid")->model()->index(0, 0).data().toString(), title);
    t.form->tab(1)->ChangeTask();
    ASSERT_EQ(t.shown.size(), 1);
    EXPECT_EQ(t.form->editorForKind(1)->sEdit1->text(), title);
}
