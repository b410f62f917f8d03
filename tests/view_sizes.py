"""Every size in the views goes through the screen adaptation: a QML size property (fonts, widths, heights,
margins, paddings, spacings, radii, places) whose value holds a number of pixels above 1 that is not
multiplied by a name (the adaptation's factor, or a size already adapted) is a fixed pixel size, and fails.
Lines of 1 pixel (hairlines, border widths) are not sizes here. A line that must stay fixed says why with a
comment "not scaled: <reason>".

    python3 tests/view_sizes.py SOURCE_DIR      (lists every fixed size as file:line, exit 1 when any)"""

import os
import re
import sys

PROPERTY = re.compile(
    r"^\s*(?:readonly\s+)?(?:property\s+(?:real|int)\s+)?("
    r"font\.pixelSize|font\.pointSize|minimumPixelSize|width|height|implicitWidth|implicitHeight|"
    r"contentWidth|contentHeight|Layout\.(?:preferred|minimum|maximum)(?:Width|Height)|"
    r"Layout\.(?:left|right|top|bottom)?Margins?|spacing|rowSpacing|columnSpacing|padding|"
    r"(?:left|right|top|bottom|horizontal|vertical)(?:Padding|Inset)|"
    r"anchors\.(?:left|right|top|bottom)?[mM]argins?|anchors\.(?:horizontal|vertical)CenterOffset|radius|x|y|"
    r"(?!lineHeight\b)[a-z][A-Za-z]*(?:Size|Width|Height|Spacing|Margin|Padding|Radius))"
    r"\s*:\s*(.+?)\s*$")
TOKEN = re.compile(r"\s*(?:(\d+(?:\.\d+)?)|([A-Za-z_$][\w$]*(?:\.[A-Za-z_$][\w$]*)*)|(\"(?:[^\"\\]|\\.)*\"|'(?:[^'\\]|\\.)*')"
                   r"|(===|!==|==|!=|<=|>=|&&|\|\||[-+*/%()?:,<>!\[\]]))")


def tokens(expr):
    out = []
    pos = 0
    while pos < len(expr):
        m = TOKEN.match(expr, pos)
        if not m:
            break
        pos = m.end()
        number, name, string, op = m.groups()
        if number is not None:
            out.append(("num", float(number)))
        elif name is not None:
            out.append(("name", name))
        elif string is not None:
            out.append(("str", string))
        elif op is not None:
            out.append(("op", op))
    return out


def parse_group(toks, i):
    """Reads operands and operators up to the closing ")" (or the end): a list of items, each ("num", v),
    ("name", n), ("group", items, called) or ("op", o). Returns (items, index after)."""
    items = []
    while i < len(toks):
        kind, value = toks[i]
        if kind == "op" and value in ("(", "["):
            called = bool(items) and items[-1][0] == "name"
            if called:
                items.pop()  # the function's name, not a factor
            inner, i = parse_group(toks, i + 1)
            items.append(("group", inner, called))
            continue
        if kind == "op" and value in (")", "]"):
            return items, i + 1
        items.append(toks[i])
        i += 1
    return items, i


def terms(items):
    """The items cut into products: runs of operands joined by "*" or "/"."""
    out = [[]]
    for item in items:
        if item[0] == "op" and item[1] not in ("*", "/"):
            out.append([])
        elif item[0] != "op" or item[1] in ("*", "/"):
            out[-1].append(item)
    return [t for t in out if t]


def fixed_numbers(items, scaled=False):
    """The numbers above 1 of the items that no name multiplies, in this group or around it."""
    found = []
    for term in terms(items):
        operands = [t for t in term if t[0] != "op"]
        divided = any(t == ("op", "/") for t in term)
        by_name = scaled or any(t[0] == "name" for t in operands) or any(
            t[0] == "group" and t[2] for t in operands if len(operands) > 1)
        for idx, t in enumerate(term):
            if t[0] == "num" and t[1] > 1 and not by_name:
                # A divisor is a count (half of a width), not a size.
                if not (divided and idx > 0 and term[idx - 1] == ("op", "/")):
                    found.append(t[1])
            elif t[0] == "group":
                # A call's arguments stand apart from what multiplies the call, unless all of it is scaled.
                found += fixed_numbers(t[1], by_name and (not t[2] or len(operands) > 1))
    return found


def fixed_size(line):
    """The fixed pixel numbers of a QML line, [] when it has none."""
    if "not scaled:" in line:
        return []
    code = re.sub(r"//.*$", "", line)
    m = PROPERTY.match(code)
    if not m:
        return []
    expr = m.group(2)
    if expr.startswith(("{", "\"", "'")) or expr.endswith("{"):
        return []
    items, _ = parse_group(tokens(expr), 0)
    return fixed_numbers(items)


# The rule itself, on lines as views write them: (line, whether it holds a fixed size).
CASES = [
    ("font.pixelSize: 14", True),
    ("font.pixelSize: 14 * ScreenAdapt.factor", False),
    ("font.pixelSize: 14 * page.s", False),
    ("width: Math.min(parent.width - 48, 420)", True),
    ("width: Math.min(parent.width - 48 * f, 420 * f)", False),
    ("implicitHeight: Math.max(a.implicitHeight, (15 + 4 + 12) * cell.s) + 16 * cell.s", False),
    ("implicitHeight: Math.max(a.implicitHeight, (15 + 4 + 12) * cell.s) + 16", True),
    ("font.pixelSize: (modelData.letter === \"\" ? 10 : 11) * page.s", False),
    ("Layout.preferredHeight: 6 * 36 * picker.f", False),
    ("width: 2 * actions.width", False),
    ("width: parent.width / 2", False),
    ("height: 1", False),
    ("border.width: 2", False),
    ("spacing: 0", False),
    ("lineHeight: 1.2", False),
    ("opacity: 0.8", False),
    ("x: parent.width - width - 12", True),
    ("anchors.leftMargin: 12 * header.s", False),
    ("rightPadding: header.searching ? 36 * header.s : 12", True),
    ("glyphSize: 18", True),
    ("readonly property real gap: 8", False),
    ("readonly property real rowHeight: 44", True),
    ("width: Math.max(76, other.implicitWidth) * s", False),
    ("width: Math.max(76, other.implicitWidth * s)", True),
    ("width: 480 // not scaled: the window's own size", False),
    ("text: \"12 px\"", False),
    ("onWidthChanged: ScreenAdapt.setWindowSize(width, 700)", False),
]


def check_cases():
    wrong = [(line, want) for line, want in CASES if bool(fixed_size(line)) != want]
    for line, want in wrong:
        print("rule: %r should %s" % (line, "fail" if want else "pass"))
    return not wrong


def scan(root):
    hits = []
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for name in sorted(files):
            if not name.endswith(".qml"):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    if fixed_size(line):
                        hits.append("%s:%d: %s" % (os.path.relpath(path, root), number, line.strip()))
    return hits


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    ok = check_cases()
    hits = scan(root)
    for h in hits:
        print(h)
    if hits:
        print("%d fixed pixel sizes: write them as design sizes times ScreenAdapt.factor" % len(hits))
    return 0 if ok and not hits else 1


if __name__ == "__main__":
    sys.exit(main())
