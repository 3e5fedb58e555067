/*
 * Describes the five task editors in one fixed table and looks them up by kind index or by kind
 * word. Both lookups scan the table in order and hand back a pointer into it, which stays valid
 * for the whole run, or nullptr when nothing matches. begin and end expose the same table, so
 * callers can iterate over all five in alarm, schedule, countdown, program, shutdown order.
 */
#include "editors/EditorKinds.h"

#include "data/TaskVocabulary.h"

namespace {
// All six low bits set, so offersRepeat accepts every code from 1 to 6.
constexpr unsigned AllSix = 0b111111;
// Bits 0 and 2 set, so only codes 1 (单次) and 3 (每天) are offered; for code 2, (0b101 >> 1) & 1 is
// 0, so that button is hidden.
constexpr unsigned OnceAndDaily = 0b000101;

// The sounds the media player plays, wave first. Each pattern in three spellings:
// the file dialog's filters need not ignore case.
constexpr const char16_t *SoundFilter = u"Wav音频文件 (*.Wav *.wav *.WAV);;"
                                        u"声音文件 (*.wav *.Wav *.WAV *.mp3 *.Mp3 *.MP3 *.ogg *.Ogg *.OGG "
                                        u"*.flac *.Flac *.FLAC)";

// Entries follow EditorKind's field order, and begin and end iterate them in this row order.
// clientSize's height also places the 确定/取消 row, at height minus 36.
const EditorKind kKinds[] = {
    {"TClockForm", "ClockForm", Vocab::TabAlarm, u"闹钟", u"闹钟设置", u"新建闹钟任务", u"修改闹钟任务", AllSix,
     EditorContentRow::Memo, EditorSoundRow::MediaPlayer, SoundFilter, EditorTabReload::Reopen,
     QSize(426, 286)},
    {"TTodaysetForm", "TodaysetForm", Vocab::TabSchedule, u"日程", u"今日日程设置", u"新建日程任务", u"修改日程任务",
     AllSix, EditorContentRow::Memo, EditorSoundRow::Wave, SoundFilter, EditorTabReload::Reopen, QSize(426, 286)},
    {"TTimeForm", "TimeForm", Vocab::TabCountdown, u"计时", u"倒计时设置", u"新建倒计时任务", u"修改倒计时任务",
     OnceAndDaily, EditorContentRow::Memo, EditorSoundRow::MediaPlayer, SoundFilter, EditorTabReload::ListActive,
     QSize(426, 286)},
    {"TExeForm", "ExeForm", Vocab::TabProgram, u"程序", u"执行程序设置", u"新建执行程序", u"修改执行程序", AllSix,
     EditorContentRow::ProgramPath, EditorSoundRow::None,
#ifdef Q_OS_WIN
     u"程序文件(*exe) (*.exe)",
#else
     nullptr, // programs carry no extension here
#endif
     EditorTabReload::Reopen, QSize(426, 286)},
    {"TOffForm", "OffForm", Vocab::TabShutdown, u"关机", u"定时关机设置", u"新建关机任务", u"修改关机任务", AllSix,
     EditorContentRow::None, EditorSoundRow::None, nullptr, EditorTabReload::Reopen, QSize(426, 177)},
};
} // namespace

namespace EditorKinds {

const EditorKind *begin() { return std::begin(kKinds); }
const EditorKind *end() { return std::end(kKinds); }

// Linear scan over the table; with duplicate indexes the first row would win.
const EditorKind *forIndex(int kindIndex)
{
    for (const EditorKind &k : kKinds)
        if (k.kindIndex == kindIndex)
            return &k;
    return nullptr;
}

// kind() builds a QString from kindWord on each comparison, so matching is exact and
// case-sensitive.
const EditorKind *forKind(const QString &kindWord)
{
    for (const EditorKind &k : kKinds)
        if (k.kind() == kindWord)
            return &k;
    return nullptr;
}

} // namespace EditorKinds
