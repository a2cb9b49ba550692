#pragma once

#include <QString>
#include <QVector>

#include "deskshell/impedance/StackUpTemplate.h"

// An ordered list of stack-up layers (top layer first) or of material
// library entries, with the two file forms that carry them:
//
// - a material library file: GB18030 text, a header line, then one entry per
//   line as six comma-separated fields (model name, dielectric thickness,
//   upper and lower copper thickness, dielectric constant, free text), no
//   quoting, fields taken as they stand;
// - a stack-up file: UTF-8 JSON, an array of objects of the nine string keys
//   of StackUpTemplate.
//
// Reading reports through its result only; writing replaces the file
// atomically. Qt Core only.
class ZrStackLayerList {
public:
    // Clears the list, then reads `path` as a material library file of
    // `type` (`csv` true) or as a stack-up file. True when the list is not
    // empty afterwards; for a stack-up file also when the text parsed as
    // JSON without yielding a record.
    bool loadFile(const QString& path, bool csv, int type);
    // Appends one record per object element of the stack-up JSON `text`
    // (a top-level object counts as an empty array); false, appending
    // nothing, on a JSON syntax error.
    bool fromJson(const QString& text);
    // The list as stack-up JSON: every key of every record, keys in
    // alphabetical order, indented by four spaces, LF line ends.
    QString toJson() const;

    void setLayers(const QVector<StackUpTemplate>& layers) { m_layers = layers; }
    const QVector<StackUpTemplate>& layers() const { return m_layers; }

    // Writes `content` as UTF-8 into `path`, making missing folders, through
    // a temporary file renamed over the target: a failed write leaves the
    // old file as it was. False when the file cannot be written.
    static bool writeTextFile(const QString& path, const QString& content);
    // The `material` text of a MaterialType code: "pp" as it stands, the
    // other three through the translator in the global context, empty for
    // any other code.
    static QString materialTypeName(int code);

private:
    bool loadCsv(const QString& path, int type);
    bool loadStackUp(const QString& path);

    QVector<StackUpTemplate> m_layers;
};
