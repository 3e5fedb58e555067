/*
 * Sets the default locale to Chinese (China) and installs the Chinese catalogues for Qt's base and
 * web engine texts. The program's own translations folder is searched before Qt's installed one,
 * and the paths actually installed are returned.
 */
#include "mainwindow/QtChinese.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QStringList QtChineseCatalogues()
{
    return {QStringLiteral("qtbase_zh_CN.qm"), QStringLiteral("qtwebengine_zh_CN.qm")};
}

QStringList QtChineseFolders(const QString &programDir)
{
    // programDir is joined without a separator, so it has to end in one.
    return {programDir + QStringLiteral("translations"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QStringList InstallQtChinese(const QString &programDir)
{
    // The whole interface is Chinese whatever the session's language is.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QStringList installed;
    for (const QString &name : QtChineseCatalogues()) {
        for (const QString &folder : QtChineseFolders(programDir)) {
            const QString file = QDir(folder).filePath(name);
            if (!QFileInfo(file).isFile())
                continue;
            auto *t = new QTranslator(QCoreApplication::instance());
            if (t->load(file) && QCoreApplication::installTranslator(t)) {
                installed << file;
                // The first folder where a catalogue loads wins; a failed one is deleted and the
                // next folder is tried.
                break;
            }
            delete t;
            qCWarning(lcMainWindow) << "translation not loaded:" << file;
        }
    }
    return installed;
}
