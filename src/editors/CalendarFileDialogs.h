#pragma once
// The menu's "导入日历…" and "导出日历…": the file dialog, the export's choice of
// program and shutdown tasks, a progress bar with 取消 for large files, the one
// question before changed events update their tasks, and the summary at the end.
// The work itself is CalendarFile's.
#include "interchange/CalendarFile.h"

#include <QDialog>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QCheckBox;
class QProgressDialog;
class QWidget;
class TConnection;

namespace CalendarDialogText {
inline const QString ImportCaption = QStringLiteral("导入日历…");
inline const QString ExportCaption = QStringLiteral("导出日历…");
inline const QString Filter = QStringLiteral("iCalendar 文件 (*.ics)");
inline const QString IncludeProgramAndShutdown = QStringLiteral("包括程序和关机任务");
inline const QString Cancel = QStringLiteral("取消");
} // namespace CalendarDialogText

// The export's one choice, asked before the file is picked.
class TCalendarExportForm : public QDialog {
    Q_OBJECT
public:
    explicit TCalendarExportForm(QWidget *parent = nullptr);
    QCheckBox *IncludeCheck = nullptr;
};

class TCalendarFileDialogs : public QObject {
    Q_OBJECT
public:
    TCalendarFileDialogs(TConnection &db, QWidget *parent);

    void ImportCalendar();
    void ExportCalendar();

    // What the user is asked, each replaceable in tests; by default the real dialogs.
    std::function<QString()> chooseImportFile;
    std::function<QString()> chooseExportFile;
    std::function<std::optional<bool>()> askIncludeProgramAndShutdown; // empty: cancelled
    std::function<bool(const QStringList &changedTitles)> askUpdate;
    // detail: the system's own words behind a failure, shown only under 显示详细信息.
    std::function<void(const QString &title, const QString &text, const QString &detail)> showSummary;
    // After an import changed the task table: reload the lists.
    std::function<void()> afterImport;

    // The progress bar of the running import or export; null while none is shown.
    QProgressDialog *progressDialog() const { return m_progress; }
    const CalendarFile::Summary &lastSummary() const { return m_last; }

    // The question put before changed events update their tasks.
    static bool AskUpdate(QWidget *parent, const QStringList &changedTitles);
    // The summary box: the first lines in the box, all of them, and the system's words
    // behind a failure, under 显示详细信息.
    static void ShowSummary(QWidget *parent, const QString &title, const QString &text, const QString &detail = {});

private:
    CalendarFile::Progress progress(const QString &label);
    void finish(const QString &title);

    TConnection &m_db;
    QWidget *m_parent;
    QProgressDialog *m_progress = nullptr;
    CalendarFile::Summary m_last;
};
