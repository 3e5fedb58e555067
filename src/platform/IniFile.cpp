#include "platform/IniFile.h"

#include "platform/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringView>
#include <QVector>

namespace {

struct Line {
    QString text;   // without its line ending
    QString ending; // "\r\n", "\n", "\r" or "" for the last line
    QByteArray raw; // the line's own bytes with their ending, written back unchanged; empty once edited
};

struct Parsed {
    QVector<Line> lines;
    TextEncoding encoding = TextEncoding::Utf8;
    QByteArray mark;       // byte-order mark, kept as it came
    bool byteLines = true; // lines were cut from the bytes (every encoding but UTF-16)
    bool writable = true;  // the file can be written back without losing a byte
};

// Cuts text (or bytes) into lines at CR LF, LF or CR.
template <class S, class OnLine>
void splitLines(const S &t, OnLine onLine)
{
    qsizetype start = 0;
    const qsizetype n = t.size();
    while (start < n) {
        qsizetype i = start;
        while (i < n && t[i] != '\n' && t[i] != '\r')
            ++i;
        qsizetype end = i;
        if (i < n)
            i += (t[i] == '\r' && i + 1 < n && t[i + 1] == '\n') ? 2 : 1;
        onLine(start, end, i);
        start = i;
    }
}

Parsed parse(const QByteArray &bytes)
{
    Parsed p;
    const DecodedText dec = DecodeText(bytes);
    p.encoding = dec.encoding;
    if (dec.encoding == TextEncoding::Utf16LeBom || dec.encoding == TextEncoding::Utf16BeBom) {
        // Line breaks are two bytes wide here: the lines come from the text.
        p.byteLines = false;
        p.writable = dec.lossless && dec.tail.isEmpty();
        const QString &t = dec.text;
        splitLines(t, [&](qsizetype a, qsizetype e, qsizetype next) {
            p.lines << Line{t.mid(a, e - a), t.mid(e, next - e), {}};
        });
        return p;
    }
    // Every other encoding keeps CR and LF as single bytes that never occur inside a
    // character: cut the bytes, so a line the write does not touch keeps every byte,
    // stray or not, and the file never changes encoding.
    if (dec.encoding == TextEncoding::Utf8Bom)
        p.mark = bytes.left(3);
    const QByteArray body = bytes.mid(p.mark.size());
    splitLines(body, [&](qsizetype a, qsizetype e, qsizetype next) {
        const QByteArray line = body.mid(a, e - a);
        QString text;
        if (dec.encoding == TextEncoding::Gb18030) {
            QStringDecoder gb("GB18030");
            text = gb.decode(line);
        } else {
            text = QString::fromUtf8(line);
        }
        p.lines << Line{text, QString::fromLatin1(body.mid(e, next - e)), body.mid(a, next - a)};
    });
    return p;
}

// "[name]" → name; empty optional otherwise.
bool sectionName(const QString &line, QStringView &name)
{
    const QStringView v = QStringView(line).trimmed();
    if (v.size() < 2 || v.front() != QLatin1Char('[') || v.back() != QLatin1Char(']'))
        return false;
    name = v.mid(1, v.size() - 2).trimmed();
    return true;
}

bool keyValue(const QString &line, QStringView &key, QStringView &value)
{
    const QStringView v = QStringView(line).trimmed();
    if (v.isEmpty() || v.front() == QLatin1Char(';') || v.front() == QLatin1Char('#'))
        return false;
    const qsizetype eq = v.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    key = v.left(eq).trimmed();
    value = v.mid(eq + 1).trimmed();
    return true;
}

struct Location {
    int sectionLine = -1; // index of the section header
    int lastLine = -1;    // last non-blank line of the section
    int keyLine = -1;     // first line holding the key
};

Location locate(const QVector<Line> &lines, const QString &section, const QString &key)
{
    Location loc;
    bool inside = false;
    for (int i = 0; i < lines.size(); ++i) {
        QStringView name, k, v;
        if (sectionName(lines[i].text, name)) {
            if (inside)
                break; // the first matching section is the one that counts
            if (name.compare(section, Qt::CaseInsensitive) == 0) {
                inside = true;
                loc.sectionLine = loc.lastLine = i;
            }
            continue;
        }
        if (!inside)
            continue;
        if (!QStringView(lines[i].text).trimmed().isEmpty())
            loc.lastLine = i;
        if (loc.keyLine < 0 && keyValue(lines[i].text, k, v) && k.compare(key, Qt::CaseInsensitive) == 0)
            loc.keyLine = i;
    }
    return loc;
}

} // namespace

namespace IniFile {

QString Read(const QString &path, const QString &section, const QString &key, const QString &defaultValue)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return defaultValue;
    const Parsed p = parse(f.readAll());
    const Location loc = locate(p.lines, section, key);
    if (loc.keyLine < 0)
        return defaultValue;
    QStringView k, v;
    keyValue(p.lines[loc.keyLine].text, k, v);
    return v.toString();
}

TWriteResult Write(const QString &path, const QString &section, const QString &key, const QString &value)
{
    TWriteResult refused;
    QByteArray bytes;
    {
        QFile f(path);
        if (f.exists()) {
            if (!f.open(QIODevice::ReadOnly)) {
                refused.error = f.errorString();
                return refused;
            }
            bytes = f.readAll();
        }
    }
    Parsed p = parse(bytes);
    if (!p.writable) {
        // written back it would lose bytes; the file stays as it is
        refused.error = QStringLiteral("%1 含有无法识别的字节").arg(QFileInfo(path).fileName());
        return refused;
    }
    // New lines follow the file's own line ending; a new file gets the Windows one.
    QString eol = QStringLiteral("\r\n");
    for (const Line &l : p.lines)
        if (!l.ending.isEmpty()) {
            eol = l.ending;
            break;
        }
    // A value cannot hold a line break in an INI file: it would become a line of its own.
    QString flat = value;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));

    const Location loc = locate(p.lines, section, key);
    if (loc.keyLine >= 0) {
        QStringView k, v;
        keyValue(p.lines[loc.keyLine].text, k, v);
        p.lines[loc.keyLine].text = k.toString() + QLatin1Char('=') + flat;
        p.lines[loc.keyLine].raw.clear();
    } else if (loc.sectionLine >= 0) {
        Line &last = p.lines[loc.lastLine];
        if (last.ending.isEmpty()) {
            last.ending = eol;
            if (!last.raw.isEmpty())
                last.raw += eol.toLatin1();
        }
        p.lines.insert(loc.lastLine + 1, Line{key + QLatin1Char('=') + flat, eol, {}});
    } else {
        if (!p.lines.isEmpty() && p.lines.back().ending.isEmpty()) {
            p.lines.back().ending = eol;
            if (!p.lines.back().raw.isEmpty())
                p.lines.back().raw += eol.toLatin1();
        }
        p.lines << Line{QLatin1Char('[') + section + QLatin1Char(']'), eol, {}};
        p.lines << Line{key + QLatin1Char('=') + flat, eol, {}};
    }
    if (!p.byteLines) {
        QString out;
        for (const Line &l : p.lines)
            out += l.text + l.ending;
        return SaveFileAtomically(path, EncodeText(out, p.encoding));
    }
    // Untouched lines go back byte for byte; new and changed ones in the file's encoding.
    const TextEncoding enc = p.encoding == TextEncoding::Utf8Bom ? TextEncoding::Utf8 : p.encoding;
    QByteArray out = p.mark;
    for (const Line &l : p.lines)
        out += l.raw.isEmpty() ? EncodeText(l.text + l.ending, enc) : l.raw;
    return SaveFileAtomically(path, out);
}

} // namespace IniFile
