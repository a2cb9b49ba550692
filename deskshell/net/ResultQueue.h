#pragma once

#include <QMap>
#include <QString>

class QThread;

// The queues of the two result threads: entries ordered by key, a key
// already present is stored as "<key>_1", "<key>_2" ... (the first free
// one). Returns the key used; an empty key is not stored and gives "".
template <typename T>
QString InsertWithUniqueKey(QMap<QString, T>& queue, const QString& key, const T& value) {
    if (key.isEmpty()) return QString();
    QString used = key;
    for (int suffix = 1; queue.contains(used); ++suffix) used = QStringLiteral("%1_%2").arg(key).arg(suffix);
    queue.insert(used, value);
    return used;
}

// Copies the first entry in key order, leaving it queued; false when the
// queue is empty. The caller holds the queue's mutex.
template <typename T>
bool CopyFirstEntry(const QMap<QString, T>& queue, QString& key, T& value) {
    if (queue.isEmpty()) return false;
    key = queue.firstKey();
    value = queue.first();
    return true;
}

// Waits until the thread has finished, checking every 10 ms and handling
// the calling thread's events meanwhile: a worker may be blocked in a
// blocking queued emission to this very thread, which must be served for
// the worker to end.
void WaitThreadFinished(QThread& thread);

// How often WaitThreadFinished looks whether the thread has ended.
inline constexpr unsigned long kResultPassSleepMs = 10;
