// Every dialog answers Enter and Esc the way its buttons promise, opens centred on its
// owner, and shows its texts whole at its fixed size.
#include "alerts/HintUnit.h"
#include "platform/MediaPlayer.h"
#include "alerts/OffHintUnit.h"
#include "data/DataUnit.h"
#include "data/TaskVocabulary.h"
#include "editors/TaskEditorForm.h"
#include "info/AboutUnit.h"
#include "info/ServerUnit.h"
#include "services/AppContext.h"
#include "config/MainConfig.h"
#include "note/FontDialog.h"
#include "platform/Clock.h"
#include "platform/Shell.h"
#include "scheduler/ActiveTaskList.h"
#include "settings/SkinManager.h"
#include "settings/StylesetUnit.h"
#include "settings/SystemsetUnit.h"
#include "support/TestContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {
// Each press builds a new fixture, so database rows, collected messages and recorded shell or
// player calls never carry over from one key or case to the next.
struct Fx : TestContext {
    TSkinManager skins;
    QWidget owner; // stands in for the main window
    QStringList messages;
    QString id; // the task an alert window shows

    Fx()
    {
        // The owner is shown at a fixed 644x388 so that press can compare a dialog's frame centre
        // with the owner's.
        owner.setGeometry(60, 60, 644, 388);
        owner.show();
    }
    QString add(const QString &kind)
    {
        TestTask t;
        t.kind = kind;
        t.title = QStringLiteral("开会");
        // The inserted row's number is kept in id, so stype() can look the task up and the alert
        // windows can display it.
        id = QString::number(InsertTestTask(dm, t));
        list.AddMaingrid(dm);
        return id;
    }
    QString query(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(dm.ADOConnection1.connectionName()));
        q.exec(sql);
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    int tasks() { return query(QStringLiteral("select count(*) from Task")).toInt(); }
    QString stype() { return query(QStringLiteral("select stype from Task where id=") + id); }
};

QDialog *editor(Fx &f, int kindIndex)
{
    TTaskEditorForm *e = CreateTaskEditor(kindIndex, f.ctx, &f.owner);
    // Messages the editor would show are collected here instead, and savedOne requires none, so
    // any complaint raised while saving fails the case.
    e->showMessage = [&f](const QString &m) { f.messages << m; };
    e->PrepareNew();
    e->sEdit1->setText(QStringLiteral("明天的会议"));
    // The date is one day after the fixture clock's now, not after the real date, so the result
    // does not depend on when the test runs.
    e->AdvDateTimePicker1->setDate(f.clock.now().date().addDays(1));
    // Only editors whose content row is a program path get a script path; the others leave their
    // second field as PrepareNew left it.
    if (e->kind().content == EditorContentRow::ProgramPath)
        e->sEdit2->setText(f.dir.file(QStringLiteral("Config/down.sh")));
    return e;
}

QDialog *alert(Fx &f, QDialog *w, QLabel *heading, QLabel *second, QLineEdit *id, QLineEdit *code, const QString &kind)
{
    // The same window is returned after its heading, second line, task id and repeat code are
    // filled in, so make can hand it straight to press.
    heading->setText(QStringLiteral("[%1]开会").arg(kind));
    second->setText(QStringLiteral("阳历 2026-12-11 08:00:00"));
    id->setText(f.add(kind));
    code->setText(Vocab::RepeatOnce);
    return w;
}

// What press expects once the key is handled: finished with Accepted, finished with Rejected, or
// not finished and still visible.
enum class After { Accepted, Rejected, StaysOpen };

struct Answer {
    After after;
    std::function<void(Fx &)> check; // what else must (not) have happened
};

struct DialogCase {
    const char *name;
    // make builds a dialog whose parent must be the fixture's owner; press takes ownership of it.
    std::function<QDialog *(Fx &)> make;
    Answer onReturn;
    Answer onEscape;
};

// savedOne: exactly one Task row exists and the editor showed no message.
const auto savedOne = [](Fx &f) {
    EXPECT_EQ(f.tasks(), 1);
    EXPECT_TRUE(f.messages.isEmpty()) << f.messages.join(QLatin1Char('|')).toStdString();
};
const auto savedNone = [](Fx &f) { EXPECT_EQ(f.tasks(), 0); };
// nothing: no shell command was run.
const auto nothing = [](Fx &f) { EXPECT_TRUE(f.shell.calls.isEmpty()); };
// stillActive: the task's stype is still "0", it is still in the list, and no shell command ran.
const auto stillActive = [](Fx &f) {
    EXPECT_EQ(f.stype(), QStringLiteral("0"));
    EXPECT_TRUE(f.list.containsId(f.id));
    EXPECT_TRUE(f.shell.calls.isEmpty());
};

// Each case is run twice, Enter with onReturn and Esc with onEscape, and each run gets its own
// fixture.
const DialogCase kCases[] = {
    {"日程 editor", [](Fx &f) { return editor(f, Vocab::TabSchedule); }, {After::Accepted, savedOne},
     {After::Rejected, savedNone}},
    {"闹钟 editor", [](Fx &f) { return editor(f, Vocab::TabAlarm); }, {After::Accepted, savedOne},
     {After::Rejected, savedNone}},
    {"程序 editor", [](Fx &f) { return editor(f, Vocab::TabProgram); }, {After::Accepted, savedOne},
     {After::Rejected, savedNone}},
    {"关机 editor", [](Fx &f) { return editor(f, Vocab::TabShutdown); }, {After::Accepted, savedOne},
     {After::Rejected, savedNone}},
    {"计时 editor", [](Fx &f) { return editor(f, Vocab::TabCountdown); }, {After::Accepted, savedOne},
     {After::Rejected, savedNone}},
    // An alert is never finished by a key: Enter does nothing, Esc only puts it away.
    {"reminder",
     [](Fx &f) {
         auto *w = new THintForm(f.ctx, &f.owner);
         return alert(f, w, w->sLabel1, w->sLabel2, w->Edit1, w->Edit2, Vocab::KindAlarm);
     },
     {After::StaysOpen, stillActive}, {After::Rejected, stillActive}},
    {"shutdown warning",
     [](Fx &f) {
         auto *w = new TOffHintForm(f.ctx, &f.owner);
         return alert(f, w, w->sLabel1, w->sLabel2, w->Edit1, w->Edit2, Vocab::KindShutdown);
     },
     {After::StaysOpen,
      [](Fx &f) {
          stillActive(f);
          // The warning is a child of owner, so findChild finds it there; counting() staying true
          // means Enter left the countdown running.
          EXPECT_TRUE(f.owner.findChild<TOffHintForm *>()->counting());
      }},
     // like the close box: 取消关机 for this one-shot task, the sound stops, no shutdown
     {After::Rejected,
      [](Fx &f) {
          EXPECT_EQ(f.stype(), QStringLiteral("1"));
          EXPECT_FALSE(f.list.containsId(f.id));
          EXPECT_TRUE(f.shell.calls.isEmpty());
          EXPECT_FALSE(f.owner.findChild<TOffHintForm *>()->counting());
          EXPECT_TRUE(f.player.calls.contains(QStringLiteral("Close")));
          EXPECT_FALSE(QFile::exists(f.dir.shutdownMarker()));
      }}},
    {"系统设置",
     [](Fx &f) {
         auto *w = new TSystemsetForm(f.ctx, &f.owner);
         w->sRadioButton4->setChecked(true); // 整点不报时
         return w;
     },
     {After::Accepted, [](Fx &f) { EXPECT_FALSE(f.ctx.vars.ChimeOn); }},
     {After::Rejected, [](Fx &f) { EXPECT_TRUE(f.ctx.vars.ChimeOn); }}},
    // 确定 puts the skin on and the dialog stays for another try.
    {"个性皮肤",
     [](Fx &f) {
         auto *w = new TStylesetForm(f.ctx, f.skins, &f.owner);
         // The skin folder is taken from the context's settings before the dialog is shown, so
         // applying a skin reads from that folder.
         f.skins.SkinDirectory = f.ctx.vars.SkinDir;
         return w;
     },
     {After::StaysOpen,
      [](Fx &f) {
          // Enter applies the skin named beijing both to the manager and to the Style entry of the
          // main config, while the dialog stays open.
          EXPECT_EQ(f.skins.SkinName(), QStringLiteral("beijing"));
          EXPECT_EQ(ReadMainConfig(f.dir.path(), QStringLiteral("System"), QStringLiteral("Style"), {}),
                    QStringLiteral("beijing"));
      }},
     {After::Rejected,
      [](Fx &f) {
          // After Esc no Style entry was written, so the read falls back to its empty default.
          EXPECT_EQ(ReadMainConfig(f.dir.path(), QStringLiteral("System"), QStringLiteral("Style"), {}), QString());
      }}},
    {"关于我们", [](Fx &f) { return new TAboutForm(f.ctx, &f.owner); }, {After::StaysOpen, nothing},
     {After::Rejected, nothing}},
    // its one button, 在线咨询反馈, is the one Enter presses
    {"咨询反馈", [](Fx &f) { return new TServerForm(f.ctx, &f.owner); },
     {After::StaysOpen, [](Fx &f) { EXPECT_EQ(f.shell.calls, QStringList{QStringLiteral("web ") + f.ctx.vars.FeedbackPageUrl}); }},
     {After::Rejected, nothing}},
    {"字体", [](Fx &f) { return new TFontDialog(&f.owner); }, {After::Accepted, nothing}, {After::Rejected, nothing}},
};

// Texts cut off at the dialog's fixed geometry.
QStringList clipped(QWidget *dialog)
{
    QStringList out;
    // Only visible widgets are examined; hidden ones cannot show clipped text.
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        QString text;
        QSize need;
        if (auto *p = qobject_cast<QPushButton *>(w)) {
            // the style's minimum width is no clipping; the text and its frame are what count
            text = p->text();
            const QFontMetrics fm(p->font());
            // For example, a text 60 pixels wide and 16 high needs 68x20. The style's larger
            // minimum size is ignored on purpose.
            need = QSize(fm.horizontalAdvance(text) + 8, fm.height() + 4);
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            text = b->text();
            need = b->sizeHint();
        } else if (auto *l = qobject_cast<QLabel *>(w); l && !l->wordWrap()) {
            text = l->text();
            need = l->sizeHint();
        }
        // Widgets whose parent has a layout are skipped, because their size comes from the layout
        // and not from fixed geometry.
        if (text.isEmpty() || w->parentWidget()->layout())
            continue;
        // Width must fit exactly, but height may fall short by up to 2 pixels. A hint of 80x18 in
        // an 80x16 widget passes, while 81x16 fails.
        if (need.width() > w->width() || need.height() > w->height() + 2)
            out << QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
                       .arg(w->objectName(), text)
                       .arg(need.width()).arg(need.height()).arg(w->width()).arg(w->height());
    }
    return out;
}

// Tab visits the controls of a fixed-geometry dialog in reading order: rows top to
// bottom, left to right in a row. Returns the first pair out of order.
QString tabOrderFault(QDialog *dialog)
{
    QList<QWidget *> chain;
    // Following nextInFocusChain from the dialog until it returns to the dialog visits each widget
    // once. Only visible, enabled, tab-focusable widgets of this same window are kept.
    for (QWidget *w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->window() == dialog)
            chain << w;
    for (int i = 1; i < chain.size(); ++i) {
        const QPoint a = chain[i - 1]->mapTo(dialog, QPoint(0, 0)), b = chain[i]->mapTo(dialog, QPoint(0, 0));
        // Tops within 8 pixels count as one row. At y 40 and 46, x must not go back, but at y 40
        // and then 30 the second widget is above the first and out of order.
        const bool sameRow = qAbs(a.y() - b.y()) <= 8;
        if (sameRow ? b.x() < a.x() : b.y() < a.y())
            return chain[i - 1]->objectName() + QStringLiteral(" before ") + chain[i]->objectName();
    }
    return {};
}

void press(const DialogCase &c, Qt::Key key, const Answer &want)
{
    SCOPED_TRACE(std::string(c.name) + (key == Qt::Key_Return ? " + Enter" : " + Esc"));
    Fx f;
    // d is declared after f, so the dialog is destroyed first, while its owner still exists.
    std::unique_ptr<QDialog> d(c.make(f));
    ASSERT_EQ(d->parentWidget(), &f.owner);
    std::optional<int> result;
    // result stays empty unless finished fires, which is how StaysOpen is told apart from Accepted
    // and Rejected.
    QObject::connect(d.get(), &QDialog::finished, [&](int r) { result = r; });
    // open() shows the dialog window-modal and returns at once, so the key can be sent from this
    // same function.
    d->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    // The dialog is made the active window so that the key reaches it the way a user's keystroke
    // would.
    QApplication::setActiveWindow(d.get());
    if (key == Qt::Key_Return) { // once per dialog is enough for the look
        // The centres may differ by at most 2 pixels in Manhattan length. An offset of (1,1)
        // passes, while (2,1) fails.
        const QPoint off = d->frameGeometry().center() - f.owner.frameGeometry().center();
        EXPECT_LE(off.manhattanLength(), 2) << "not centred on its owner";
        EXPECT_EQ(clipped(d.get()).join(QLatin1Char('\n')).toStdString(), "");
        if (!d->layout()) { // a laid-out dialog follows its layout
            EXPECT_EQ(tabOrderFault(d.get()).toStdString(), "");
        }
    }
    // The key goes to the focused widget, so Enter meets a default button or a line edit just as
    // typing would. The dialog itself takes the key only when nothing inside has focus.
    QWidget *target = d->focusWidget() ? d->focusWidget() : d.get();
    QTest::keyClick(target, key);
    // Processing pending events lets the key's effects, such as finished being emitted and the
    // window hiding, happen before the checks.
    QCoreApplication::processEvents();
    switch (want.after) {
    case After::Accepted: EXPECT_EQ(result, std::optional<int>(QDialog::Accepted)); break;
    case After::Rejected: EXPECT_EQ(result, std::optional<int>(QDialog::Rejected)); break;
    case After::StaysOpen: EXPECT_EQ(result, std::nullopt); break;
    }
    // Only a dialog expected to stay open may still be visible after the key.
    EXPECT_EQ(d->isVisible(), want.after == After::StaysOpen);
    want.check(f);
}
} // namespace

TEST(DialogKeys, EnterAndEscAnswerAsTheButtonsDo)
{
    for (const DialogCase &c : kCases) {
        press(c, Qt::Key_Return, c.onReturn);
        press(c, Qt::Key_Escape, c.onEscape);
    }
}

int main(int argc, char **argv)
{
    // 系统设置 writes the autostart entry: never the real user's.
    QTemporaryDir home;
    // Both variables are set before QApplication is built. home is destroyed only when main
    // returns, so the folder outlives every test.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
