"""Every message that a man page, docs/usage.md or the README quotes as the
tools' output is one the tools print.

What the tools print is read from the product's sources: the texts given to
the printing calls and the profiles' texts, where a printf conversion or a
value joined into the text stands for anything, and perror's form, a prefix
and the system's error text. A quote is a code span or bold text shaped like
a message (a capitalised word and more, or a label such as "input_file:"),
and each output line of a console session shown after "$ TOOL". In a quote,
NAME stands for a file's name and N for a number; one that ends in "..." or
":" is the start of a message.

Usage: quoted_messages.py SOURCE_DIR"""

import glob
import os
import re
import sys
import unittest

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
TOOLS = ("linecue", "cueflat", "cuenodeco")
PAGES = ["README.md", "docs/usage.md", "man/names.man", "man/output.man"] + [f"man/{tool}.1.in" for tool in TOOLS]

# Calls whose first argument is printed, and the two that print it in perror's
# form: the prefix, then the system's text or their second argument.
PRINTING_CALLS = ("printf", "print_utf8", "ask", "report", "report_cause")
# The profile's texts that the frame prints.
PROFILE_TEXTS = ("title", "drop_hint_en", "drop_hint_ja", "extension_message", "done_line")
ANY = "\0"  # a value put into the text
NUMBER = "\2"  # a number put into it by printf
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
CONVERSION = re.compile(r"%[-+ #0]*\d*(?:\.\d+)?(?:ll|l|h|z)?([sdifuxX])")
ERROR_TEXTS = sorted({os.strerror(n) for n in range(1, 134)} - {""})
PLACEHOLDERS = {"NAME": "a.name", "N": "2"}


def product_sources():
    for folder in ("common", "common/posix", "common/windows") + TOOLS:
        for path in sorted(glob.glob(os.path.join(ROOT, folder, "*.cpp"))):
            if not path.endswith("_test.cpp"):
                yield open(path, encoding="utf-8").read()


def unescape_c(text):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), text)


def arguments(source, start):
    """The top-level arguments of the call whose '(' is at start."""
    args, depth, i, begin = [], 0, start, start + 1
    while i < len(source):
        c = source[i]
        if c == '"':
            i = LITERAL.match(source, i).end()
            continue
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                return args + [source[begin:i]]
        elif c == "," and depth == 1:
            args.append(source[begin:i])
            begin = i + 1
        i += 1
    return args


def text_of(expression, printf_format):
    """The text that an expression of literals and values joined by + makes,
    each value (and each printf conversion) as ANY."""
    text, at = "", 0
    for m in LITERAL.finditer(expression):
        if expression[at:m.start()].strip(" \t\n+"):
            text += ANY
        literal = unescape_c(m.group(1))
        if printf_format:
            literal = CONVERSION.sub(lambda c: ANY if c.group(1) == "s" else NUMBER, literal)
            literal = literal.replace("%%", "%")
        text += literal
        at = m.end()
    if expression[at:].strip(" \t\n+") or at == 0:
        text += ANY
    return text


def printed_texts():
    """Each text that the tools print, as it is made."""
    texts = []
    for source in product_sources():
        for m in re.finditer(r"\b(%s)\s*\(" % "|".join(PRINTING_CALLS), source):
            args = arguments(source, m.end() - 1)
            if m.group(1) == "report":
                texts.append(text_of(args[0], False) + ": " + "\1")
            elif m.group(1) == "report_cause" and len(args) == 2:
                texts.append(text_of(args[0], False) + ": " + text_of(args[1], False))
            elif args:
                texts.append(text_of(args[0], m.group(1) == "printf"))
        for m in re.finditer(r"\.(%s)\s*=\s*((?:%s\s*)+)," % ("|".join(PROFILE_TEXTS), LITERAL.pattern),
                             source):
            texts.append(text_of(m.group(2), m.group(1) == "extension_message"))
    return texts


def piece_pattern(piece, prefix):
    """A regular expression for one run of the text; with prefix, one that a
    start of the run matches too."""
    if piece == ANY:
        return ".+"
    if piece == NUMBER:
        return r"-?\d+(?:[.,]\d+)?"
    if piece == "\1":
        return "(?:%s)" % "|".join(map(re.escape, ERROR_TEXTS))
    if not prefix:
        return re.escape(piece)
    return "".join("(?:" + re.escape(c) for c in piece) + ")?" * len(piece)


def line_pattern(line, prefix):
    """A line's expression; with prefix, one that matches its starts."""
    pieces = [p for p in re.split("([\0\1\2])", line) if p]
    if not prefix:
        return "".join(piece_pattern(p, False) for p in pieces) + r"\Z"
    pattern = ""
    for piece in reversed(pieces):
        start = piece_pattern(piece, True)
        pattern = f"(?:{piece_pattern(piece, False)}{pattern}|{start})" if pattern else start
    return pattern + r"\Z"


def printed_lines():
    """The lines the tools print that hold a text of their own, three
    characters beyond the values and blanks at the least: a perror call's own
    form ("%s: %s") is not one."""
    lines = set()
    for text in printed_texts():
        lines |= {line.strip() for line in text.split("\n")
                  if len(re.sub(r"[\s\0\1\2]", "", line)) >= 3}
    return sorted(lines)


class Printed:
    def __init__(self):
        lines = printed_lines()
        self.whole = [re.compile(line_pattern(line, False)) for line in lines]
        self.starts = [re.compile(line_pattern(line, True)) for line in lines]

    def holds(self, quote):
        """Whether the tools print the quote, or print a line that starts with
        it when it ends in "..." or ":"."""
        quote = " ".join(quote.split())
        for word, value in PLACEHOLDERS.items():
            quote = re.sub(rf"\b{word}\b", value, quote)
        if quote in ERROR_TEXTS:
            return True
        cut = quote.endswith(("...", ":"))
        quote = quote.removesuffix("...").rstrip()
        return any(p.match(quote) for p in (self.starts if cut else self.whole))


# A quote shaped like a message: a capitalised word and more, or a label.
MESSAGE = re.compile(r"[A-Z][a-z]+:?(?: |$)|--- |[a-z]+_[a-z]+:$")
SESSION = re.compile(r"\$ (%s)\b" % "|".join(TOOLS))
TYPED = re.compile(r"\s*\(Enter\)$")


def session_lines(lines):
    """The tool's output in a console session: the lines after "$ TOOL" up to
    the next "$ ", but the keys typed."""
    out, in_session = [], False
    for line in lines:
        if line.startswith("$ "):
            in_session = bool(SESSION.match(line))
        elif in_session and line.strip() and not TYPED.match(line):
            out.append(line.strip())
    return out


def markdown_quotes(text):
    fences = re.findall(r"^```[^\n]*\n(.*?)^```", text, re.M | re.S)
    prose = re.sub(r"^```.*?^```", "", text, flags=re.M | re.S)
    spans = [" ".join(s.split()) for s in re.findall(r"`([^`]+)`", prose)]
    return ([s for s in spans if MESSAGE.match(s)]
            + [line for fence in fences for line in session_lines(fence.split("\n"))])


def unescape_roff(text):
    for escape, plain in ((r"\-", "-"), (r"\(rs", "\\"), (r"\%", ""), (r"\&", ""), (r"\e", "\\")):
        text = text.replace(escape, plain)
    return text


def roff_arguments(rest):
    return [m.group(1) if m.group(1) is not None else m.group(2)
            for m in re.finditer(r'"([^"]*)"|(\S+)', rest)]


def man_quotes(text):
    bold = []
    for line in text.split("\n"):
        m = re.match(r"\.(B|BR|RB|BI|IB) (.*)", line)
        if m:
            args = roff_arguments(m.group(2))
            first = 1 if m.group(1) in ("RB", "IB") else 0
            bold += [" ".join(args)] if m.group(1) == "B" else args[first::2]
        bold += re.findall(r"\\fB(.*?)\\f[PR]", line)
    quotes = [unescape_roff(b) for b in bold if MESSAGE.match(unescape_roff(b))]
    examples = re.findall(r"^\.nf\n(.*?)^\.fi", text, re.M | re.S)
    return quotes + [unescape_roff(line) for example in examples
                     for line in session_lines(example.split("\n"))]


def quotes(page):
    text = open(os.path.join(ROOT, page), encoding="utf-8").read()
    return markdown_quotes(text) if page.endswith(".md") else man_quotes(text)


class QuotedMessages(unittest.TestCase):
    printed = Printed()

    def test_every_quote_is_printed(self):
        for page in PAGES:
            with self.subTest(page=page):
                self.assertEqual([], [q for q in quotes(page) if not self.printed.holds(q)],
                                 "quoted, but not printed by the tools")

    def test_quotes_are_found_in_both_kinds_of_page(self):
        for kind in (".md", ".man"):
            found = [q for page in PAGES if page.endswith(kind) for q in quotes(page)]
            self.assertTrue(found, f"no quote found in the {kind} pages")

    def test_a_message_the_tools_do_not_print_is_told(self):
        rows = [
            ("Error opening input file: No such file or directory", True),
            ("Error opening the input file: No such file or directory", False),
            ("Error opening input file: No such file", False),
            ("Error creating output file: It is the input file", True),
            ("Error writing output file:", True),
            ("Files other than .txt.: NAME", True),
            ("Files other than .TXT.: NAME", False),
            ("Error: cue N would start or end ...", True),
            ("Error: cue N would end ...", False),
            ("長さ 2.330 間隔 0.550 秒", True),
            ("--- Exit (Press Enter Key) ---", True),
            ("Done", True),
            ("Finished", False),
        ]
        for quote, printed in rows:
            self.assertEqual(printed, self.printed.holds(quote), quote)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
