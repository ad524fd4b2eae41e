#!/usr/bin/python3
"""Checks the winget and scoop manifests for the fields their schemas require
(winget 1.6.0: the version, installer and default-locale manifests; scoop's
app manifest) and for what this package's install needs: the per-user
nullsoft installer, silent with /S, and the portable zip for scoop.
   packaging_manifests_check.py --templates PACKAGING_DIR
       packaging/'s templates, whose @...@ values the packaging fills in;
       also checks that a manifest missing any required field is caught.
   packaging_manifests_check.py --filled OUT_DIR
       the manifests scripts/package-windows.sh wrote in OUT_DIR/manifests:
       no value left unfilled, and each SHA-256 is that of the file in
       OUT_DIR its address names."""
import copy
import glob
import hashlib
import json
import os
import re
import sys

import yaml

WINGET_REQUIRED = {
    "version": ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType",
                "ManifestVersion"],
    "installer": ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType",
                  "ManifestVersion"],
    "defaultLocale": ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher",
                      "PackageName", "License", "ShortDescription", "ManifestType",
                      "ManifestVersion"],
}
INSTALLER_REQUIRED = ["Architecture", "InstallerUrl", "InstallerSha256"]
SCOOP_REQUIRED = ["version", "description", "homepage", "license"]
PLACEHOLDER = re.compile(r"@[A-Z0-9_]+@")


def is_value(value, pattern, templates):
    """A text matching pattern, or in a template a placeholder standing for one."""
    if not isinstance(value, str):
        return False
    if templates and PLACEHOLDER.fullmatch(value):
        return True
    return re.fullmatch(pattern, value) is not None


def winget_problems(manifests, templates):
    """manifests: {ManifestType: document}."""
    found = []
    for kind, required in WINGET_REQUIRED.items():
        document = manifests.get(kind)
        if not isinstance(document, dict):
            found.append(f"winget: no {kind} manifest")
            continue
        found += [f"winget {kind}: no {field}" for field in required if field not in document]
        if document.get("ManifestType", kind) != kind:
            found.append(f"winget {kind}: ManifestType is {document.get('ManifestType')!r}")
        if "ManifestVersion" in document and not is_value(
                document["ManifestVersion"], r"\d+\.\d+\.\d+", templates):
            found.append(f"winget {kind}: ManifestVersion {document['ManifestVersion']!r}")
        if "PackageVersion" in document and not is_value(
                document["PackageVersion"], r"\d+\.\d+\.\d+", templates):
            found.append(f"winget {kind}: PackageVersion {document['PackageVersion']!r}")
    if found:
        return found
    if len({m["PackageIdentifier"] for m in manifests.values()}) != 1 or \
            len({m["PackageVersion"] for m in manifests.values()}) != 1:
        found.append("winget: the manifests name different packages or versions")
    if manifests["version"]["DefaultLocale"] != manifests["defaultLocale"]["PackageLocale"]:
        found.append("winget: DefaultLocale is not the default-locale manifest's PackageLocale")
    installer = manifests["installer"]
    installers = installer["Installers"]
    if not isinstance(installers, list) or not installers:
        return found + ["winget installer: Installers is empty"]
    for entry in installers:
        found += [f"winget installer: an installer without {field}"
                  for field in INSTALLER_REQUIRED if field not in entry]
        merged = {**installer, **entry}
        if not is_value(entry.get("InstallerUrl"), r"https://\S+", templates):
            found.append(f"winget installer: InstallerUrl {entry.get('InstallerUrl')!r}")
        if not is_value(entry.get("InstallerSha256"), r"[0-9A-Fa-f]{64}", templates):
            found.append(f"winget installer: InstallerSha256 {entry.get('InstallerSha256')!r}")
        for field, value in (("Architecture", "x64"), ("InstallerType", "nullsoft"),
                             ("Scope", "user")):
            if merged.get(field) != value:
                found.append(f"winget installer: {field} is {merged.get(field)!r}, not {value}")
        switches = merged.get("InstallerSwitches") or {}
        if switches.get("Silent") != "/S" or switches.get("SilentWithProgress") != "/S":
            found.append(f"winget installer: the silent switches are {switches}")
    return found


def scoop_problems(manifest, templates):
    if not isinstance(manifest, dict):
        return ["scoop: the manifest is not an object"]
    found = [f"scoop: no {field}" for field in SCOOP_REQUIRED if field not in manifest]
    # The download: at the top, or for 64-bit Windows.
    download = (manifest.get("architecture") or {}).get("64bit") or manifest
    if not is_value(download.get("url"), r"https://\S+\.zip", templates):
        found.append(f"scoop: the 64-bit url {download.get('url')!r} is not the zip's")
    if not is_value(download.get("hash"), r"[0-9A-Fa-f]{64}", templates):
        found.append(f"scoop: the 64-bit hash {download.get('hash')!r}")
    if "version" in manifest and not is_value(manifest["version"], r"[\w\-.+]+", templates):
        found.append(f"scoop: version {manifest['version']!r}")
    return found


def load(winget_dir, scoop_file):
    manifests = {}
    for path in sorted(glob.glob(os.path.join(winget_dir, "*.yaml"))):
        with open(path, encoding="utf-8") as f:
            document = yaml.safe_load(f)
        manifests[document.get("ManifestType", path)] = document
    with open(scoop_file, encoding="utf-8") as f:
        return manifests, json.load(f)


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.file_digest(f, "sha256").hexdigest()


def filled_problems(manifests, scoop, out_dir):
    """What only the filled manifests can show: each address names a file in
    out_dir whose SHA-256 is the one written, and no placeholder is left."""
    found = []
    text = json.dumps([manifests, scoop])
    found += [f"left unfilled: {p}" for p in sorted(set(PLACEHOLDER.findall(text)))]
    downloads = [(e.get("InstallerUrl"), e.get("InstallerSha256"))
                 for e in manifests["installer"]["Installers"]]
    scoop_download = (scoop.get("architecture") or {}).get("64bit") or scoop
    downloads.append((scoop_download.get("url"), scoop_download.get("hash")))
    for url, digest in downloads:
        path = os.path.join(out_dir, os.path.basename(url or ""))
        if not os.path.isfile(path):
            found.append(f"{url} names no file in {out_dir}")
        elif sha256(path) != (digest or "").lower():
            found.append(f"{url}: the SHA-256 written is not {os.path.basename(path)}'s")
    version = manifests["version"]["PackageVersion"]
    if scoop.get("version") != version:
        found.append(f"scoop's version {scoop.get('version')!r} is not winget's {version!r}")
    return found


def dropping_fields_is_caught(manifests, scoop):
    """Each required field, taken out of a copy, must be reported."""
    missed = []
    for kind, required in WINGET_REQUIRED.items():
        for field in required:
            broken = copy.deepcopy(manifests)
            del broken[kind][field]
            if not winget_problems(broken, True):
                missed.append(f"winget {kind} {field}")
    for field in INSTALLER_REQUIRED:
        broken = copy.deepcopy(manifests)
        del broken["installer"]["Installers"][0][field]
        if not winget_problems(broken, True):
            missed.append(f"winget installer entry {field}")
    for field in SCOOP_REQUIRED:
        broken = copy.deepcopy(scoop)
        del broken[field]
        if not scoop_problems(broken, True):
            missed.append(f"scoop {field}")
    return [f"a manifest without {m} is not caught" for m in missed]


def main():
    mode, folder = sys.argv[1:3]
    if mode == "--templates":
        manifests, scoop = load(os.path.join(folder, "winget"), os.path.join(folder, "scoop", "dustora.json"))
        found = winget_problems(manifests, True) + scoop_problems(scoop, True)
        found += dropping_fields_is_caught(manifests, scoop)
    elif mode == "--filled":
        versions = glob.glob(os.path.join(folder, "manifests", "winget", "*"))
        if len(versions) != 1:
            print(f"FAIL expected one version folder in {folder}/manifests/winget, found {versions}")
            return 1
        manifests, scoop = load(versions[0], os.path.join(folder, "manifests", "scoop", "dustora.json"))
        found = winget_problems(manifests, False) + scoop_problems(scoop, False)
        if not found:
            found = filled_problems(manifests, scoop, folder)
    else:
        print(__doc__)
        return 2
    for problem in found:
        print("FAIL " + problem)
    if not found:
        print(f"ok   the winget and scoop manifests ({mode[2:]}) hold their required fields")
    return 1 if found else 0


sys.exit(main())
