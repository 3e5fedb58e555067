// Drives the installed program from inside its own process, the way the window tests
// drive the windows: a Qt generic plugin, loaded only when the test asks for it with
// QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS=corvinadriver. It finds widgets by their
// object names and writes what it did and saw, a line each, to CORVINA_DRIVER_OUT.
//   CORVINA_DRIVER=create:<title>  makes a daily alarm through the alarm editor, then quits
//   CORVINA_DRIVER=list            writes the alarm tab's rows, then quits
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

namespace {

class Driver : public QObject {
public:
    Driver()
    {
        const QString mode = qEnvironmentVariable("CORVINA_DRIVER");
        m_list = mode == QLatin1String("list");
        if (mode.startsWith(QLatin1String("create:")))
            m_title = mode.mid(7);
        m_elapsed.start();
        connect(&m_timer, &QTimer::timeout, this, &Driver::step);
        m_timer.start(200);
    }

private:
    void report(const QString &line)
    {
        QFile f(qEnvironmentVariable("CORVINA_DRIVER_OUT"));
        if (f.open(QIODevice::Append))
            f.write(line.toUtf8() + '\n');
    }

    static QWidget *shown(const char *name)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                return w;
        return nullptr;
    }

    static void clickLater(QAbstractButton *b) { QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection); }

    void quit(QWidget *mainForm)
    {
        m_stage = Done;
        // the close button ends the program (the default setting)
        QMetaObject::invokeMethod(mainForm, &QWidget::close, Qt::QueuedConnection);
    }

    void step()
    {
        if (m_elapsed.elapsed() > 60000) {
            report(QStringLiteral("timeout in stage %1").arg(m_stage));
            QCoreApplication::exit(3);
            return;
        }
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                report(QStringLiteral("message: ") + box->text());
                box->reject();
            }
        QWidget *mainForm = shown("MainForm");
        switch (m_stage) {
        case Start:
            if (!mainForm)
                return;
            if (m_list) {
                auto *model = mainForm->findChild<QAbstractItemModel *>(QStringLiteral("ClockGridModel"));
                for (int r = 0; model && r < model->rowCount(); ++r) {
                    QStringList cells;
                    for (int c = 0; c < model->columnCount(); ++c)
                        cells << model->index(r, c).data().toString();
                    report(QStringLiteral("row: ") + cells.join(QLatin1Char('|')));
                }
                report(QStringLiteral("listed"));
                quit(mainForm);
            } else if (auto *b = mainForm->findChild<QAbstractButton *>(QStringLiteral("ClockButton"))) {
                clickLater(b);
                m_stage = EditorOpen;
            }
            return;
        case EditorOpen:
            if (QWidget *editor = shown("ClockForm")) {
                editor->findChild<QLineEdit *>(QStringLiteral("sEdit1"))->setText(m_title);
                editor->findChild<QAbstractButton *>(QStringLiteral("sRadioButton3"))->setChecked(true); // daily
                clickLater(editor->findChild<QAbstractButton *>(QStringLiteral("Button1")));
                m_stage = Saving;
            }
            return;
        case Saving:
            // a few seconds up, so the due check has watched a second to mark at exit
            if (!shown("ClockForm") && mainForm && m_elapsed.elapsed() > 3000) {
                report(QStringLiteral("created"));
                quit(mainForm);
            }
            return;
        case Done:
            return;
        }
    }

    enum Stage { Start, EditorOpen, Saving, Done };
    Stage m_stage = Start;
    bool m_list = false;
    QString m_title;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
};

} // namespace

class CorvinaDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "driver.json")
public:
    QObject *create(const QString &key, const QString &) override
    {
        return key.compare(QLatin1String("corvinadriver"), Qt::CaseInsensitive) == 0 ? new Driver : nullptr;
    }
};

#include "DriverPlugin.moc"
