#pragma once

#include <QString>
#include <QVector>

// The process-wide BOM export template: the column codes an export writes,
// in order, with the built-in order 0 to 10 (Value ... Item) until the user
// sets one, and its save into a JSON settings file as
// {"bomtitle": [{"code": n}, ...]}. Qt Core only; used on the
// user-interface thread, so the single object takes no lock.
class BomTemplateConfig {
public:
    // Created on the first call and kept until the process ends.
    static BomTemplateConfig* instance();

    // The user's codes when set, else the built-in order; never empty.
    QVector<int> columns() const;
    // Replaces the user's codes; an empty list is ignored.
    void setColumns(const QVector<int>& codes);
    // Writes "bomtitle" into the file at path (empty: filePath). An existing
    // JSON object keeps its other members; a file that is not a JSON object
    // is rewritten holding "bomtitle" alone. The file is replaced whole
    // through a save file, so a failed write leaves the old one. False when
    // there is no path, or the file cannot be read or written.
    bool save(const QString& path) const;

    // The file save uses without a path: "bomtemplate.json" in the per-user
    // data folder unless set otherwise.
    const QString& filePath() const { return settingsPath; }
    void setFilePath(const QString& path) { settingsPath = path; }

    // The built-in order: the eleven standard column codes.
    static QVector<int> defaultColumns();

private:
    BomTemplateConfig();

    QVector<int> currentColumns;
    QString settingsPath;
};
