#include "note/TodayNote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

NoteHeights FitNoteHeight(int displayLines, int pointSize)
{
    NoteHeights h;
    h.memo = displayLines == 0 ? 2 * pointSize : displayLines * (pointSize + 6) + 2 * pointSize;
    h.panel = h.memo + 30;
    h.form = h.panel + 173;
    return h;
}

NoteHeights CapNoteHeights(const NoteHeights &h, int maxForm)
{
    const int over = h.form - maxForm;
    if (over <= 0)
        return h;
    NoteHeights c = h;
    c.memo = qMax(24, h.memo - over);
    c.panel = c.memo + (h.panel - h.memo);
    c.form = c.panel + (h.form - h.panel);
    return c;
}

QString TooLargeCaption()
{
    return QStringLiteral("    今日日程（只读）");
}

QString TooLargeNotice(const QString &file)
{
    return QStringLiteral("%1 超过 1 MB（或有过长的行），只显示部分内容，以只读方式打开，不会保存修改。").arg(file);
}

QStringList DesignNoteLines()
{
    return {
        QStringLiteral("青雀日程助手欢迎您！"),
        QString(),
        QStringLiteral("使用说明："),
        QStringLiteral("1、您可在本窗口直接书写今日日程记录；"),
        QStringLiteral("2、书写完毕后软件自动保存！"),
        QStringLiteral("3、鼠标右键点击可打开设置窗口"),
        QStringLiteral("4、可以在此设置面板风格！"),
        QStringLiteral("5、鼠标右键点击弹出窗口"),
        QStringLiteral("6、选择【关闭显示】可以关闭本窗口"),
    };
}

QString TodayTextPath(const QString &dataDir)
{
    return dataDir + QStringLiteral("Config/Today.txt");
}

namespace {
QString NotPlainFile()
{
    return QStringLiteral("它不是普通文件");
}

// Opens the note's file for reading only when it is a plain file. Opening a FIFO for
// reading waits for a writer, so the type is looked at on a descriptor opened without
// waiting (no gap in which the name could change).
bool OpenPlainFile(QFile &f, TodayText &t)
{
#ifdef Q_OS_WIN
    const QFileInfo info(f.fileName());
    if (!info.exists())
        return false;
    if (!info.isFile()) {
        t.unusable = true;
        t.problem = NotPlainFile();
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        t.unusable = true;
        t.problem = f.errorString();
        return false;
    }
    return true;
#else
    const int fd = ::open(QFile::encodeName(f.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            t.unusable = true;
            t.problem = QString::fromLocal8Bit(std::strerror(errno));
        }
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        t.unusable = true;
        t.problem = NotPlainFile();
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        t.unusable = true;
        t.problem = f.errorString();
        return false;
    }
    return true;
#endif
}
} // namespace

TodayText ReadTodayText(const QString &dataDir)
{
    TodayText t;
    QFile f(TodayTextPath(dataDir));
    if (!OpenPlainFile(f, t))
        return t;
    t.tooLarge = f.size() > TodayTextLimit;
    const DecodedText dec = DecodeText(t.tooLarge ? f.read(TodayTextLimit) : f.readAll());
    t.found = true;
    t.encoding = dec.encoding;
    t.tail = dec.tail;
    t.lossless = dec.lossless;
    QString s = dec.text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The break after the last line ends it; it does not start another one.
    if (s.endsWith(QLatin1Char('\n')))
        s.chop(1);
    // Laying out one very long line takes the text box time that grows with the square
    // of its length (a 256 KB line: seconds): such a file is shown, shortened, read-only.
    QStringList lines = s.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.size() > TodayLineLimit) {
            t.tooLarge = true;
            line = line.left(TodayLineShown) + QStringLiteral("…");
        }
    t.text = t.tooLarge ? lines.join(QLatin1Char('\n')) : s;
    return t;
}

namespace {
QString CrLfLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s.split(QLatin1Char('\n')).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}
const QString kFallbackPrefix = QStringLiteral("青雀日程助手-未保存记事-");
} // namespace

TWriteResult WriteTodayText(const QString &dataDir, const QString &text, TextEncoding encoding,
                            const QByteArray &tail)
{
    // A rename would replace a FIFO or a device with the text; a folder refuses it anyway.
    const QFileInfo info(TodayTextPath(dataDir));
    if (info.exists() && !info.isFile()) {
        TWriteResult refused;
        refused.error = NotPlainFile();
        return refused;
    }
    return SaveFileAtomically(TodayTextPath(dataDir), EncodeText(CrLfLines(text), encoding) + tail);
}

TWriteResult WriteNoteTextFile(const QString &path, const QString &text)
{
    return SaveFileAtomically(path, EncodeText(CrLfLines(text), TextEncoding::Utf8));
}

QString TodaySidePath(const QString &dataDir, const QDateTime &damagedFileTime)
{
    return dataDir + QStringLiteral("Config/Today-")
        + damagedFileTime.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".txt");
}

std::optional<QString> ReadNoteTextFile(const QString &path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString s = QString::fromUtf8(f.readAll());
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (s.endsWith(QLatin1Char('\n')))
        s.chop(1); // the last line's ending, added when written
    return s;
}

QString NoteFallbackPath(const QString &folder, const QDateTime &now)
{
    return QDir(folder).filePath(kFallbackPrefix + now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".txt"));
}

QString NewestNoteFallback(const QString &folder)
{
    // The date-time in the name sorts them.
    const QStringList names =
        QDir(folder).entryList({kFallbackPrefix + QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    return names.isEmpty() ? QString() : QDir(folder).filePath(names.last());
}

int NextSaveDelay(qint64 msSinceFirstChange, int idleMs, int maxMs)
{
    return int(std::clamp<qint64>(maxMs - msSinceFirstChange, 0, idleMs));
}

int NoteSettingNumber(const QString &value)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok, 10);
    return ok ? n : 1;
}
