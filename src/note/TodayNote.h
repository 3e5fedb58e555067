#pragma once
// The desktop note's rules that need no window: its sizing rule, its text file
// and the numbers stored for its picture, mode and colour.
#include "platform/TextCodec.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <QStringList>

struct NoteHeights {
    int memo = 0;  // Memo1
    int panel = 0; // AdvSmoothPanel1
    int form = 0;  // the note window
};

// displayLines: lines as shown (a wrapped line counts once per display line, an
// empty last line not at all); pointSize: the text font's size in points.
NoteHeights FitNoteHeight(int displayLines, int pointSize);

// The heights capped so the window is no taller than maxForm: the text box gives up
// what is too much (and scrolls), never going below one line's worth.
NoteHeights CapNoteHeights(const NoteHeights &h, int maxForm);

// The nine lines the text box holds before any file is read.
QStringList DesignNoteLines();

QString TodayTextPath(const QString &dataDir);

// Larger files are not edited: only their first TodayTextLimit bytes are read, and
// the note shows them read-only and never writes the file.
inline constexpr qint64 TodayTextLimit = 1024 * 1024;
// The same for a file with a line longer than TodayLineLimit characters; its long
// lines are shown cut to TodayLineShown characters.
inline constexpr int TodayLineLimit = 16 * 1024;
inline constexpr int TodayLineShown = 4096;
QString TooLargeCaption();
QString TooLargeNotice(const QString &file);

struct TodayText {
    bool found = false;   // false: no file (or unusable); the note keeps what it shows
    // Something is there that is not a readable plain file (a folder, a FIFO, a device, no
    // right to read): never opened in a way that can wait, never written; problem says what.
    bool unusable = false;
    QString problem;
    bool tooLarge = false; // over a limit: text holds a shortened view, never to be saved
    QString text;         // lines joined by "\n"
    TextEncoding encoding = TextEncoding::Utf8;
    QByteArray tail;      // bytes after the last character that form none, kept
    bool lossless = true; // false: written back, the file would lose bytes it holds
};
TodayText ReadTodayText(const QString &dataDir);
// Every line ended by CR LF, in the given encoding, then tail, replacing the file atomically.
// Fails, touching nothing, when something other than a plain file holds the name.
TWriteResult WriteTodayText(const QString &dataDir, const QString &text, TextEncoding encoding,
                            const QByteArray &tail = {});
// The same text as a UTF-8 file of its own (a file beside Today.txt, or the fallback file).
TWriteResult WriteNoteTextFile(const QString &path, const QString &text);

// Where edited text goes when Today.txt could not be read without loss: beside it, so
// the original bytes stay untouched. Named by the damaged file's modification time, so
// every session of the same damage edits (and shows) the same side file.
QString TodaySidePath(const QString &dataDir, const QDateTime &damagedFileTime);
// A side file's text (written by WriteNoteTextFile); nullopt when it cannot be read.
std::optional<QString> ReadNoteTextFile(const QString &path);
// Where the text goes when the session ends and Today.txt cannot be written.
QString NoteFallbackPath(const QString &folder, const QDateTime &now);
// The newest fallback file in folder, or empty.
QString NewestNoteFallback(const QString &folder);

// Autosave: at most idleMs after the last change, and at most maxMs after the first
// change that is not yet saved (msSinceFirstChange) while typing goes on.
int NextSaveDelay(qint64 msSinceFirstChange, int idleMs = 2000, int maxMs = 10000);

// [Today] values: a decimal number, else the default (1).
int NoteSettingNumber(const QString &value);

struct NoteSkin {
    const char *item;
    const char16_t *caption;
    const char *file; // under the program folder
};
struct NoteColour {
    const char *item;
    const char16_t *caption;
    int r, g, b;
};
inline constexpr NoteSkin NoteSkins[5] = {
    {"N15", u"开心佩珂", "Skin/pelko.png"},
    {"N16", u"白雪公主", "Skin/snowwhite.gif"},
    {"N17", u"时尚女孩", "Skin/girl.gif"},
    {"N18", u"漂亮宝贝", "Skin/baby.gif"},
    {"N20", u"铅笔", "Skin/Pencil.png"},
};
inline constexpr NoteColour NoteColours[7] = {
    {"N7", u"蓝色", 0, 78, 152},       {"N8", u"浅蓝色", 36, 181, 227}, {"N9", u"纯白色", 255, 255, 255},
    {"N10", u"淡黄色", 253, 242, 209}, {"N11", u"淡绿色", 180, 190, 141}, {"N12", u"草绿色", 145, 187, 49},
    {"N13", u"纯黑色", 0, 0, 0},
};
