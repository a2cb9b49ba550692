#!/usr/bin/env python3
"""Groups C++ sources of one library into unity units that compile as before.

Usage: unity_groups.py ROOT BATCH SOURCE...   (sources relative to ROOT)
Prints one unit per line: the sources of the unit, separated by spaces.
Sources left alone are not printed.

Sources in one unit see each other's file-scope names and the macros of each
other's headers. Two sources go into one unit only when that cannot change
how either compiles:
- neither defines or removes a macro, gives a pragma or a using-directive
  (they would reach the sources after it), holds a Qt class or names a moc
  file or a designed form (moc and uic read the source itself);
- no name of internal linkage of one (anonymous namespace, static at file
  scope) appears as a word in the other or in the project headers the other
  includes: with the same signature the unit would not compile, with another
  one a call could pick the other source's overload;
- no macro of the project headers of one appears as a word in the other
  unless the other's headers define it too.
The names are found by a scan of the text that errs on the side of too many.
The units hold sources of one folder, in the order given.
"""
import os
import re
import sys

LEAKS = re.compile(r'^[ \t]*#[ \t]*(define|undef|pragma)\b|\busing[ \t]+namespace\b|'
                   r'\bQ_OBJECT\b|\bQ_GADGET\b|\bQ_NAMESPACE\b|\.moc"|\bui_\w+\.h', re.M)
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
MACRO = re.compile(r'^[ \t]*#[ \t]*define[ \t]+(\w+)', re.M)
WORD = re.compile(r'[A-Za-z_]\w*')
TOKEN = re.compile(r'[A-Za-z_]\w*|::|[{}()\[\];=:<>,]|\S')


def strip(text):
    """The text without comments, string and character literals, and
    preprocessor lines."""
    text = re.sub(r'//[^\n]*|/\*.*?\*/', ' ', text, flags=re.S)
    text = re.sub(r'R"(\w*)\((.*?)\)\1"', '""', text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"|\'(\\.|[^\'\\\n])*\'', '""', text)
    return re.sub(r'^[ \t]*#[^\n]*', ' ', text, flags=re.M)


KEYWORDS = set("""alignas alignof auto bool char char16_t char32_t class const constexpr
decltype double enum explicit extern final float inline int long mutable noexcept operator
override private protected public register short signed sizeof static static_assert struct
template thread_local typedef typename union unsigned using void volatile wchar_t""".split())
CLASS_KEYS = ('struct', 'class', 'union', 'enum')


def class_key_name(statement):
    """The name a statement that starts with a class key declares (after a
    template head), or None when it starts otherwise."""
    i = 0
    if statement[:1] == ['template']:
        depth = 0
        for i, tok in enumerate(statement):
            depth += (tok == '<') - (tok == '>')
            if tok == '>' and depth == 0:
                i += 1
                break
    rest = statement[i:]
    if not rest or rest[0] not in CLASS_KEYS:
        return None
    words = [t for t in rest[1:] if WORD.fullmatch(t) and t not in KEYWORDS]
    return words[0] if words else ''


def plain_enum(statement):
    """Whether the statement declares an unscoped enum (whose enumerators
    belong to the enclosing scope)."""
    if 'enum' not in statement:
        return False
    i = statement.index('enum')
    return statement[i + 1:i + 2] not in (['class'], ['struct'])


def internal_names(code):
    """Names declared at the top level of an anonymous namespace, or by a
    static declaration at namespace scope: the name a class key introduces,
    the enumerators of a plain enum, and every other word followed by one of
    ( = ; [ { , outside parentheses and template brackets."""
    names = set()
    stack = []          # per open brace: 'anon', 'ns', 'enum' or 'other'
    paren = angle = 0
    statement = []      # the tokens since the last ; { or } of this level
    static = False      # inside a static declaration at namespace scope
    for tok in TOKEN.findall(code):
        in_anon = 'anon' in stack and stack[-1] == 'anon'
        at_ns = all(s in ('anon', 'ns') for s in stack)
        prev = statement[-1] if statement else None
        if stack and stack[-1] == 'enum' and 'anon' in stack and prev and WORD.fullmatch(prev):
            if tok in (',', '=', '}'):
                names.add(prev)
        if tok == 'static' and at_ns and paren == 0:
            static = True
        key_name = class_key_name(statement) if at_ns and paren == 0 else None
        if (in_anon or static) and at_ns and paren == 0 and angle == 0:
            if key_name is not None:
                if key_name and tok in ('{', ';', ':'):
                    names.add(key_name)
            elif prev and WORD.fullmatch(prev) and prev not in KEYWORDS and tok in ('(', '=', ';', '[', '{', ','):
                names.add(prev)
        if tok == '{':
            if 'namespace' in statement and at_ns:
                stack.append('anon' if prev == 'namespace' or 'anon' in stack else 'ns')
            elif key_name is not None and at_ns and plain_enum(statement):
                stack.append('enum')
            else:
                stack.append('other')
            statement, paren, angle, static = [], 0, 0, False
            continue
        if tok == '}':
            if stack:
                stack.pop()
            statement, paren, angle, static = [], 0, 0, False
            continue
        if tok == ';' and paren == 0:
            statement, angle, static = [], 0, False
            continue
        if tok in '([':
            paren += 1
        elif tok in ')]':
            paren = max(0, paren - 1)
        elif tok == '<' and paren == 0:
            angle += 1
        elif tok == '>' and paren == 0:
            angle = max(0, angle - 1)
        statement.append(tok)
    return names


class Source:
    def __init__(self, root, rel, cache):
        path = os.path.join(root, rel)
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
        self.rel = rel
        self.folder = os.path.dirname(rel)
        self.leaks = bool(LEAKS.search(text))
        code = strip(text)
        self.names = internal_names(code)
        self.words = set(WORD.findall(code))
        self.header_words = set()
        self.macros = set()
        for header in headers(root, path, text, cache, set()):
            self.header_words |= cache[header][0]
            self.macros |= cache[header][1]

    def conflicts(self, other):
        if self.names & (other.words | other.header_words):
            return True
        if other.names & (self.words | self.header_words):
            return True
        if (self.macros - other.macros) & other.words:
            return True
        return bool((other.macros - self.macros) & self.words)


def headers(root, path, text, cache, seen):
    """The project headers <path> includes, directly or through others; each
    header's words and macros are read into <cache> once."""
    found = []
    for name in INCLUDE.findall(text):
        for base in (os.path.dirname(path), root):
            candidate = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(candidate):
                break
        else:
            continue
        if candidate in seen:
            continue
        seen.add(candidate)
        found.append(candidate)
        if candidate not in cache:
            with open(candidate, encoding='utf-8', errors='replace') as f:
                header_text = f.read()
            cache[candidate] = (set(WORD.findall(strip(header_text))), set(MACRO.findall(header_text)), header_text)
        found += headers(root, candidate, cache[candidate][2], cache, seen)
    return found


def main():
    root, batch, rels = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    cache = {}
    units = []
    for rel in rels:
        src = Source(root, rel, cache)
        if src.leaks:
            continue
        for unit in units:
            if (unit[0].folder == src.folder and len(unit) < batch
                    and not any(src.conflicts(member) for member in unit)):
                unit.append(src)
                break
        else:
            units.append([src])
    for unit in units:
        if len(unit) > 1:
            print(' '.join(member.rel for member in unit))


if __name__ == '__main__':
    main()
