/*
 * Pins how shortcut text is normalised, parsed into a key sequence, rewritten for the settings
 * page and compared, without widgets or files. A comma after a modifier joins it to its key, while
 * two plain keys make a two-step sequence whichever separator is used. The comparison and clash
 * tables build on that rule, because both spellings have to count as the same key.
 */
#include <gtest/gtest.h>

#include "deskshell/settings/ZrShortcutKeyText.h"

using namespace zrshortcut;

TEST(ShortcutKeyText, NormalisationTable) {
    const struct {
        const char* in;
        const char* normalised;
        int keys;  // keys of the parsed sequence
    } cases[] = {
        {"Ctrl,B", "Ctrl+B", 1},
        {"Ctrl+B", "Ctrl+B", 1},
        {"Shift,D", "Shift+D", 1},
        {"Ctrl,+", "Ctrl++", 1},
        {"A,G", "A,G", 2},
        {"A+G", "A,G", 2},
        {"Del", "Del", 1},
        {"Home", "Home", 1},
        // Alt and Meta join their key like Ctrl and Shift.
        {"Alt+X", "Alt+X", 1},
        {"Alt,X", "Alt+X", 1},
        {"Meta+Q", "Meta+Q", 1},
        {"Meta,Q", "Meta+Q", 1},
        {"Ctrl+Shift,S", "Ctrl+Shift+S", 1},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        const QString n = NormaliseKeyText(QString::fromLatin1(c.in));
        EXPECT_EQ(n, QString::fromLatin1(c.normalised)) << c.in;
        // The normalised text is parsed, not the raw input: "A+G" becomes "A,G" and counts 2,
        // while "Ctrl,B" becomes "Ctrl+B" and counts 1.
        EXPECT_EQ(SequenceOf(n).count(), c.keys) << c.in;
    }
}

TEST(ShortcutKeyText, ModifiersOfParsedSequences) {
    // The second plus is the key itself, so splitting on plus signs would lose it.
    EXPECT_EQ(SequenceOf(QStringLiteral("Ctrl++"))[0], int(Qt::CTRL | Qt::Key_Plus));
    EXPECT_EQ(SequenceOf(QStringLiteral("Alt+X"))[0], int(Qt::ALT | Qt::Key_X));
    EXPECT_EQ(SequenceOf(QStringLiteral("Meta+Q"))[0], int(Qt::META | Qt::Key_Q));
    const QKeySequence ag = SequenceOf(QStringLiteral("A,G"));
    EXPECT_EQ(ag[0], int(Qt::Key_A));
    EXPECT_EQ(ag[1], int(Qt::Key_G));
}

TEST(ShortcutKeyText, PageFormAndSameSequence) {
    EXPECT_EQ(PageForm(QStringLiteral("A,G")), QStringLiteral("A+G"));
    EXPECT_EQ(PageForm(QStringLiteral("Ctrl++")), QStringLiteral("Ctrl++"));
    // Order matters, and empty text matches nothing, not even another empty text, so two
    // unassigned actions do not share a key.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"A,G", "A+G", true},   {"Ctrl,A", "Ctrl+A", true}, {"F", "F", true}, {"A,G", "G,A", false},
        {"Ctrl+A", "A", false}, {"Alt,X", "Alt+X", true},   {"", "", false},  {"F", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameSequence(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.same) << c.a << " / " << c.b;
}

TEST(ShortcutKeyText, ClashTable) {
    const struct {
        QStringList texts;
        // Both numbers index texts. A third equal text is paired with the first holder, giving {2,
        // 0} and not {2, 1}.
        std::vector<std::pair<int, int>> clashes;  // (later, earlier)
    } cases[] = {
        {{"Ctrl,A", "Del", "Ctrl+A"}, {{2, 0}}},
        {{"A,G", "A+G", "A,G"}, {{1, 0}, {2, 0}}},
        {{"", "", "F"}, {}},
        {{"A,G", "G,A", "A"}, {}},
        {{"F", "Ctrl,B", "F", "Ctrl+B"}, {{2, 0}, {3, 1}}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, int>> found;
        for (const KeyClash& k : FindClashes(c.texts)) found.emplace_back(k.later, k.earlier);
        EXPECT_EQ(found, c.clashes) << c.texts.join(QLatin1Char('|')).toStdString();
    }
}
