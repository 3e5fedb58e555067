/*
 * Puts Qt's own texts into Chinese. A built-in translator answers a few file-dialog texts from a
 * fixed table. Then, for each catalogue name, the first folder whose copy loads is installed.
 * QtChineseFallback reads the same table directly.
 */
#include "app/QtChinese.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
// Texts Qt 6.4 shows that its Chinese catalogue does not carry (the file chooser's
// type column). Searched after the catalogues, so a fuller catalogue wins.
class TMissingQtChinese final : public QTranslator {
public:
    using QTranslator::QTranslator;
    // This translator loads no file, so it reports itself as not empty to be counted as having
    // texts.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        static const struct {
            const char *context, *source;
            const char16_t *chinese;
        } kTexts[] = {
            {"QAbstractFileIconProvider", "Folder", u"文件夹"}, {"QAbstractFileIconProvider", "File", u"文件"},
            {"QAbstractFileIconProvider", "%1 File", u"%1 文件"}, {"QAbstractFileIconProvider", "Drive", u"驱动器"},
            {"QAbstractFileIconProvider", "Shortcut", u"快捷方式"}, {"QAbstractFileIconProvider", "Alias", u"别名"},
        };
        // An empty result tells Qt there is no translation, and the untranslated text is shown.
        if (!context || !sourceText)
            return {};
        for (const auto &t : kTexts)
            if (qstrcmp(context, t.context) == 0 && qstrcmp(sourceText, t.source) == 0)
                return QString::fromUtf16(t.chinese);
        return {};
    }
};
} // namespace

QString QtChineseFallback(const char *context, const char *sourceText)
{
    // A temporary instance is built only to reuse the table. An n of -1 asks for no plural form.
    return TMissingQtChinese().translate(context, sourceText, nullptr, -1);
}

QStringList QtChineseCatalogues()
{
    return {QStringLiteral("qtbase_zh_CN.qm"), QStringLiteral("qtwebengine_zh_CN.qm")};
}

QStringList QtChineseFolders(const QString &programDir)
{
    // programDir ends with a slash, so this gives "<programDir>translations".
    return {programDir + QStringLiteral("translations"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QStringList InstallQtChinese(const QString &programDir)
{
    // The whole interface is Chinese whatever the session's language is.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QStringList installed;
    // Installed first: translators installed later are asked first.
    QCoreApplication::installTranslator(new TMissingQtChinese(QCoreApplication::instance()));
    for (const QString &name : QtChineseCatalogues()) {
        // The break at the first success means only one copy per catalogue is installed. A copy
        // that exists but fails to load lets the next folder be tried.
        for (const QString &folder : QtChineseFolders(programDir)) {
            const QString file = QDir(folder).filePath(name);
            if (!QFileInfo(file).isFile())
                continue;
            // The application owns each installed translator. One that fails is deleted at once.
            auto *t = new QTranslator(QCoreApplication::instance());
            if (t->load(file) && QCoreApplication::installTranslator(t)) {
                installed << file;
                break;
            }
            delete t;
            qCWarning(lcMainWindow) << "translation not loaded:" << file;
        }
    }
    // Holds only the catalogue files. The built-in translator is never listed, and the list is
    // empty when no catalogue was found.
    return installed;
}
