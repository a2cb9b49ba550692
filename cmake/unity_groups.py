#!/usr/bin/env python3
"""Groups C++ sources of one library into unity units that compile as before.

Usage: unity_groups.py [--explain] ROOT BATCH SOURCE...   (sources relative to ROOT)
Prints one unit per line: the sources of the unit, separated by spaces.
Sources left alone are not printed. With --explain it prints instead each
source left alone and why: what leaks out of it, or which other sources of
its folder it clashes with and through which names. CMake writes the sources
it chose from into <build>/<folder>/<target>_unity/sources.txt.

Sources in one unit see each other's file-scope names and the macros of each
other's headers. Two sources go into one unit only when that cannot change
how either compiles:
- neither defines or removes a macro (but for one it defines after its
  includes and removes again), gives a pragma or a using-directive at
  namespace scope (they would reach the sources after it), holds a Qt class
  or names a moc file or a designed form (moc and uic read the source
  itself);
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

LEAKS = re.compile(r'^[ \t]*#[ \t]*pragma\b|'
                   r'\bQ_OBJECT\b|\bQ_GADGET\b|\bQ_NAMESPACE\b|\.moc"|\bui_\w+\.h', re.M)
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
MACRO = re.compile(r'^[ \t]*#[ \t]*define[ \t]+(\w+)', re.M)
UNDEF = re.compile(r'^[ \t]*#[ \t]*undef[ \t]+(\w+)', re.M)
INCLUDE_LINE = re.compile(r'^[ \t]*#[ \t]*include\b', re.M)
# A namespace alias reaches the sources after it too; the same alias in two
# sources is allowed, so only another source that uses the name without the
# same alias clashes.
NAMESPACE_ALIAS = re.compile(r'\bnamespace\s+(\w+)\s*=\s*([\w:\s]+?)\s*;')
# A word starts at a word boundary: the x of 0xFF or the f of 1.0f is none.
WORD = re.compile(r'\b[A-Za-z_]\w*')
# A number is one token, so that its letters are not taken for a word.
TOKEN = re.compile(r"\.?\d(?:[eEpP][+-]|[\w.'])*|[A-Za-z_]\w*|::|[{}()\[\];=:<>,]|\S")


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
template thread_local typedef typename union unsigned using void volatile wchar_t
true false nullptr this new delete return throw""".split())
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
    static declaration, an alias or a using-declaration at namespace scope:
    the name a class key introduces,
    the enumerators of a plain enum, and every other word followed by one of
    ( = ; [ { , outside parentheses, template brackets and initializers (the
    words after a declarator's = up to the next declarator name no entity)."""
    names = set()
    stack = []          # per open brace: 'anon', 'ns', 'enum' or 'other'
    paren = angle = 0
    statement = []      # the tokens since the last ; { or } of this level
    static = False      # inside a static declaration at namespace scope
    init = False        # inside a declarator's initializer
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
        # Type aliases and using-declarations at namespace scope reach the
        # sources after them too (namespace aliases: see NAMESPACE_ALIAS).
        alias = statement[:1] in (['using'], ['typedef'])
        if (in_anon or static or alias) and at_ns and paren == 0 and angle == 0 and not init:
            if key_name is not None:
                if key_name and tok in ('{', ';', ':'):
                    names.add(key_name)
            elif prev and WORD.fullmatch(prev) and prev not in KEYWORDS and tok in ('(', '=', ';', '[', '{', ','):
                names.add(prev)
        if paren == 0 and angle == 0 and tok in ('=', ','):
            init = tok == '='
        if tok == '{':
            if 'namespace' in statement and at_ns:
                stack.append('anon' if prev == 'namespace' or 'anon' in stack else 'ns')
            elif key_name is not None and at_ns and plain_enum(statement):
                stack.append('enum')
            else:
                stack.append('other')
            statement, paren, angle, static, init = [], 0, 0, False, False
            continue
        if tok == '}':
            if stack:
                stack.pop()
            statement, paren, angle, static, init = [], 0, 0, False, False
            continue
        if tok == ';' and paren == 0:
            statement, angle, static, init = [], 0, False, False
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


def file_macros(text):
    """The macros the source defines and removes again after its last
    include, and the directives that reach the sources after it."""
    last_include = max((m.end() for m in INCLUDE_LINE.finditer(text)), default=0)
    defined = {}
    for m in MACRO.finditer(text):
        defined.setdefault(m.group(1), m.start())
    removed = {}
    for m in UNDEF.finditer(text):
        removed[m.group(1)] = m.start()
    local = {name for name, at in defined.items() if at > last_include and removed.get(name, -1) > at}
    leaking = [f'#define {name}' for name in sorted(set(defined) - local)]
    leaking += [f'#undef {name}' for name in sorted(set(removed) - set(defined))]
    return local, leaking


def namespace_using(code):
    """Whether the code gives a using-directive at namespace scope (one in a
    function or class reaches no other source)."""
    stack = []
    statement = []
    prev = None
    for tok in TOKEN.findall(code):
        if tok == 'namespace' and prev == 'using' and all(s == 'ns' for s in stack):
            return True
        if tok == '{':
            stack.append('ns' if 'namespace' in statement and all(s == 'ns' for s in stack) else 'other')
            statement = []
        elif tok == '}':
            if stack:
                stack.pop()
            statement = []
        elif tok == ';':
            statement = []
        else:
            statement.append(tok)
        prev = tok
    return False


class Source:
    def __init__(self, root, rel, cache):
        path = os.path.join(root, rel)
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
        self.rel = rel
        self.folder = os.path.dirname(rel)
        self.leaks = sorted(set(m.group(0).strip() for m in LEAKS.finditer(text)))
        code = strip(text)
        self.names = internal_names(code)
        local, leaking = file_macros(text)
        self.leaks += leaking
        # A macro the source defines and removes again reaches no other
        # source, unless another one defines it too (the removal would end
        # theirs).
        self.local_macros = local
        if namespace_using(code):
            self.leaks.append('using namespace')
        self.aliases = {name: re.sub(r'\s', '', target) for name, target in NAMESPACE_ALIAS.findall(code)}
        self.words = set(WORD.findall(code))
        self.header_words = set()
        self.macros = set()
        for header in headers(root, path, text, cache, set()):
            self.header_words |= cache[header][0]
            self.macros |= cache[header][1]

    def conflicts(self, other):
        return bool(self.clashes(other))

    def clashes(self, other):
        """The names through which this source and <other> clash."""
        aliases = ({name for name, target in self.aliases.items()
                    if name in other.words | other.header_words and other.aliases.get(name) != target}
                   | {name for name, target in other.aliases.items()
                      if name in self.words | self.header_words and self.aliases.get(name) != target})
        macros = (self.local_macros & (other.macros | other.local_macros)) | (other.local_macros & self.macros)
        return (aliases | macros | (self.names & (other.words | other.header_words))
                | (other.names & (self.words | self.header_words))
                | ((self.macros - other.macros) & other.words)
                | ((other.macros - self.macros) & self.words))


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


def group(sources, batch):
    """The units of up to <batch> sources, in the order given. A folder's
    units share its sources evenly (33 sources make three units of 11, not
    two of 16 and one left alone)."""
    count = {}
    for src in sources:
        if not src.leaks:
            count[src.folder] = count.get(src.folder, 0) + 1
    size = {folder: -(-n // -(-n // batch)) for folder, n in count.items()}
    units = []
    for src in sources:
        if src.leaks:
            continue
        for unit in units:
            if (unit[0].folder == src.folder and len(unit) < size[src.folder]
                    and not any(src.conflicts(member) for member in unit)):
                unit.append(src)
                break
        else:
            units.append([src])
    return units


def explain(sources, units):
    """Prints each source left alone and the reasons."""
    alone = [unit[0] for unit in units if len(unit) == 1] + [src for src in sources if src.leaks]
    print(f'{len(alone)} of {len(sources)} sources left alone')
    for src in sorted(alone, key=lambda s: s.rel):
        if src.leaks:
            print(f'{src.rel}: leaks {", ".join(src.leaks)}')
            continue
        peers = [(other.rel, sorted(src.clashes(other))) for other in sources
                 if other is not src and other.folder == src.folder and not other.leaks]
        clashing = [(rel, names) for rel, names in peers if names]
        print(f'{src.rel}: clashes with {len(clashing)} of {len(peers)}')
        for rel, names in clashing:
            print(f'    {rel}: {" ".join(names)}')


def main():
    args = sys.argv[1:]
    explaining = args[:1] == ['--explain']
    if explaining:
        args = args[1:]
    root, batch, rels = args[0], int(args[1]), args[2:]
    cache = {}
    sources = [Source(root, rel, cache) for rel in rels]
    units = group(sources, batch)
    if explaining:
        explain(sources, units)
        return
    for unit in units:
        if len(unit) > 1:
            print(' '.join(member.rel for member in unit))


if __name__ == '__main__':
    main()
