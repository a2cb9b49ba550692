/*
 * Switches the application's texts by swapping the installed QTranslator objects. SetLanguage
 * removes the current set, builds the wanted one on first use through BuildSet, and installs it.
 * The translators are children of the single instance, which itself belongs to the application
 * object.
 */
#include "deskshell/shell/ZrTranslate.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTranslator>

namespace {

ZrTranslate* g_translate = nullptr;

}  // namespace

ZrTranslate::ZrTranslate(QObject* parent) : QObject(parent) {}

ZrTranslate* ZrTranslate::GetInstance()
{
    if (!g_translate) g_translate = new ZrTranslate(QCoreApplication::instance());
    return g_translate;
}

void ZrTranslate::BuildSet(QList<QTranslator*>& set, const QStringList& files)
{
    // A file that does not load leaves its translator empty: it is installed
    // all the same and translates nothing.
    for (const QString& file : files) {
        auto* translator = new QTranslator(this);
        translator->load(file);
        set.append(translator);
    }
}

void ZrTranslate::SetLanguage(const QString& code)
{
    m_language = code;
    // An unknown code leaves m_installed unchanged, so the translators removed here are installed
    // again below, though m_language already holds the new code.
    for (QTranslator* t : m_installed) QCoreApplication::removeTranslator(t);
    if (code == QLatin1String("zh")) {
        if (m_chinese.isEmpty())
            BuildSet(m_chinese, {QStringLiteral(":/translate/qtbase_%1_CN").arg(code),
                                 QStringLiteral(":/translate/deskshell_%1").arg(code)});
        m_installed = m_chinese;
    } else if (code == QLatin1String("en")) {
        if (m_english.isEmpty()) BuildSet(m_english, {QStringLiteral(":/translate/deskshell_corvane_%1").arg(code)});
        m_installed = m_english;
    }
    // Qt asks the translator installed last first, so in the Chinese set the program's texts win
    // over those of qtbase.
    for (QTranslator* t : m_installed) QCoreApplication::installTranslator(t);
}
