/*
 * Drives calendar import and export. TCalendarFileDialogs keeps hooks for choosing files, asking
 * questions and showing the summary, fills them with real dialogs in its constructor, and hands
 * CalendarFile::Import or Export a progress callback plus, on import, an update question. The
 * callback, the update question and finish share m_progress. Each run's result is kept in m_last,
 * and finish closes any progress dialog and then shows that result. A hook left empty is skipped.
 */
#include "editors/CalendarFileDialogs.h"

#include "data/DataUnit.h"
#include "editors/FileChooser.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

TCalendarExportForm::TCalendarExportForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CalendarExportForm"));
    setWindowTitle(QStringLiteral("导出日历"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("把任务导出为 iCalendar 文件，其他日历程序可以读取。"), this);
    layout->addWidget(label);
    IncludeCheck = new QCheckBox(CalendarDialogText::IncludeProgramAndShutdown, this);
    IncludeCheck->setObjectName(QStringLiteral("IncludeCheck"));
    IncludeCheck->setChecked(false); // a file may travel: programs and shutdowns stay home unless asked
    layout->addWidget(IncludeCheck);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    // OK is the default button, so pressing Enter accepts the form.
    ok->setDefault(true);
    buttons->addButton(CalendarDialogText::Cancel, QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

TCalendarFileDialogs::TCalendarFileDialogs(TConnection &db, QWidget *parent)
    : QObject(parent), m_db(db), m_parent(parent)
{
    // Each default hook opens its dialog over m_parent, the parent given to the constructor.
    chooseImportFile = [this] {
        return FileChooser::OpenFile(m_parent, QStringLiteral("导入日历"), CalendarDialogText::Filter);
    };
    chooseExportFile = [this] {
        return FileChooser::SaveFile(m_parent, QStringLiteral("导出日历"), QStringLiteral("青雀日程.ics"),
                                     CalendarDialogText::Filter);
    };
    askIncludeProgramAndShutdown = [this]() -> std::optional<bool> {
        TCalendarExportForm form(m_parent);
        // A cancelled form gives no value, which ends the export; an accepted form gives the
        // checkbox state.
        if (form.exec() != QDialog::Accepted)
            return std::nullopt;
        return form.IncludeCheck->isChecked();
    };
    askUpdate = [this](const QStringList &titles) { return AskUpdate(m_parent, titles); };
    showSummary = [this](const QString &title, const QString &text, const QString &detail) {
        ShowSummary(m_parent, title, text, detail);
    };
}

bool TCalendarFileDialogs::AskUpdate(QWidget *parent, const QStringList &titles)
{
    // At most ten titles are listed, with "……" after them when there are more: for 12 titles the
    // box names 10 and still counts 12.
    QStringList shown = titles.mid(0, 10);
    if (titles.size() > shown.size())
        shown << QStringLiteral("……");
    QMessageBox box(QMessageBox::Question, QStringLiteral("导入日历"),
                    QStringLiteral("文件中有 %1 个事件与已有的任务不同：\n%2\n\n用文件中的内容更新这些任务吗？")
                        .arg(titles.size())
                        .arg(shown.join(QLatin1Char('\n'))),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("CalendarUpdateQuestion"));
    QPushButton *yes = box.addButton(QStringLiteral("更新"), QMessageBox::YesRole);
    yes->setObjectName(QStringLiteral("UpdateButton"));
    QPushButton *no = box.addButton(QStringLiteral("不更新"), QMessageBox::NoRole);
    no->setObjectName(QStringLiteral("KeepButton"));
    box.setDefaultButton(no);
    box.exec();
    // The default button is 不更新, and any way out other than the 更新 button counts as no.
    return box.clickedButton() == yes;
}

void TCalendarFileDialogs::ShowSummary(QWidget *parent, const QString &title, const QString &text, const QString &detail)
{
    constexpr int shownLines = 15;
    const QStringList lines = text.split(QLatin1Char('\n'));
    QMessageBox box(QMessageBox::Information, title, QString(), QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("CalendarSummary"));
    QStringList details;
    // A text over 15 lines shows its first 15 and "……". The whole text then goes into the details,
    // ahead of the system information, so a 20-line summary can still be read in full.
    if (lines.size() > shownLines) {
        box.setText(lines.mid(0, shownLines).join(QLatin1Char('\n')) + QStringLiteral("\n……"));
        details << text;
    } else {
        box.setText(text);
    }
    if (!detail.isEmpty())
        details << QStringLiteral("系统信息：") + detail; // for whoever helps the user
    if (!details.isEmpty())
        box.setDetailedText(details.join(QStringLiteral("\n\n")));
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.exec();
}

CalendarFile::Progress TCalendarFileDialogs::progress(const QString &label)
{
    return [this, label](int done, int total) {
        if (!m_progress) {
            // Small runs never open a dialog. The dialog appears only on the first call whose
            // total passes ProgressThreshold, and later calls reuse it.
            if (total <= CalendarFile::ProgressThreshold)
                return true;
            m_progress = new QProgressDialog(label, CalendarDialogText::Cancel, 0, total, m_parent);
            m_progress->setObjectName(QStringLiteral("CalendarProgress"));
            m_progress->setWindowTitle(QStringLiteral("青雀日程助手"));
            m_progress->setWindowModality(Qt::WindowModal);
            m_progress->setMinimumDuration(0);
            m_progress->setAutoClose(false);
            // With auto close and auto reset off, reaching the maximum leaves the dialog open
            // until finish closes it.
            m_progress->setAutoReset(false);
            m_progress->show();
        }
        m_progress->setMaximum(total);
        m_progress->setValue(done);
        // Processing events here repaints the dialog and lets the cancel button register. The
        // callback returns false once the user has cancelled.
        QCoreApplication::processEvents();
        return !m_progress->wasCanceled();
    };
}

void TCalendarFileDialogs::finish(const QString &title)
{
    if (m_progress) {
        m_progress->close();
        // deleteLater leaves the deletion to the event loop. Clearing the pointer lets the next
        // run open a fresh dialog.
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    if (showSummary)
        showSummary(title, m_last.text(), m_last.detail);
}

void TCalendarFileDialogs::ImportCalendar()
{
    const QString file = chooseImportFile ? chooseImportFile() : QString();
    if (file.isEmpty())
        return;
    CalendarFile::ImportOptions o;
    o.progress = progress(QStringLiteral("正在读取日历文件…"));
    o.confirmUpdate = [this](const QStringList &titles) {
        if (m_progress)
            m_progress->hide(); // the question comes after the reading, before any writing
        // An empty askUpdate hook counts as an answer of no update.
        return askUpdate && askUpdate(titles);
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_last = CalendarFile::Import(m_db, file, o);
    QApplication::restoreOverrideCursor();
    // The lists are refreshed only when something landed. A database error from that refresh is
    // swallowed, and the summary still shows.
    if (m_last.ok && (m_last.imported || m_last.updated) && afterImport) {
        try {
            afterImport();
        } catch (const EDatabaseError &) {
            // the lists catch up at their next reload; the import itself has landed
        }
    }
    finish(QStringLiteral("导入日历"));
}

void TCalendarFileDialogs::ExportCalendar()
{
    // With no question hook, the export goes ahead without 程序 and 关机 tasks; only a cancelled form
    // stops it.
    const std::optional<bool> include = askIncludeProgramAndShutdown ? askIncludeProgramAndShutdown() : false;
    if (!include)
        return;
    QString file = chooseExportFile ? chooseExportFile() : QString();
    if (file.isEmpty())
        return;
    // The extension is added unless it is already there in any case: "plan" becomes "plan.ics",
    // and "plan.ICS" stays as it is.
    if (!file.endsWith(QLatin1String(".ics"), Qt::CaseInsensitive))
        file += QStringLiteral(".ics");
    CalendarFile::ExportOptions o;
    o.includeProgramAndShutdown = *include;
    o.progress = progress(QStringLiteral("正在导出日历…"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_last = CalendarFile::Export(m_db, file, o);
    QApplication::restoreOverrideCursor();
    finish(QStringLiteral("导出日历"));
}
