// A bare Qt window that does only what the main window must do each second while shown:
// a 644 x 388 window whose status bar's time and uptime texts change once a second, on a
// wall-clock-aligned tick. measure_idle.sh runs it beside the program on the same desktop,
// so the program's shown figure can be read against what Qt itself costs on this machine.
// IDLE_FLOOR_MODE=timer keeps the tick but changes no text (the cost of waking alone).
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool paint = qgetenv("IDLE_FLOOR_MODE") != "timer";
    QMainWindow win;
    win.setWindowTitle(QStringLiteral("idle floor"));
    win.setFixedSize(644, 388);
    auto *now = new QLabel;
    auto *up = new QLabel;
    now->setFixedWidth(250);
    up->setFixedWidth(250);
    win.statusBar()->addWidget(now);
    win.statusBar()->addWidget(up);
    QElapsedTimer since;
    since.start();
    QLocale locale;
    QTimer tick;
    tick.setSingleShot(true);
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (paint) {
            const QDateTime t = QDateTime::currentDateTime();
            now->setText(QStringLiteral("现在时间:") + locale.toString(t, QLocale::ShortFormat));
            up->setText(QStringLiteral("已运行：%1秒").arg(since.elapsed() / 1000));
        }
        tick.start(1005 - int(QDateTime::currentMSecsSinceEpoch() % 1000));
    });
    tick.start(0);
    win.show();
    return app.exec();
}
