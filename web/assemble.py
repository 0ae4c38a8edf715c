#!/usr/bin/env python3
"""Assembles the page: the page's files with the model's script and wasm
into OUT, and OUT/banyan.html, one file that carries everything (styles,
scripts, the model with its wasm inside) and opens from disk with no server.

Usage: assemble.py MODEL_DIR PAGE_DIR OUT_DIR
"""
import base64
import pathlib
import re
import shutil
import sys

SCRIPTS = re.compile(r"<!-- scripts -->.*<!-- /scripts -->", re.S)
STYLESHEET = '<link rel="stylesheet" href="style.css">'
ICON = '<link rel="icon" href="icon.png">'
ICON_SOURCE = pathlib.Path(__file__).resolve().parent.parent / "data/icons/banyan-48.png"


def script_text(text, name):
    # A script's text ends at the first "</script"; none of ours holds one.
    if re.search(r"</script", text, re.I):
        sys.exit(f"assemble.py: {name} holds '</script', which would end it early")
    return text


def main():
    model, page, out = (pathlib.Path(p) for p in sys.argv[1:4])
    out.mkdir(parents=True, exist_ok=True)
    for path in page.iterdir():
        if path.suffix in (".html", ".js", ".css"):
            shutil.copyfile(path, out / path.name)
    for name in ("banyan.js", "banyan.wasm"):
        shutil.copyfile(model / name, out / name)
    shutil.copyfile(ICON_SOURCE, out / "icon.png")

    html = (page / "index.html").read_text(encoding="utf-8")
    scripts = re.findall(r'<script src="([^"]+)"></script>', SCRIPTS.search(html).group(0))
    inline = [
        '<script type="text/plain" id="banyan-module-source">'
        + script_text((model / "banyan-single.js").read_text(encoding="utf-8"), "banyan-single.js")
        + "</script>",
        '<script type="text/plain" id="banyan-worker-source">'
        + script_text((page / "study_worker.js").read_text(encoding="utf-8"), "study_worker.js")
        + "</script>",
    ]
    for name in scripts:
        if name == "banyan.js":
            continue  # carried as text above, run by the page itself
        inline.append("<script>" + script_text((page / name).read_text(encoding="utf-8"), name)
                      + "</script>")
    style = (page / "style.css").read_text(encoding="utf-8")
    single = html.replace(STYLESHEET, "<style>\n" + style + "</style>")
    icon = base64.b64encode(ICON_SOURCE.read_bytes()).decode("ascii")
    single = single.replace(ICON, f'<link rel="icon" href="data:image/png;base64,{icon}">')
    single = SCRIPTS.sub(lambda _: "\n".join(inline), single)
    (out / "banyan.html").write_text(single, encoding="utf-8")


if __name__ == "__main__":
    main()
