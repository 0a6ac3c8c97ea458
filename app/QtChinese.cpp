#include "app/QtChinese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// The kinds of file that the file dialog's type column shows: Qt's Simplified-Chinese catalogue
// has them under an older context only, so they stayed English ("Folder", "Drive").
class FileKindTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const struct {
            const char* source;
            const char* chinese;
        } kKinds[] = {{"Folder", "文件夹"},   {"File Folder", "文件夹"}, {"Drive", "驱动器"},
                      {"File", "文件"},       {"%1 File", "%1 文件"},    {"Alias", "替身"},
                      {"Shortcut", "快捷方式"}};
        for (const auto& k : kKinds) {
            if (qstrcmp(sourceText, k.source) == 0)
                return QString::fromUtf8(k.chinese);
        }
        return {};
    }
};

} // namespace

QTranslator* installQtChineseTranslations()
{
    auto* kinds = new FileKindTranslator(QCoreApplication::instance());
    QCoreApplication::installTranslator(kinds);
    auto* translator = new QTranslator(QCoreApplication::instance());
    // "qt_zh_CN" gathers qtbase and the other modules' catalogues.
    if (!translator->load(QStringLiteral("qt_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}
