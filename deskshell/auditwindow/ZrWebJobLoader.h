#pragma once

#include <QByteArray>
#include <QThread>
#include <atomic>

#include "fetchagent/ClientLoadFile.h"

class ZrWorkspace;

// Runs one load of a job that the online service prepared
// (ClientLoadFile) away from the user interface: the service's stored
// result, then the layer files, into the workspace's job, whose layers it
// then puts into board order and whose board it sizes. The workspace draws
// only its last frame meanwhile. The audit window starts it, polls
// its progress and opens the job once it finished.
class ZrWebJobLoader : public QThread {
    Q_OBJECT
public:
    ZrWebJobLoader(ZrWorkspace* workspace, const QByteArray& parameter, QObject* parent);
    ~ZrWebJobLoader() override;

    // 0 when the job loaded, non-zero otherwise (valid once finished).
    int Result() const { return m_result.load(); }
    // The loaded board's size from its outline, or -2.0 and -1.0 without
    // one; false when the job has no work step (valid once finished).
    bool BoardSize(double& width, double& height) const;
    // Why the load failed, in the loader's words (for the log).
    QString ErrorText() const { return QString::fromUtf8(m_loader.GetErrMessage()); }
    // Layer files done and in all, as the loader counts them.
    void GetFileNum(int& done, int& total) const { m_loader.GetFileNum(done, total); }

protected:
    void run() override;

private:
    ZrWorkspace* m_workspace;
    ClientLoadFile m_loader;
    std::atomic<int> m_result{1};
    bool m_sized = false;
    double m_width = 0.0;
    double m_height = 0.0;
};
