#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <QTranslator>

#include <memory>
#include <vector>

// Installs the built-in translation files `names` (as ZrTranslate names
// them, without ".qm") while it lives, and removes them afterwards, so a
// test leaves no texts behind. Files that are not built in are skipped.
class TranslationScope {
public:
    explicit TranslationScope(const QStringList& names)
    {
        for (const QString& name : names) {
            auto translator = std::make_unique<QTranslator>();
            if (!translator->load(name)) continue;
            QCoreApplication::installTranslator(translator.get());
            m_translators.push_back(std::move(translator));
        }
    }
    ~TranslationScope()
    {
        for (auto& t : m_translators) QCoreApplication::removeTranslator(t.get());
    }
    TranslationScope(const TranslationScope&) = delete;
    TranslationScope& operator=(const TranslationScope&) = delete;

    int Loaded() const { return static_cast<int>(m_translators.size()); }

    // The files of a language code as the translation switch installs them.
    static QStringList FilesOf(const QString& code)
    {
        if (code == QLatin1String("zh"))
            return {QStringLiteral(":/translate/qtbase_zh_CN"), QStringLiteral(":/translate/deskshell_zh")};
        if (code == QLatin1String("en")) return {QStringLiteral(":/translate/deskshell_corvane_en")};
        return {};
    }

private:
    std::vector<std::unique_ptr<QTranslator>> m_translators;
};
