/*
 * Runs one task dialog for all five kinds, and every difference between them comes from the
 * EditorKind entry it is given. build lays out fixed-position widgets and hides or leaves out the
 * rows the kind lacks. PrepareNew or PrepareChange then fill the fields and set the title.
 * showEvent loads the sound path, centres the dialog and focuses the title. 确定 checks the typed
 * date and time, gathers input() and hands it to TaskEditor::Save with hooks that refresh the home
 * list and the kind's tab. The solar picker and the lunar text box mirror each other under the
 * m_syncing guard. Every close passes through done, which stops a running preview.
 */
#include "editors/TaskEditorForm.h"
#include "editors/FileChooser.h"
#include "editors/TypedDateTimeEdit.h"

#include "platform/MediaPlayer.h"
#include "data/DataUnit.h"
#include "data/TaskVocabulary.h"
#include "config/MainConfig.h"
#include "platform/Clock.h"
#include "platform/ScreenFit.h"
#include "scheduler/ActiveTaskList.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSoundEffect>
#include <QTimeEdit>
#include <QUrl>

namespace {
// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one assignment.
template <class W>
W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// No null check: callers test fileFilter before converting it.
QString text16(const char16_t *s)
{
    return QString::fromUtf16(s);
}

// Rows of the dialog, top to bottom.
constexpr int RowTitle = 12, RowTime = 44, RowDateLabel = 70, RowRepeat = 94, RowFourth = 126, RowFifth = 158;
// Every field ends at FieldRight, so widths like FieldRight - FieldX (332) keep the right edges in
// line.
constexpr int LabelX = 14, FieldX = 80, FieldRight = 412;
} // namespace

TTaskEditorForm::TTaskEditorForm(const EditorKind &kind, TAppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      m_kind(kind), m_ctx(ctx)
{
    setObjectName(QString::fromLatin1(kind.objectName));
    setModal(true);
    // build creates every widget the methods below dereference; the hooks assigned after it are
    // not called during build.
    build();

    // pickFile, showMessage, playWave and stopWave are replaceable members; each caller checks for
    // an empty function before calling.
    pickFile = [](QWidget *parentWidget, const QString &filter) {
        return FileChooser::OpenFile(parentWidget, QStringLiteral("选择文件"), filter);
    };
    // m_messageDetail is non-empty only while Button1Click shows a save failure, so other messages
    // get no detail section.
    showMessage = [this](const QString &text) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("青雀日程助手"), text, QMessageBox::Ok, this);
        if (!m_messageDetail.isEmpty())
            box.setDetailedText(m_messageDetail); // the system's words, for whoever helps the user
        box.exec();
    };
    playWave = [this](const QString &file) {
        // Created on the first wave preview, as a child of the dialog, so it is deleted with the
        // dialog.
        if (!m_wave)
            m_wave = new QSoundEffect(this);
        // Stopping before changing the source makes a second 试听 restart the sound instead of
        // overlapping it.
        m_wave->stop();
        m_wave->setSource(QUrl::fromLocalFile(file));
        m_wave->play(); // nobody waits for it; closing the editor stops it
    };
    stopWave = [this] {
        if (m_wave)
            m_wave->stop();
    };
}

void TTaskEditorForm::build()
{
    // PrepareNew and PrepareChange replace this title.
    setWindowTitle(text16(m_kind.designTitle));
    // The memo height and the button row below are both derived from this height.
    setFixedSize(m_kind.clientSize);

    // Labels sit 3 px below their row's top to line up with the 24 px fields.
    auto label = [this](const char *name, const char16_t *caption, int y) {
        auto *l = named(new QLabel(text16(caption), this), name);
        l->setGeometry(LabelX, y + 3, 62, 18);
        return l;
    };

    // Created in tab order: title, date, time, 农历, recurrence, sound or program row, content, 确定, 取消.
    sLabel1 = label("sLabel1", u"任务标题", RowTitle);
    sEdit1 = named(new QLineEdit(this), "sEdit1");
    sEdit1->setGeometry(FieldX, RowTitle, FieldRight - FieldX, 24);
    // 1 << 20 is 1048576 characters, lifting QLineEdit's default limit of 32767.
    sEdit1->setMaxLength(1 << 20);
    sLabel1->setBuddy(sEdit1);

    sLabel2 = label("sLabel2", u"任务时间", RowTime);
    AdvDateTimePicker1 = named(new TTypedDateEdit(this), "AdvDateTimePicker1");
    AdvDateTimePicker1->setDisplayFormat(Vocab::DateFormat);
    AdvDateTimePicker1->setCalendarPopup(true);
    // QDateEdit's default minimum is 1752-09-14, so an older stored date would otherwise be
    // clamped on load.
    AdvDateTimePicker1->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31)); // any stored date survives a change
    AdvDateTimePicker1->setGeometry(FieldX, RowTime, 120, 24);
    // With 农历 ticked the date is typed here instead: a lunar date may be one no solar
    // date has (2-30). It follows the picker, and the picker follows it where it can.
    LunarDateEdit = named(new QLineEdit(this), "LunarDateEdit");
    // Every position takes a digit and the dashes are fixed; a partly filled box gives text that
    // ParseLunarPick can refuse.
    LunarDateEdit->setInputMask(QStringLiteral("9999-99-99"));
    // The same geometry lets ticking 农历 swap the two widgets in place.
    LunarDateEdit->setGeometry(AdvDateTimePicker1->geometry());
    LunarDateEdit->hide();
    AdvDateTimePicker2 = named(new TTypedTimeEdit(this), "AdvDateTimePicker2");
    AdvDateTimePicker2->setDisplayFormat(Vocab::TimeFormat);
    AdvDateTimePicker2->setGeometry(FieldX + 128, RowTime, 96, 24);
    sCheckBox1 = named(new QCheckBox(QStringLiteral("农历"), this), "sCheckBox1");
    sCheckBox1->setGeometry(FieldX + 232, RowTime + 2, 52, 20);
    // With 农历 ticked: the pick lies in the leap month of its number, where its year has one.
    LeapCheckBox = named(new QCheckBox(QStringLiteral("闰"), this), "LeapCheckBox");
    LeapCheckBox->setGeometry(FieldX + 288, RowTime + 2, FieldRight - FieldX - 288, 20);
    LeapCheckBox->hide();
    // The leap box only changes the label; the leap flag itself is read from the box in input().
    connect(LeapCheckBox, &QCheckBox::toggled, this, [this] { updateLunarLabel(); });
    // The picked date in the other calendar, so a lunar pick can be checked by eye.
    LunarLabel = named(new QLabel(this), "LunarLabel");
    LunarLabel->setGeometry(FieldX, RowDateLabel, FieldRight - FieldX, 18);
    // setText fires textChanged, whose handler would set the date back. m_syncing stops that echo.
    // Picking 2024-03-05 writes "2024-03-05" to the lunar box, whose handler then only refreshes
    // the label.
    connect(AdvDateTimePicker1, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_syncing) {
            m_syncing = true;
            LunarDateEdit->setText(Vocab::DateText(d));
            m_syncing = false;
        }
        updateLunarLabel();
    });
    // A text that is not a valid solar date, such as 2023-02-30, leaves the picker on its last
    // date while the lunar box keeps the typed day.
    connect(LunarDateEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_syncing) {
            m_syncing = true;
            if (const auto d = Vocab::ParseDateText(text))
                AdvDateTimePicker1->setDate(*d);
            m_syncing = false;
        }
        updateLunarLabel();
    });
    connect(sCheckBox1, &QCheckBox::toggled, this, [this](bool lunar) {
        // Focus is read before hiding, because hiding the focused widget moves focus elsewhere.
        const bool focused = AdvDateTimePicker1->hasFocus() || LunarDateEdit->hasFocus();
        AdvDateTimePicker1->setVisible(!lunar);
        LunarDateEdit->setVisible(lunar);
        LeapCheckBox->setVisible(lunar);
        if (focused)
            (lunar ? static_cast<QWidget *>(LunarDateEdit) : AdvDateTimePicker1)->setFocus();
        updateLunarLabel();
    });
    // Gives the lunar box the picker's starting date before 农历 is ever ticked.
    LunarDateEdit->setText(Vocab::DateText(AdvDateTimePicker1->date()));

    sLabel3 = label("sLabel3", u"循环方式", RowRepeat);
    RepeatGroup = named(new QButtonGroup(this), "RepeatGroup");
    // Pointers to the fields let the loop assign each named button.
    QRadioButton **repeat[] = {&sRadioButton1, &sRadioButton2, &sRadioButton3,
                               &sRadioButton4, &sRadioButton5, &sRadioButton6};
    const char16_t *repeatCaption[] = {u"单次", u"每小时", u"每天", u"每周", u"每月", u"每年"};
    int x = FieldX;
    // Hidden buttons do not advance x, so the offered ones pack to the left. For countdown, 单次
    // sits at 80 and 每天 at 134.
    for (int code = 1; code <= 6; ++code) {
        auto *b = new QRadioButton(text16(repeatCaption[code - 1]), this);
        b->setObjectName(QStringLiteral("sRadioButton%1").arg(code));
        // The group id is the repeat code, so checkedId() and repeatButton(code) work in codes
        // directly.
        RepeatGroup->addButton(b, code);
        *repeat[code - 1] = b;
        // 每小时 has three characters and needs the wider slot.
        const int w = code == 2 ? 62 : 52;
        b->setGeometry(x, RowRepeat + 2, w, 20);
        if (m_kind.offersRepeat(code))
            x += w + 2;
        else
            b->hide();
    }
    // Every kind in the table offers code 1, so this default is always visible.
    sRadioButton1->setChecked(true);
    updateLunarLabel();

    // else-if: a kind with a sound row never gets the program row.
    if (m_kind.hasSoundRow()) {
        sLabel4 = label("sLabel4", u"提醒声音", RowFourth);
        sEdit2 = named(new QLineEdit(this), "sEdit2");
        // Disabled, so the path changes only through the buttons next to it.
        sEdit2->setEnabled(false);
        sEdit2->setGeometry(FieldX, RowFourth, 246, 24);
        Button3 = named(new QPushButton(QStringLiteral("---"), this), "Button3");
        Button3->setGeometry(FieldX + 250, RowFourth, 36, 24);
        Button4 = named(new QPushButton(QStringLiteral("试听"), this), "Button4");
        Button4->setGeometry(FieldX + 290, RowFourth, FieldRight - FieldX - 290, 24);
        connect(Button3, &QPushButton::clicked, this, &TTaskEditorForm::Button3Click);
        connect(Button4, &QPushButton::clicked, this, &TTaskEditorForm::Button4Click);
    } else if (m_kind.content == EditorContentRow::ProgramPath) {
        sLabel4 = label("sLabel4", u"运行程序", RowFourth);
        sEdit2 = named(new QLineEdit(this), "sEdit2");
        sEdit2->setEnabled(false);
        sEdit2->setGeometry(FieldX, RowFourth, 246, 24);
        Button4 = named(new QPushButton(QStringLiteral("选择程序"), this), "Button4");
        Button4->setGeometry(FieldX + 250, RowFourth, FieldRight - FieldX - 250, 24);
        connect(Button4, &QPushButton::clicked, this, &TTaskEditorForm::Button4Click);

        sLabel5 = label("sLabel5", u"运行方式", RowFifth);
        sPanel1 = named(new QFrame(this), "sPanel1");
        sPanel1->setFrameShape(QFrame::StyledPanel);
        sPanel1->setGeometry(FieldX, RowFifth - 2, FieldRight - FieldX, 28);
        ShowModeGroup = named(new QButtonGroup(sPanel1), "ShowModeGroup");
        QRadioButton **mode[] = {&sRadioButton7, &sRadioButton8, &sRadioButton9};
        const char16_t *modeCaption[] = {u"常规", u"最小化", u"最大化"};
        // Ids 1 to 3 are the show-mode codes that input() reads back through checkedId().
        for (int code = 1; code <= 3; ++code) {
            auto *b = new QRadioButton(text16(modeCaption[code - 1]), sPanel1);
            b->setObjectName(QStringLiteral("sRadioButton%1").arg(code + 6));
            b->setGeometry(8 + (code - 1) * 80, 4, 76, 20);
            ShowModeGroup->addButton(b, code);
            *mode[code - 1] = b;
        }
        sRadioButton7->setChecked(true);
    }

    // Independent of the row above, so alarm, schedule and countdown get both a sound row and a
    // memo.
    if (m_kind.content == EditorContentRow::Memo) {
        sLabel5 = label("sLabel5", u"任务内容", RowFifth);
        Memo1 = named(new QPlainTextEdit(this), "Memo1");
        Memo1->setTabChangesFocus(true); // Tab moves on; Enter is a line break here
        // For a height of 286, the memo is 286 - 46 - 158 = 82 px tall and ends 10 px above the
        // buttons at 250.
        Memo1->setGeometry(FieldX, RowFifth, FieldRight - FieldX, m_kind.clientSize.height() - 46 - RowFifth);
    }

    // The hidden id holder stays "0" for a new task; Fill puts the record's id here.
    Edit1 = named(new QLineEdit(QStringLiteral("0"), this), "Edit1");
    Edit1->hide();

    // 286 - 36 = 250 for most kinds; the shutdown editor's 177 gives 141.
    const int buttonsY = m_kind.clientSize.height() - 36;
    Button1 = named(new QPushButton(QStringLiteral("确定"), this), "Button1");
    Button1->setGeometry(FieldRight - 170, buttonsY, 80, 26);
    // Enter in any single-line field presses 确定.
    Button1->setDefault(true);
    Button2 = named(new QPushButton(QStringLiteral("取消"), this), "Button2");
    Button2->setGeometry(FieldRight - 80, buttonsY, 80, 26);
    connect(Button1, &QPushButton::clicked, this, &TTaskEditorForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TTaskEditorForm::Button2Click);
    // Ctrl+Enter saves from anywhere, the content box (where Enter is a line break) included.
    if (Memo1)
        Memo1->installEventFilter(this);
}

void TTaskEditorForm::updateLunarLabel()
{
    // Unticked: the label shows the picked solar date as DateLabelText formats it.
    if (!sCheckBox1->isChecked()) {
        LunarLabel->setText(TaskEditor::DateLabelText(false, AdvDateTimePicker1->date()));
        return;
    }
    // Empty when the text is not a lunar date; the label then shows EditorText::LunarDayMissing.
    auto pick = TaskEditor::ParseLunarPick(LunarDateEdit->text());
    // Offered only where the year has that leap month; taken back where it has not.
    const bool offered = pick && TaskEditor::LeapOffered(pick->year, pick->month);
    LeapCheckBox->setEnabled(offered);
    // The blocker keeps the toggled signal from re-entering this method while the tick is taken
    // back.
    if (!offered && LeapCheckBox->isChecked()) {
        const QSignalBlocker quiet(LeapCheckBox);
        LeapCheckBox->setChecked(false);
    }
    // Read after a possible clear, so the label never shows a leap month the year lacks.
    if (pick)
        pick->leap = LeapCheckBox->isChecked();
    LunarLabel->setText(pick ? TaskEditor::LunarLabelText(*pick) : EditorText::LunarDayMissing);
}

QRadioButton *TTaskEditorForm::repeatButton(int code) const
{
    // nullptr for a code that has no button, such as 0 or 7; hidden buttons are still returned.
    return qobject_cast<QRadioButton *>(RepeatGroup->button(code));
}

QRadioButton *TTaskEditorForm::showModeButton(int code) const
{
    // Only the program editor has this group; other kinds get nullptr.
    return ShowModeGroup ? qobject_cast<QRadioButton *>(ShowModeGroup->button(code)) : nullptr;
}

// Leaves Edit1 and the 农历 tick as they are. It resets title, content and repeat, then presets date
// and time from NewTaskMoment.
void TTaskEditorForm::PrepareNew()
{
    sEdit1->clear();
    if (Memo1)
        Memo1->clear();
    if (m_kind.content == EditorContentRow::ProgramPath)
        sEdit2->clear();
    sRadioButton1->setChecked(true);
    // When a clock is set in the context, it replaces system time, here and in Button1Click.
    const QDateTime now = m_ctx.clock ? m_ctx.clock->now() : QDateTime::currentDateTime();
    const QDateTime preset = TaskEditor::NewTaskMoment(now);
    AdvDateTimePicker1->setDate(preset.date());
    AdvDateTimePicker2->setTime(preset.time());
    setWindowTitle(m_kind.newCaption());
}

bool TTaskEditorForm::PrepareChange(const TaskEditor::TaskRecord &record, QString *error)
{
    const TaskEditor::LoadResult r = TaskEditor::ReadRecord(record);
    // On a record that cannot be read, the fields stay untouched and the error, if asked for, goes
    // to the caller.
    if (!r.values) {
        if (error)
            *error = r.error;
        return false;
    }
    Fill(*r.values);
    setWindowTitle(m_kind.changeCaption());
    return true;
}

void TTaskEditorForm::Fill(const TaskEditor::EditorValues &v)
{
    // 农历 is set before the dates, so the lunar box is visible when its text is written.
    Edit1->setText(v.id);
    sEdit1->setText(v.title);
    sCheckBox1->setChecked(v.lunar);
    // A repeat code of 0 keeps the currently checked button.
    if (QRadioButton *b = v.repeat ? repeatButton(v.repeat) : nullptr)
        b->setChecked(true);
    if (QRadioButton *b = v.showMode ? showModeButton(v.showMode) : nullptr)
        b->setChecked(true);
    if (m_kind.content == EditorContentRow::Memo)
        Memo1->setPlainText(v.memo);
    else if (m_kind.content == EditorContentRow::ProgramPath)
        sEdit2->setText(v.memo);
    // This fires dateChanged, which overwrites the lunar box with the solar text. The lunar text
    // is therefore written after it so that it wins.
    AdvDateTimePicker1->setDate(v.date);
    if (v.lunar) {
        // Written without the leap flag: the box holds plain y-m-d, and the leap month is the tick
        // box's job.
        LunarDateEdit->setText(TaskEditor::LunarPickText({v.lunarDate.year, v.lunarDate.month, v.lunarDate.day, false}));
        // The setText above already enabled the leap box only for a year with that leap month, so
        // a stored leap flag is dropped otherwise.
        LeapCheckBox->setChecked(v.lunarDate.leap && LeapCheckBox->isEnabled());
    }
    AdvDateTimePicker2->setTime(v.time);
}

TaskEditor::EditorInput TTaskEditorForm::input() const
{
    TaskEditor::EditorInput in;
    in.windowTitle = windowTitle();
    in.id = Edit1->text();
    in.title = sEdit1->text();
    if (m_kind.content == EditorContentRow::Memo)
        in.content = Memo1->toPlainText();
    else if (m_kind.content == EditorContentRow::ProgramPath)
        in.content = sEdit2->text();
    in.date = AdvDateTimePicker1->date();
    const QTime t = AdvDateTimePicker2->time();
    // Drops milliseconds, so saved times are whole seconds.
    in.time = QTime(t.hour(), t.minute(), t.second());
    in.lunar = sCheckBox1->isChecked();
    if (in.lunar) { // a text that is no lunar date is refused as a day that does not exist
        // Year -1 marks unreadable text, so Save refuses it as a day that does not exist.
        in.lunarDate = TaskEditor::ParseLunarPick(LunarDateEdit->text()).value_or(DateCn::LunarDate{-1, 0, 0, false});
        // A disabled leap box counts as not leap, even when ticked.
        in.lunarDate.leap = LeapCheckBox->isChecked() && LeapCheckBox->isEnabled();
    }
    // The checked button's id, which is the repeat code itself.
    in.repeat = RepeatGroup->checkedId();
    if (ShowModeGroup)
        in.showMode = ShowModeGroup->checkedId();
    return in;
}

void TTaskEditorForm::FormShow()
{
    // Only kinds with a sound row show a sound path.
    if (!m_kind.hasSoundRow())
        return;
    // Read on every show, so a sound picked in another editor appears here. An empty setting falls
    // back to the program folder's file.
    QString file = ReadMainConfig(m_ctx.vars.DataDir, QStringLiteral("Music"), QStringLiteral("ClockMusic"), {});
    if (file.isEmpty())
        file = m_ctx.vars.ProgramDir + QStringLiteral("Music/defult.wav");
    sEdit2->setText(file);
}

void TTaskEditorForm::showEvent(QShowEvent *e)
{
    // Calling the base first lets frameGeometry below reflect the shown window.
    QDialog::showEvent(e);
    FormShow();
    // Centres the dialog on the owner's window, then pulls it inside the available area of the
    // owner's screen.
    if (QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr) {
        QRect r = frameGeometry();
        r.moveCenter(owner->frameGeometry().center());
        if (const QScreen *s = owner->screen()) // wholly on the owner's screen
            r = FitOnScreen(r, s->availableGeometry());
        move(r.topLeft());
    }
    // Selecting all lets typing replace the old title at once.
    sEdit1->setFocus(Qt::OtherFocusReason);
    sEdit1->selectAll();
}

// The keypad flag is masked out, so the keypad's Enter counts too; Ctrl+Shift+Enter does not.
static bool isCtrlEnter(const QKeyEvent *e)
{
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

bool TTaskEditorForm::eventFilter(QObject *watched, QEvent *e)
{
    // The memo would insert a line break for Ctrl+Enter; the filter consumes the key before the
    // memo sees it.
    if (watched == Memo1 && e->type() == QEvent::KeyPress && isCtrlEnter(static_cast<QKeyEvent *>(e))) {
        Button1Click();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TTaskEditorForm::keyPressEvent(QKeyEvent *e)
{
    if (isCtrlEnter(e)) {
        Button1Click();
        return;
    }
    // Plain Escape goes through Button2Click, so the media player is closed just as with 取消.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        Button2Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TTaskEditorForm::reloadTab()
{
    // A kind without a row set has no tab to refresh.
    TRowSet *rs = m_ctx.data->rowSetForKind(m_kind.kindIndex);
    if (!rs)
        return;
    // A row set that has never been given SQL cannot be reopened, so it gets the active list, just
    // as ListActive kinds do. activeTasksListed lets the owner update its buttons.
    if (m_kind.tabReload == EditorTabReload::ListActive || rs->SQL().isEmpty()) {
        rs->Close();
        rs->SetSQL(Statements::TabList(0, m_kind.kindIndex));
        rs->Open();
        emit activeTasksListed();
        return;
    }
    rs->Reopen();
}

void TTaskEditorForm::Button1Click()
{
    // An impossible typed date or time is never replaced by the old one behind the
    // user's back: nothing is saved until it is mended.
    const std::pair<QWidget *, QString> typed[] = {
        {AdvDateTimePicker1, static_cast<TTypedDateEdit *>(AdvDateTimePicker1)->refusal()},
        {AdvDateTimePicker2, static_cast<TTypedTimeEdit *>(AdvDateTimePicker2)->refusal()},
    };
    // The date is checked before the time, and only the first refusal is shown. A hidden picker
    // (the solar one under 农历) is skipped because its value is not what gets saved.
    for (const auto &[field, refusal] : typed) {
        if (refusal.isEmpty() || !field->isVisibleTo(this))
            continue;
        field->setFocus(Qt::OtherFocusReason);
        if (showMessage)
            showMessage(refusal);
        return;
    }
    TaskEditor::SaveHooks hooks;
    const TaskEditor::EditorInput in = input();
    // Filled on the hook's first call and reused on later calls within the same save.
    QString written; // the task this save wrote: only its row of the home list is read again
    // Captures in and written by reference, so the hook is valid only while Save runs inside this
    // method.
    hooks.AddMaingrid = [this, &in, &written] {
        if (!m_ctx.activeList)
            return;
        // A new task's id is the connection's last insert id; a changed task keeps its own id.
        if (written.isEmpty())
            written = TaskEditor::IsNewTask(m_kind, in.windowTitle) ? QString::number(m_ctx.data->ADOConnection1.LastInsertId()) : in.id;
        // An id that is not positive falls back to rebuilding the whole home list.
        if (written.toLongLong() > 0)
            m_ctx.activeList->RefreshTask(*m_ctx.data, written);
        else
            m_ctx.activeList->AddMaingrid(*m_ctx.data);
    };
    hooks.ReloadTab = [this] { reloadTab(); };
    const QDateTime now = m_ctx.clock ? m_ctx.clock->now() : QDateTime::currentDateTime();
    const TaskEditor::SaveResult r = TaskEditor::Save(*m_ctx.data, m_kind, in, now, hooks);
    if (r.saved()) {
        accept();
        return;
    }
    // Save decides whether the title field is the one to mend.
    if (r.focusTitle)
        sEdit1->setFocus(Qt::OtherFocusReason);
    // Set only for this one message, then cleared, so later messages show no stale detail.
    m_messageDetail = r.detail;
    if (showMessage)
        showMessage(r.message);
    m_messageDetail.clear();
}

void TTaskEditorForm::Button2Click()
{
    // Clears m_preview here, so the stopPreview that reject triggers through done finds nothing
    // left to close.
    if (m_kind.hasSoundRow() && m_ctx.MediaPlayer1) {
        m_ctx.MediaPlayer1->Close(); // stops a preview
        m_preview.clear();
    }
    reject();
}

void TTaskEditorForm::stopPreview()
{
    if (!m_kind.hasSoundRow())
        return;
    if (stopWave)
        stopWave();
    // Only its own preview: the player may sound a reminder by now.
    if (IMediaPlayer *p = m_ctx.MediaPlayer1; p && !m_preview.isEmpty() && p->FileName() == m_preview)
        p->Close();
    m_preview.clear();
}

// accept, reject and the window's close button all end here, so every way out stops the preview.
void TTaskEditorForm::done(int r)
{
    stopPreview();
    QDialog::done(r);
}

void TTaskEditorForm::Button3Click()
{
    if (!m_kind.hasSoundRow() || !pickFile)
        return;
    // A kind without a filter passes an empty one, and the dialog then lists every file.
    const QString file = pickFile(this, m_kind.fileFilter ? text16(m_kind.fileFilter) : QString());
    if (file.isEmpty())
        return;
    // The setting is written first; if that fails, neither the box nor ClockMusicFile changes.
    if (const TWriteResult r = WriteMainConfig(m_ctx.vars.DataDir, QStringLiteral("Music"), QStringLiteral("ClockMusic"), file);
        !r) {
        // The sound in force stays, and so does its name in the box.
        if (showMessage)
            showMessage(SettingsNotSavedText(r));
        return;
    }
    sEdit2->setText(file);
    m_ctx.vars.ClockMusicFile = file; // the next reminder plays it, from every editor alike
}

void TTaskEditorForm::Button4Click()
{
    // For the program editor this button is 选择程序; a cancelled pick keeps the old path.
    if (m_kind.content == EditorContentRow::ProgramPath) {
        if (!pickFile)
            return;
        const QString file = pickFile(this, m_kind.fileFilter ? text16(m_kind.fileFilter) : QString());
        if (!file.isEmpty())
            sEdit2->setText(file);
        return;
    }
    const QString file = sEdit2->text();
    // An empty path, or one that is not an existing file, gives no sound and no message.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    // The wave preview plays only wave files; anything else the media player plays.
    if (m_kind.sound == EditorSoundRow::Wave && QFileInfo(file).suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0) {
        if (playWave)
            playWave(file);
        return;
    }
    if (IMediaPlayer *p = m_ctx.MediaPlayer1) {
        // Closed first so the previous sound stops before the new file is loaded.
        p->Close();
        p->setFileName(file);
        p->Open();
        p->Play();
        // Remembered so that stopPreview closes the player only while it still holds this file.
        m_preview = file;
    }
}

// Each subclass constructor passes its own table entry. forIndex is dereferenced without a check,
// and each of the five indexes used below has a row in the table.
#define CORVINA_EDITOR(Class, index)                                                                            \
    Class::Class(TAppContext &ctx, QWidget *parent) : TTaskEditorForm(*EditorKinds::forIndex(index), ctx, parent) {}
CORVINA_EDITOR(TClockForm, Vocab::TabAlarm)
CORVINA_EDITOR(TTodaysetForm, Vocab::TabSchedule)
CORVINA_EDITOR(TTimeForm, Vocab::TabCountdown)
CORVINA_EDITOR(TExeForm, Vocab::TabProgram)
CORVINA_EDITOR(TOffForm, Vocab::TabShutdown)
#undef CORVINA_EDITOR

TTaskEditorForm *CreateTaskEditor(int kindIndex, TAppContext &ctx, QWidget *parent)
{
    // An unknown index gives nullptr. The dialog is created with the given parent, so Qt deletes
    // it along with that parent.
    switch (kindIndex) {
    case Vocab::TabSchedule: return new TTodaysetForm(ctx, parent);
    case Vocab::TabAlarm: return new TClockForm(ctx, parent);
    case Vocab::TabProgram: return new TExeForm(ctx, parent);
    case Vocab::TabShutdown: return new TOffForm(ctx, parent);
    case Vocab::TabCountdown: return new TTimeForm(ctx, parent);
    default: return nullptr;
    }
}
