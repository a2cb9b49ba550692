/*
 * Gives the shell tests whole-file reads and writes, as bytes or as JSON objects, and a log
 * recorder that lives for one scope. The readers report no errors: a failure comes back as an
 * empty value.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "platform/Logger.h"

// Small file helpers of the shell tests.
inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    // A missing file and an empty one both give an empty array, so callers that care must check
    // existence themselves.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

inline QJsonObject ReadObject(const QString& path)
{
    // Unparsable text or a root that is not an object gives an empty object.
    return QJsonDocument::fromJson(ReadBytes(path)).object();
}

inline void WriteObject(const QString& path, const QJsonObject& object)
{
    WriteBytes(path, QJsonDocument(object).toJson());
}

// Records the lines of the diagnostic log while it lives.
class LogCapture {
public:
    LogCapture()
    {
        // The recorder writes into m_lines through a raw pointer, so the destructor must remove
        // the destination, and copying is deleted.
        platform::log::AddDestination("test-capture", std::make_unique<Recorder>(&m_lines));
    }
    ~LogCapture() { platform::log::RemoveDestination("test-capture"); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines that start with `level` and contain `text`.
    int Count(const std::string& level, const std::string& text) const
    {
        // The space added to the level makes it match as a whole word: "WARN" does not count a
        // line starting "WARNING".
        int n = 0;
        for (const std::string& line : m_lines)
            if (line.rfind(level + " ", 0) == 0 && line.find(text) != std::string::npos) ++n;
        return n;
    }

private:
    class Recorder : public platform::log::Destination {
    public:
        explicit Recorder(std::vector<std::string>* lines) : m_lines(lines) {}
        void write(const std::string& line) override { m_lines->push_back(line); }

    private:
        std::vector<std::string>* m_lines;
    };
    std::vector<std::string> m_lines;
};
