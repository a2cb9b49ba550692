/*
 * Recovers the leading members of a broken JSON object. jsonValueEnd only finds where a value
 * stops, without checking it; soundObjectMembers cuts out each member by those bounds and leaves
 * the real check to QJsonDocument. firstWordOnDamagedFile keeps the process-wide set of paths
 * already named, compared as plain text.
 */
#include "deskshell/settings/ZrJsonSalvage.h"

#include <QJsonDocument>
#include <QSet>
#include <QString>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int SkipSpaces(const QByteArray& text, int at) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    return at;
}

}  // namespace

int jsonValueEnd(const QByteArray& text, int at) {
    if (at < 0 || at >= text.size()) return -1;
    const char first = text[at];
    if (first != '{' && first != '[' && first != '"') {
        // A scalar runs up to the next separator.
        int end = at;
        while (end < text.size() && !IsSpace(text[end]) && text[end] != ',' && text[end] != '}' && text[end] != ']')
            ++end;
        // A scalar touching the end of the text may be cut short (12 of 123), so it does not count
        // as whole. In {"a":1,"b":2 the member a is kept and b is lost.
        return end < text.size() ? end - 1 : -1;
    }
    // Both bracket kinds share one depth, so "[1}" passes as a value here; the parse in
    // soundObjectMembers rejects it.
    int depth = 0;
    bool inString = false;
    for (int end = at; end < text.size(); ++end) {
        const char c = text[end];
        if (inString) {
            // Skips the escaped byte, so that \" does not end the string.
            if (c == '\\') ++end;
            else if (c == '"') {
                inString = false;
                if (depth == 0) return end;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return end;
        }
    }
    return -1;
}

QJsonObject soundObjectMembers(const QByteArray& text) {
    QJsonObject members;
    int at = SkipSpaces(text, 0);
    if (at >= text.size() || text[at] != '{') return members;
    ++at;
    while (true) {
        at = SkipSpaces(text, at);
        if (at >= text.size() || text[at] != '"') break;
        const int keyEnd = jsonValueEnd(text, at);
        if (keyEnd < 0) break;
        const int colon = SkipSpaces(text, keyEnd + 1);
        if (colon >= text.size() || text[colon] != ':') break;
        const int value = SkipSpaces(text, colon + 1);
        const int valueEnd = jsonValueEnd(text, value);
        if (valueEnd < 0) break;
        // The member alone, as an object of one member.
        const QByteArray one = '{' + text.mid(at, valueEnd - at + 1) + '}';
        const QJsonDocument parsed = QJsonDocument::fromJson(one);
        const QJsonObject alone = parsed.object();
        // An absent value, as in "a":, gives an end before its start; the piece {"a":} then fails
        // to parse and the walk stops here.
        if (!parsed.isObject() || alone.size() != 1) break;
        // A repeated key replaces the value read before.
        members.insert(alone.constBegin().key(), alone.constBegin().value());
        at = SkipSpaces(text, valueEnd + 1);
        if (at >= text.size() || text[at] != ',') break;
        ++at;
    }
    return members;
}

bool firstWordOnDamagedFile(const QString& path) {
    static QSet<QString> told;
    if (told.contains(path)) return false;
    told.insert(path);
    return true;
}
