#!/usr/bin/python3
"""Lays out the files of the page's data package (knotty-paws.data).

    stage_data.py ASSETS NATIVE_GENERATED RECIPES FONT_DIR OUT

OUT/assets     the assets folder as it is (scenes, templates, Resources, settings)
OUT/generated  what the native build generates (the coats' sprites as they are), and
               the synthesised sounds as Ogg Vorbis: effects
               at quality 3, music (the long loops) at quality 0, so a theme of a
               minute and a half costs some 200 kB instead of 4 MB of WAV
OUT/usr/share/fonts/truetype/dejavu
               DejaVu Sans and its bold face cut down to the characters the
               game's texts use (every file under assets/ and every .po file
               of the repository), Latin and Cyrillic, and common punctuation

A file is remade only when its source is newer. docs/web.md has the sizes.
"""
import json
import os
import shutil
import subprocess
import sys

EFFECT_QUALITY = "3"
MUSIC_QUALITY = "0"
FONTS = ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf"]


def newer(src, dst):
    return not os.path.exists(dst) or os.path.getmtime(src) > os.path.getmtime(dst)


def copy_assets(assets, out):
    for base, dirs, files in os.walk(assets):
        rel = os.path.relpath(base, assets)
        os.makedirs(os.path.join(out, rel), exist_ok=True)
        for f in files:
            src, dst = os.path.join(base, f), os.path.join(out, rel, f)
            if newer(src, dst):
                shutil.copy2(src, dst)


def music_clips(recipes):
    with open(recipes, encoding="utf-8") as f:
        clips = json.load(f).get("clips", {})
    return {name for name, clip in clips.items() if clip.get("kind") == "music"}


def copy_generated(native, out):
    """Everything the native build generated except the WAV sounds (encoded below)."""
    sounds = os.path.join(native, "Resources", "Sounds")
    for base, dirs, files in os.walk(native):
        if os.path.abspath(base) == os.path.abspath(sounds):
            continue
        rel = os.path.relpath(base, native)
        os.makedirs(os.path.join(out, rel), exist_ok=True)
        for f in files:
            src, dst = os.path.join(base, f), os.path.join(out, rel, f)
            if newer(src, dst):
                shutil.copy2(src, dst)


def encode_sounds(native, recipes, out):
    src_dir = os.path.join(native, "Resources", "Sounds")
    dst_dir = os.path.join(out, "Resources", "Sounds")
    os.makedirs(dst_dir, exist_ok=True)
    if not os.path.isdir(src_dir):
        sys.exit("stage_data: no sounds in " + src_dir + " (build the native `sounds` target first)")
    music = music_clips(recipes)
    wanted = set()
    for f in sorted(os.listdir(src_dir)):
        if not f.endswith(".wav"):
            continue
        name = f[:-4]
        src, dst = os.path.join(src_dir, f), os.path.join(dst_dir, name + ".ogg")
        wanted.add(name + ".ogg")
        if newer(src, dst):
            quality = MUSIC_QUALITY if name in music else EFFECT_QUALITY
            subprocess.run(["oggenc", "--quiet", "-q", quality, "-o", dst, src], check=True)
    for f in os.listdir(dst_dir):  # a clip that is gone from the recipes
        if f not in wanted:
            os.remove(os.path.join(dst_dir, f))


def used_characters(repo_files):
    chars = set(chr(c) for c in range(0x20, 0x7F))
    chars |= set(chr(c) for c in range(0xA0, 0x100))  # Latin-1
    chars |= set(chr(c) for c in range(0x400, 0x460))  # Cyrillic
    chars |= set("–—‘’‚“”„…•№€₽★☆♥✓✔×÷←→↑↓")
    for path in repo_files:
        try:
            with open(path, encoding="utf-8") as f:
                chars |= set(f.read())
        except (UnicodeDecodeError, OSError):
            pass
    return "".join(sorted(c for c in chars if c.isprintable()))


def subset_fonts(font_dir, text, out):
    dst_dir = os.path.join(out, "usr", "share", "fonts", "truetype", "dejavu")
    os.makedirs(dst_dir, exist_ok=True)
    text_file = out.rstrip("/") + "-font-characters.txt"  # beside the package, not in it
    changed = not os.path.exists(text_file) or open(text_file, encoding="utf-8").read() != text
    if changed:
        with open(text_file, "w", encoding="utf-8") as f:
            f.write(text)
    for font in FONTS:
        src, dst = os.path.join(font_dir, font), os.path.join(dst_dir, font)
        if changed or newer(src, dst):
            subprocess.run(["/usr/bin/python3", "-m", "fontTools.subset", src, "--text-file=" + text_file,
                            "--output-file=" + dst, "--no-hinting", "--layout-features=kern,liga", "--drop-tables+=FFTM"], check=True)


def main():
    assets, native, recipes, font_dir, out = sys.argv[1:6]
    copy_assets(assets, os.path.join(out, "assets"))
    copy_generated(native, os.path.join(out, "generated"))
    encode_sounds(native, recipes, os.path.join(out, "generated"))
    repo = os.path.dirname(os.path.abspath(assets))
    texts = []
    for base, dirs, files in os.walk(assets):
        texts += [os.path.join(base, f) for f in files if f.endswith((".json", ".txt"))]
    for base, dirs, files in os.walk(repo):
        dirs[:] = [d for d in dirs if d not in ("build", ".git", "node_modules")]
        texts += [os.path.join(base, f) for f in files if f.endswith(".po")]
    subset_fonts(font_dir, used_characters(texts), out)


if __name__ == "__main__":
    main()
