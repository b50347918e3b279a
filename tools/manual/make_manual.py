#!/usr/bin/python3
"""Make the offline manual from the README's sections for users.

Usage: make_manual.py README.md PARAMETERS.txt VERSION OUTPUT_FOLDER

Writes OUTPUT_FOLDER/index.html (and the pictures those sections show) in the
editor's colours and serif. PARAMETERS.txt is what `lumivelle-render
--list-parameters` prints; it replaces the README's parameter table, so the
manual always lists the parameters of the plug-in it ships with. Stops with
a message when a section or a picture is missing.
"""
import html
import os
import re
import shutil
import sys

import markdown

# The README's headings of the sections a user needs, in the manual's order.
SECTIONS = (
    "What it does",
    "Using Lumivelle",
    "Files the plug-in reads and writes",
    "Rendering your own file",
    "Measuring the reverb",
    "Installing",
)

STYLE = """
body { background: #17120d; color: #e9dcc0; font-family: Georgia, "Charis SIL", serif; line-height: 1.5;
       max-width: 52em; margin: 2em auto; padding: 0 1.5em; }
h1, h2, h3 { color: #d7b248; font-weight: normal; }
a { color: #ebc35a; }
code, pre { font-family: "DejaVu Sans Mono", monospace; font-size: 0.9em; background: #241c14; }
pre { padding: 0.8em; overflow-x: auto; }
table { border-collapse: collapse; } td, th { border: 1px solid #4a3b28; padding: 0.2em 0.6em; }
img { max-width: 100%; }
"""


def fail(message):
    sys.exit("make_manual: " + message)


def sections_of(readme):
    """Heading -> text of each '## ' section."""
    parts = re.split(r"^## (.+)$", readme, flags=re.M)
    return {parts[i].strip(): parts[i + 1] for i in range(1, len(parts) - 1, 2)}


def main():
    if len(sys.argv) != 5:
        fail("usage: make_manual.py README.md PARAMETERS.txt VERSION OUTPUT_FOLDER")
    readme_path, parameters_path, version, output = sys.argv[1:]
    with open(readme_path, encoding="utf-8") as f:
        readme = f.read()
    with open(parameters_path, encoding="utf-8") as f:
        parameters = f.read().rstrip("\n")
    if not parameters:
        fail("the parameter list is empty")

    found = sections_of(readme)
    missing = [name for name in SECTIONS if name not in found]
    if missing:
        fail("README.md has no section " + ", ".join('"%s"' % m for m in missing))

    text = "".join("## %s\n%s" % (name, found[name]) for name in SECTIONS)
    text = re.sub(r"```text\n.*?\n```", lambda m: "```text\n" + parameters + "\n```", text, count=1, flags=re.S)

    os.makedirs(output, exist_ok=True)
    source_root = os.path.dirname(os.path.abspath(readme_path))
    for picture in sorted(set(re.findall(r"\]\((docs/[^)]+\.png)\)|src=\"(docs/[^\"]+\.png)\"", text))):
        path = picture[0] or picture[1]
        if not os.path.isfile(os.path.join(source_root, path)):
            fail("the picture %s is missing" % path)
        os.makedirs(os.path.join(output, "docs"), exist_ok=True)
        shutil.copyfile(os.path.join(source_root, path), os.path.join(output, path))

    body = markdown.markdown(text, extensions=["tables", "fenced_code"])
    title = "Lumivelle %s" % html.escape(version)
    page = ("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>%s manual</title>\n"
            "<style>%s</style>\n</head>\n<body>\n<h1>%s</h1>\n%s\n</body>\n</html>\n") % (title, STYLE, title, body)
    with open(os.path.join(output, "index.html"), "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
