"""A new build of the page laid over a served copy of build/web, as the build itself writes one
(web/page.cmake on the page's sources with the stylesheet changed): a new id, the page's own
files rewritten, the game's files left as they are."""
import os
import re
import shutil
import subprocess
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir)


def build_id(site_dir):
    """The id of the build whose page the folder serves."""
    with open(os.path.join(site_dir, "index.html"), encoding="utf-8") as f:
        return re.search(r"page\.css\?v=([0-9a-f]+)", f.read()).group(1)


def lay_new_build(site_dir, mark):
    """Writes a new build's page and worker into site_dir (mark: a word the stylesheet gains);
    returns its id."""
    templates = tempfile.mkdtemp(prefix="chainballs-templates-")
    try:
        shutil.copytree(os.path.join(ROOT, "web"), templates, dirs_exist_ok=True)
        with open(os.path.join(templates, "page.css"), "a", encoding="utf-8") as f:
            f.write("/* %s */\n" % mark)
        subprocess.run([shutil.which("cmake") or "cmake", "-DPAGE_DIR=" + site_dir, "-DTEMPLATE_DIR=" + templates,
                        "-DSOURCE_DIR=" + ROOT, "-P", os.path.join(templates, "page.cmake")],
                       check=True, capture_output=True)
    finally:
        shutil.rmtree(templates, ignore_errors=True)
    return build_id(site_dir)
