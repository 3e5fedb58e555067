// A start of the program cut down to its single-instance step, for the race test:
// prints "instance" and waits to be asked (then "activations <n>"), or "handed" when it
// reached a running one, or "noanswer".
#include "platform/desktop/SingleInstance.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 64;
    SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    switch (instance.claim(3000)) {
    case SingleInstance::TAnswer::Answered:
        std::puts("handed");
        return 0;
    case SingleInstance::TAnswer::NoAnswer:
        std::puts("noanswer");
        return 2;
    case SingleInstance::TAnswer::NoneRunning:
        break;
    }
    std::puts("instance");
    std::fflush(stdout);
    int activations = 0;
    QObject::connect(&instance, &SingleInstance::activationRequested, [&] {
        ++activations;
        QTimer::singleShot(50, &app, &QCoreApplication::quit);
    });
    const int lifeMs = argc > 2 ? QByteArray(argv[2]).toInt() : 5000;
    QTimer::singleShot(lifeMs, &app, &QCoreApplication::quit);
    app.exec();
    std::printf("activations %d\n", activations);
    return 0;
}
