#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QTranslator;

// Installs the translation set of the interface language. "zh" installs Qt's
// Chinese texts and the program's Chinese texts; "en" the program's English
// texts; any other code keeps the installed set. Each set is built on its
// first use and kept; switching only removes and reinstalls translators.
class ZrTranslate : public QObject {
    Q_OBJECT
public:
    static ZrTranslate* GetInstance();

    // The code last asked for; empty before the first switch.
    QString GetLanguage() const { return m_language; }
    void SetLanguage(const QString& code);

    // How many translators each set holds (0 while it is not built yet).
    int ChineseSetSize() const { return m_chinese.size(); }
    int EnglishSetSize() const { return m_english.size(); }

private:
    explicit ZrTranslate(QObject* parent);
    void BuildSet(QList<QTranslator*>& set, const QStringList& files);

    QList<QTranslator*> m_chinese;
    QList<QTranslator*> m_english;
    QList<QTranslator*> m_installed;
    QString m_language;
};
